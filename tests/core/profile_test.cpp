// The settings file's cases that hold on every platform.
#include "core/profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>
#include <vector>

#include "core/errors.h"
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

TEST_F(ProfileTest, ASaveLeavesNoTemporaryFileBesideIt) {
  WriteFile(Path(), "[A]\nk=v\n");
  ProfileFile(Path()).WriteString("A", "k", "w");
  ProfileFile(Path()).WriteString("B", "new", "x");
  EXPECT_EQ(test::ListNames(dir.path()), std::vector<std::string>{"zorvel.ini"});
  EXPECT_EQ(Contents(Path()), "[A]\nk=w\n[B]\nnew=x\n");
}

// The keys a save writes, with `tag` in each value.
void SaveAllKeys(const ProfileFile& ini, const std::string& tag) {
  ini.WriteValues({{"Zorve", "SoftTitle", "Zorvel"},
                   {"Zorve", "Version", "0.1.2"},
                   {"Folder", "SelectFolder", "/" + tag},
                   {"Folder", "OnSubCheck", "1"},
                   {"FileOperation", "FileNameNum", "256"},
                   {"FileOperation", "GraphicExtentionList", tag + ".jpg"},
                   {"FileOperation", "MusicExtentionList", tag + ".mp3"},
                   {"FileOperation", "MovieExtentionList", tag + ".avi"}});
}

TEST_F(ProfileTest, TwoProgramsSavingAtOnceNeverLoseAKey) {
  const ProfileFile ini(Path());
  std::atomic<int> failed_saves{0};
  auto save_many = [&](const std::string& tag) {
    for (int round = 0; round < 200; ++round) {
      try {
        SaveAllKeys(ini, tag);
      } catch (const WriteError&) {
        ++failed_saves;
      }
    }
  };
  std::thread first(save_many, "first");
  std::thread second(save_many, "second");
  first.join();
  second.join();
  EXPECT_EQ(failed_saves, 0);
  const std::string saved = Contents(Path());
  // One save or the other, whole: never a mix, never a key missing.
  const std::string tag = ReadProfileValue(saved, "Folder", "SelectFolder").value_or("?").substr(1);
  for (const auto& [section, key, value] :
       std::vector<std::tuple<const char*, const char*, std::string>>{
           {"Zorve", "SoftTitle", "Zorvel"},
           {"Folder", "OnSubCheck", "1"},
           {"FileOperation", "GraphicExtentionList", tag + ".jpg"},
           {"FileOperation", "MusicExtentionList", tag + ".mp3"},
           {"FileOperation", "MovieExtentionList", tag + ".avi"}}) {
    EXPECT_EQ(ReadProfileValue(saved, section, key), value) << key << " in\n" << saved;
  }
}

TEST_F(ProfileTest, AFolderOrAFileTooLargeIsNoSettingsFile) {
  test::MakeDirs(dir.Join("folder.ini"));
  const ProfileFile folder(dir.Join("folder.ini"));
  EXPECT_EQ(folder.Check(), ProfileFile::State::kNotAFile);
  EXPECT_EQ(folder.ReadString("Zorve", "SoftTitle", "dflt"), "dflt");
  EXPECT_THROW(folder.WriteString("Zorve", "SoftTitle", "Zorvel"), WriteError);
  // One byte beyond the limit: not read, not changed.
  const std::string too_large =
      "[Zorve]\nSoftTitle=Zorvel\n" + std::string(ProfileFile::kMaxFileBytes - 24, ';');
  WriteFile(dir.Join("huge.ini"), too_large);
  const ProfileFile huge(dir.Join("huge.ini"));
  EXPECT_EQ(huge.Check(), ProfileFile::State::kTooLarge);
  EXPECT_EQ(huge.ReadString("Zorve", "SoftTitle", "dflt"), "dflt");
  EXPECT_THROW(huge.WriteString("Zorve", "SoftTitle", "x"), WriteError);
  EXPECT_EQ(Contents(dir.Join("huge.ini")), too_large);
  // Just within the limit is a settings file.
  const std::string big = dir.Join("big.ini");
  WriteFile(big, "[Zorve]\nSoftTitle=Zorvel\n" + std::string(ProfileFile::kMaxFileBytes - 26, ';'));
  EXPECT_EQ(ProfileFile(big).Check(), ProfileFile::State::kUsable);
  EXPECT_EQ(ProfileFile(big).ReadString("Zorve", "SoftTitle", "dflt"), "Zorvel");
  EXPECT_EQ(ProfileFile(dir.Join("none.ini")).Check(), ProfileFile::State::kMissing);
}

TEST_F(ProfileTest, JapaneseValuesAreWrittenAsUtf8AndReadBack) {
  const ProfileFile ini(Path());
  ini.WriteString("Folder", "SelectFolder", "表示\\フォルダ");
  EXPECT_EQ(Contents(Path()), "[Folder]\nSelectFolder=表示\\フォルダ\n");
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), "表示\\フォルダ");
}

TEST_F(ProfileTest, TheFolderOfANewFileIsMade) {
  const ProfileFile ini(dir.Join("config/zorvel/zorvel.ini"));
  ini.WriteString("Zorve", "SoftTitle", "Zorvel");
  EXPECT_EQ(Contents(dir.Join("config/zorvel/zorvel.ini")), "[Zorve]\nSoftTitle=Zorvel\n");
}

}  // namespace
}  // namespace zorvel
