// The settings file's cases of POSIX file systems: permission bits, links,
// owners, FIFOs and devices, sparse files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "core/profile.h"
#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::Contents;
using test::TempDir;
using test::WriteFile;

class ProfilePosixTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.Join("zorvel.ini"); }
  TempDir dir;
};

TEST_F(ProfilePosixTest, AFileOrFolderThatMayNotBeWrittenIsNotWritten) {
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

TEST_F(ProfilePosixTest, TheReplacementKeepsPermissionBits) {
  WriteFile(Path(), "[A]\nk=v\n");
  ASSERT_EQ(::chmod(Path().c_str(), 0600), 0);
  ProfileFile(Path()).WriteString("A", "k", "w");
  struct stat st {};
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfilePosixTest, ASaveKeepsWhatTheFileIs) {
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

TEST_F(ProfilePosixTest, WhatIsNoSettingsFileIsNeitherReadNorWritten) {
  // A link to an endless device and a FIFO without a writer: each is looked
  // at, never read from or written to, and never waited for.
  ASSERT_EQ(::symlink("/dev/zero", dir.Join("zero.ini").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.Join("fifo.ini").c_str(), 0644), 0);
  for (const char* name : {"zero.ini", "fifo.ini"}) {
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
}

TEST_F(ProfilePosixTest, AnInstalledCopyUsesThePerUserFile) {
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
