#include "core/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <tuple>
#include <vector>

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
  auto save_many = [&](const std::string& tag) {
    for (int round = 0; round < 200; ++round) SaveAllKeys(ini, tag);
  };
  std::thread first(save_many, "first");
  std::thread second(save_many, "second");
  first.join();
  second.join();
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

TEST_F(ProfileTest, ASaveKeepsWhatTheFileIs) {
  // A link stays a link, and its target gets the new values.
  WriteFile(dir.Join("real.ini"), "[A]\nk=old\n");
  ASSERT_EQ(::symlink("real.ini", Path().c_str()), 0);
  ProfileFile(Path()).WriteString("A", "k", "through the link");
  struct stat st {};
  ASSERT_EQ(::lstat(Path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Contents(dir.Join("real.ini")), "[A]\nk=through the link\n");

  // A hard link keeps sharing the content.
  WriteFile(dir.Join("shared.ini"), "[A]\nk=old\n");
  ASSERT_EQ(::link(dir.Join("shared.ini").c_str(), dir.Join("other-name.ini").c_str()), 0);
  ProfileFile(dir.Join("shared.ini")).WriteString("A", "k", "both");
  EXPECT_EQ(Contents(dir.Join("other-name.ini")), "[A]\nk=both\n");
  ASSERT_EQ(::stat(dir.Join("shared.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);

  // Another user's file keeps its owner.
  WriteFile(dir.Join("theirs.ini"), "[A]\nk=old\n");
  if (::chown(dir.Join("theirs.ini").c_str(), 4321, 4321) == 0) {
    ProfileFile(dir.Join("theirs.ini")).WriteString("A", "k", "new");
    ASSERT_EQ(::stat(dir.Join("theirs.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(Contents(dir.Join("theirs.ini")), "[A]\nk=new\n");
  }

  // A writable file in a folder that may not be written is written in place.
  WriteFile(dir.Join("locked/z.ini"), "[A]\nk=old\nlonger=tail to be cut\n");
  ASSERT_EQ(::chmod(dir.Join("locked").c_str(), 0555), 0);
  {
    test::DropDacCapabilities unprivileged;
    const ProfileFile locked(dir.Join("locked/z.ini"));
    locked.WriteValues({{"A", "k", "a much longer value than before"}, {"A", "longer", "x"}});
  }
  EXPECT_EQ(Contents(dir.Join("locked/z.ini")),
            "[A]\nk=a much longer value than before\nlonger=x\n");
  ::chmod(dir.Join("locked").c_str(), 0755);
}

TEST_F(ProfileTest, WhatIsNoSettingsFileIsNeitherReadNorWritten) {
  // A link to an endless device, a FIFO without a writer, a folder: each is
  // looked at, never read from or written to, and never waited for.
  ASSERT_EQ(::symlink("/dev/zero", dir.Join("zero.ini").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.Join("fifo.ini").c_str(), 0644), 0);
  test::MakeDirs(dir.Join("folder.ini"));
  for (const char* name : {"zero.ini", "fifo.ini", "folder.ini"}) {
    const ProfileFile ini(dir.Join(name));
    EXPECT_EQ(ini.Check(), ProfileFile::State::kNotAFile) << name;
    EXPECT_EQ(ini.ReadString("Zorve", "SoftTitle", "dflt"), "dflt") << name;
    EXPECT_THROW(ini.WriteString("Zorve", "SoftTitle", "Zorvel"), WriteError) << name;
  }
  // A sparse file of a gigabyte: not read, not filled in, not changed.
  const std::string huge = dir.Join("huge.ini");
  WriteFile(huge, "[Zorve]\nSoftTitle=Zorvel\n");
  ASSERT_EQ(::truncate(huge.c_str(), 1LL << 30), 0);
  const ProfileFile ini(huge);
  EXPECT_EQ(ini.Check(), ProfileFile::State::kTooLarge);
  EXPECT_EQ(ini.ReadString("Zorve", "SoftTitle", "dflt"), "dflt");
  EXPECT_THROW(ini.WriteString("Zorve", "SoftTitle", "x"), WriteError);
  struct stat st {};
  ASSERT_EQ(::stat(huge.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 1LL << 30);
  EXPECT_LT(st.st_blocks, 1024);  // still sparse
  // Just within the limit is a settings file.
  const std::string big = dir.Join("big.ini");
  WriteFile(big, "[Zorve]\nSoftTitle=Zorvel\n" + std::string(ProfileFile::kMaxFileBytes - 26, ';'));
  EXPECT_EQ(ProfileFile(big).Check(), ProfileFile::State::kUsable);
  EXPECT_EQ(ProfileFile(big).ReadString("Zorve", "SoftTitle", "dflt"), "Zorvel");
  EXPECT_EQ(ProfileFile(dir.Join("none.ini")).Check(), ProfileFile::State::kMissing);
}

TEST_F(ProfileTest, TheFolderOfANewFileIsMade) {
  const ProfileFile ini(dir.Join("config/zorvel/zorvel.ini"));
  ini.WriteString("Zorve", "SoftTitle", "Zorvel");
  EXPECT_EQ(Contents(dir.Join("config/zorvel/zorvel.ini")), "[Zorve]\nSoftTitle=Zorvel\n");
}

TEST_F(ProfileTest, AnInstalledCopyUsesThePerUserFile) {
  test::MakeDirs(dir.Join("portable"));
  test::MakeDirs(dir.Join("installed"));
  test::MakeDirs(dir.Join("installed-with-file"));
  WriteFile(dir.Join("installed-with-file/zorvel.ini"), "");
  ASSERT_EQ(::chmod(dir.Join("installed").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir.Join("installed-with-file").c_str(), 0555), 0);
  const std::string config = dir.Join("config");
  test::DropDacCapabilities unprivileged;
  static const struct {
    const char* executable;
    const char* config;
    const char* expected;  // relative to the test folder
  } cases[] = {
      {"portable/zorvel", "config", "portable/zorvel.ini"},
      {"installed-with-file/zorvel", "config", "installed-with-file/zorvel.ini"},
      {"installed/zorvel", "config", "config/zorvel/zorvel.ini"},
      {"installed/zorvel", "", "installed/zorvel.ini"},
  };
  for (const auto& c : cases) {
    const std::string user = c.config[0] != '\0' ? dir.Join(c.config) : std::string();
    EXPECT_EQ(ChooseSettingsFile(dir.Join(c.executable), user), dir.Join(c.expected))
        << c.executable << " with " << user;
  }
}

}  // namespace
}  // namespace zorvel
