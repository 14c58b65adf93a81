// The settings file's content and name, without the file.
#include <gtest/gtest.h>

#include <string>

#include "core/profile.h"

namespace zorvel {
namespace {

TEST(ProfileContent, ALineBreakNeverEntersTheFileAndLoneCarriageReturnsStayInTheirLine) {
  // A value cannot start a line of its own: it ends at its first line break.
  const std::string injected =
      WriteProfileValue("", "Folder", "SelectFolder", "/x\n[Zorve]\nSoftTitle=evil");
  EXPECT_EQ(injected, "[Folder]\nSelectFolder=/x\n");
  EXPECT_EQ(ReadProfileValue(injected, "Zorve", "SoftTitle"), std::nullopt);
  // The last line ends in a carriage return without a line feed: the new key
  // goes on a line of its own and the old value keeps its bytes.
  for (const std::string content : {"[S]\nA=x\r", "[S]\r\nA=x\r"}) {
    for (const char* section : {"S", "New"}) {
      const std::string written = WriteProfileValue(content, section, "K", "v");
      EXPECT_EQ(ReadProfileValue(written, "S", "A"), "x") << section;
      EXPECT_EQ(ReadProfileValue(written, section, "K"), "v") << section;
    }
  }
}

TEST(ProfileContent, AByteOrderMarkIsSkippedWhenReadingAndKeptWhenWriting) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string content = bom + "[Zorve]\r\nSoftTitle=Zorvel\r\n";
  EXPECT_EQ(ReadProfileValue(content, "Zorve", "SoftTitle"), "Zorvel");
  EXPECT_EQ(WriteProfileValue(content, "Zorve", "Version", "0.1.2"),
            bom + "[Zorve]\r\nSoftTitle=Zorvel\r\nVersion=0.1.2\r\n");
  EXPECT_EQ(WriteProfileValue(bom, "Zorve", "Version", "0.1.2"), bom + "[Zorve]\nVersion=0.1.2\n");
}

TEST(SettingsFilePath, TheExecutablesNameWithIni) {
  EXPECT_EQ(SettingsFilePath("/opt/zorvel/zorvel"), "/opt/zorvel/zorvel.ini");
  EXPECT_EQ(SettingsFilePath("/opt/z.v1/zorvel"), "/opt/z.v1/zorvel.ini");
  EXPECT_EQ(SettingsFilePath("/opt/zorvel/zorvel.bin"), "/opt/zorvel/zorvel.ini");
}

}  // namespace
}  // namespace zorvel
