#include "core/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/platform.h"
#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::Contents;
using test::TempDir;
using test::WriteFile;

class ProfileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.Join("zorvel.ini"); }
  TempDir dir;
};

TEST_F(ProfileTest, ReadsGiveDefaultsEmptyValuesAndCutLongOnes) {
  const ProfileFile missing(Path());
  EXPECT_EQ(missing.ReadString("Folder", "SelectFolder", "dflt"), "dflt");
  WriteFile(Path(),
            "; a comment\n[folder]\nSelectFolder=\nOther = spaced \n[FileOperation]\nlong=" +
                std::string(3000, 'v') + "\n[Folder]\nSelectFolder=second section ignored\n");
  const ProfileFile ini(Path());
  EXPECT_EQ(ini.ReadString("Folder", "selectfolder", "dflt"), "");  // present and empty
  EXPECT_EQ(ini.ReadString("Folder", "Other", ""), " spaced ");     // bytes as they stand
  EXPECT_EQ(ini.ReadString("Folder", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Nowhere", "SelectFolder", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("FileOperation", "long", ""), std::string(2047, 'v'));
}

TEST_F(ProfileTest, BooleansAreWholeNumbersNotZero) {
  static const struct {
    const char* value;
    bool expected;
  } cases[] = {{"1", true},  {"2", true},  {"-1", true}, {"0x10", true},  {"$1", true},
               {" 1", true}, {"0", false}, {"", false},  {"true", false}, {"1x", false}};
  for (const auto& c : cases) {
    WriteFile(Path(), std::string("[Folder]\nOnSubCheck=") + c.value + "\n");
    EXPECT_EQ(ProfileFile(Path()).ReadBool("Folder", "OnSubCheck", false), c.expected) << c.value;
  }
  EXPECT_FALSE(ProfileFile(dir.Join("none.ini")).ReadBool("Folder", "OnSubCheck", false));
}

TEST_F(ProfileTest, ANewFileHoldsSectionsAndKeysInTheOrderOfTheWrites) {
  const ProfileFile ini(Path());
  ini.WriteString("Zorve", "SoftTitle", "Zorvel");
  ini.WriteString("Zorve", "Version", "0.1.2");
  ini.WriteString("Folder", "SelectFolder", "/data/");
  ini.WriteBool("Folder", "OnSubCheck", true);
  ini.WriteString("FileOperation", "FileNameNum", "256");
  EXPECT_EQ(
      Contents(Path()),
      "[Zorve]\nSoftTitle=Zorvel\nVersion=0.1.2\n[Folder]\nSelectFolder=/data/\nOnSubCheck=1\n"
      "[FileOperation]\nFileNameNum=256\n");
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), "/data/");
}

TEST_F(ProfileTest, WritesLeaveEveryOtherLineByteForByteAndKeepCrlf) {
  const std::string before =
      "; kept comment\r\n[Zorve]\r\nSoftTitle=Other\r\nUnknown=x\r\n\r\n[Extra]\r\nkey = v \r\n";
  WriteFile(Path(), before);
  const ProfileFile ini(Path());
  ini.WriteString("zorve", "softtitle", "Zorvel");
  ini.WriteString("Zorve", "Version", "0.1.2");
  ini.WriteString("Folder", "SelectFolder", "\xE3\x81\x82\\odd bytes");
  EXPECT_EQ(
      Contents(Path()),
      "; kept "
      "comment\r\n[Zorve]\r\nsofttitle=Zorvel\r\nUnknown=x\r\nVersion=0.1.2\r\n\r\n[Extra]\r\n"
      "key = v \r\n[Folder]\r\nSelectFolder=\xE3\x81\x82\\odd bytes\r\n");
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), "\xE3\x81\x82\\odd bytes");
}

TEST_F(ProfileTest, AFileWithoutAFinalLineEndGetsOneBeforeNewLines) {
  WriteFile(Path(), "[A]\nk=v");
  ProfileFile(Path()).WriteString("A", "n", "1");
  ProfileFile(Path()).WriteString("B", "m", "2");
  EXPECT_EQ(Contents(Path()), "[A]\nk=v\nn=1\n[B]\nm=2\n");
}

TEST_F(ProfileTest, AFileOrFolderThatMayNotBeWrittenIsNotWritten) {
  WriteFile(Path(), "[A]\nk=v\n");
  ASSERT_EQ(::chmod(Path().c_str(), 0444), 0);
  test::MakeDirs(dir.Join("locked"));
  ASSERT_EQ(::chmod(dir.Join("locked").c_str(), 0555), 0);
  test::DropDacCapabilities unprivileged;
  try {
    ProfileFile(Path()).WriteString("A", "k", "changed");
    FAIL() << "no error";
  } catch (const WriteError& e) {
    EXPECT_EQ(std::string(e.what()), Path() + " に書き込めません");
  }
  EXPECT_EQ(Contents(Path()), "[A]\nk=v\n");
  EXPECT_THROW(ProfileFile(dir.Join("locked/z.ini")).WriteString("A", "k", "v"), WriteError);
  EXPECT_FALSE(test::Exists(dir.Join("locked/z.ini")));
}

TEST_F(ProfileTest, TheReplacementKeepsPermissionBitsAndLeavesNoTemporaryFile) {
  WriteFile(Path(), "[A]\nk=v\n");
  ASSERT_EQ(::chmod(Path().c_str(), 0600), 0);
  ProfileFile(Path()).WriteString("A", "k", "w");
  struct stat st {};
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int entries = 0;
  DIR* listing = ::opendir(dir.path().c_str());
  while (const dirent* e = ::readdir(listing)) entries += e->d_name[0] != '.';
  ::closedir(listing);
  EXPECT_EQ(entries, 1);  // no temporary file left beside it
}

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

TEST(SettingsFilePath, TheExecutablesNameWithIni) {
  EXPECT_EQ(SettingsFilePath("/opt/zorvel/zorvel"), "/opt/zorvel/zorvel.ini");
  EXPECT_EQ(SettingsFilePath("/opt/z.v1/zorvel"), "/opt/z.v1/zorvel.ini");
  EXPECT_EQ(SettingsFilePath("/opt/zorvel/zorvel.bin"), "/opt/zorvel/zorvel.ini");
}

}  // namespace
}  // namespace zorvel
