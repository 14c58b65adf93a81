// The deletion on file systems without a rename that refuses to replace, and
// without hard links: FAT and exFAT through FUSE, phones, cloud mounts.
//
// This test program stands in front of the C library's renameat2 and linkat,
// so that a test can make the calls fail as such a file system does, on any
// folder; a FAT image mounted through FUSE checks the same on the real thing
// where the machine can mount one.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/deletion.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/recording_prompt.h"

namespace {

bool refuse_no_replace_rename = false;
bool refuse_hard_links = false;
// How many of the next removals of a one-character name fail.
int refused_short_name_removals = 0;

}  // namespace

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to,
                         unsigned int flags) noexcept {
  if (refuse_no_replace_rename && (flags & RENAME_NOREPLACE) != 0) {
    errno = EINVAL;  // what a file system without the flag answers
    return -1;
  }
  using Call = int (*)(int, const char*, int, const char*, unsigned int);
  static const auto real = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "renameat2"));
  return real(from_folder, from, to_folder, to, flags);
}

extern "C" int linkat(int from_folder, const char* from, int to_folder, const char* to,
                      int flags) noexcept {
  if (refuse_hard_links) {
    errno = EPERM;  // what FAT answers
    return -1;
  }
  using Call = int (*)(int, const char*, int, const char*, int);
  static const auto real = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "linkat"));
  return real(from_folder, from, to_folder, to, flags);
}

extern "C" int unlinkat(int folder, const char* name, int flags) noexcept {
  if (refused_short_name_removals > 0 && flags == 0 && name[0] != '\0' && name[1] == '\0') {
    --refused_short_name_removals;
    errno = EBUSY;  // what a file in use on a network share answers, say
    return -1;
  }
  using Call = int (*)(int, const char*, int);
  static const auto real = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "unlinkat"));
  return real(folder, name, flags);
}

namespace zorvel {
namespace {

using test::Contents;
using test::Exists;
using test::RecordingPrompt;
using test::TempDir;
using test::WriteFile;

// The names in the folder `path`, sorted.
std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  UniqueHandle fd;
  if (!OpenDirectory(path, &fd).ok()) return names;
  DirectoryListing listing(std::move(fd));
  std::string_view name;
  bool is_directory = false;
  while (listing.Next(&name, &is_directory)) {
    if (name != "." && name != "..") names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Without a rename that refuses to replace, with hard links.
class FallbackTest : public ::testing::Test {
 protected:
  void SetUp() override { refuse_no_replace_rename = true; }
  void TearDown() override { refuse_no_replace_rename = false; }
  TempDir dir;
  RecordingPrompt prompt;
};

TEST_F(FallbackTest, TheConfirmedFileGoesAndNothingElseChanges) {
  WriteFile(dir.Join("doomed"), "x");
  WriteFile(dir.Join("sibling"), "keep");
  for (const char c : std::string_view("0123456789a")) WriteFile(dir.Join(std::string(1, c)), "t");
  DeleteListedPath(dir.Join("doomed"), prompt);
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_EQ(prompt.reports(), 1);
  EXPECT_FALSE(Exists(dir.Join("doomed")));
  EXPECT_FALSE(Exists(dir.Join("b")));  // the name it went under, now gone
  EXPECT_EQ(Contents(dir.Join("sibling")), "keep");
  EXPECT_EQ(Contents(dir.Join("a")), "t");
  EXPECT_EQ(Names(dir.path()).size(), 12u);
}

TEST_F(FallbackTest, ANameTakenBetweenTheTestAndTheRenameIsNeverReplaced) {
  WriteFile(dir.Join("f"), "mine");
  DeletionHooks hooks;
  hooks.before_rename = [&](int, std::string_view target) {
    if (target == "0") WriteFile(dir.Join(std::string(target)), "theirs");
  };
  DeleteListedPath(dir.Join("f"), prompt, hooks);
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_TRUE(prompt.failures.empty());
  EXPECT_EQ(Contents(dir.Join("0")), "theirs");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"0"});
}

// Each way of renaming: the file system's own, by a hard link.
class RestoreTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { refuse_no_replace_rename = GetParam() >= 1; }
  void TearDown() override {
    refuse_no_replace_rename = false;
    refuse_hard_links = false;
    refused_short_name_removals = 0;
  }
  TempDir dir;
  RecordingPrompt prompt;
};

INSTANTIATE_TEST_SUITE_P(Deletion, RestoreTest, ::testing::Values(0, 1), [](const auto& info) {
  return std::string(info.param == 0 ? "Rename" : "HardLink");
});

TEST_P(RestoreTest, AFileWhoseDeleteFailsGetsItsFormerNameBack) {
  WriteFile(dir.Join("listed"), "mine");
  WriteFile(dir.Join("sibling"), "keep");
  refused_short_name_removals = 1;
  DeleteListedPath(dir.Join("listed"), prompt);
  EXPECT_EQ(prompt.deleted, 0);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, EBUSY);
  EXPECT_EQ(prompt.failures[0].path, dir.Join("listed"));
  EXPECT_EQ(prompt.short_paths[0], "");
  EXPECT_EQ(Contents(dir.Join("listed")), "mine");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"listed", "sibling"}));
}

TEST_P(RestoreTest, AFormerNameTakenMeanwhileIsNotReplacedAndTheShortNameIsTold) {
  WriteFile(dir.Join("listed"), "mine");
  refused_short_name_removals = 1;
  DeletionHooks hooks;
  hooks.before_restore = [&](int, std::string_view) { WriteFile(dir.Join("listed"), "theirs"); };
  DeleteListedPath(dir.Join("listed"), prompt, hooks);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, EBUSY);
  EXPECT_EQ(prompt.failures[0].path, dir.Join("listed"));
  EXPECT_EQ(prompt.short_paths[0], dir.Join("0"));
  EXPECT_EQ(Contents(dir.Join("listed")), "theirs");
  EXPECT_EQ(Contents(dir.Join("0")), "mine");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"0", "listed"}));
}

TEST(FallbackRaces, AFileMovedOntoTheListedNameAfterTheLinkIsLeftAlone) {
  TempDir dir;
  WriteFile(dir.Join("listed"), "confirmed");
  WriteFile(dir.Join("other"), "not confirmed");
  refuse_no_replace_rename = true;
  DeletionHooks hooks;
  // Between the link and the removal of the old name, another process puts
  // an unconfirmed file under the listed name.
  hooks.after_link = [&](int, std::string_view) {
    ASSERT_EQ(::rename(dir.Join("other").c_str(), dir.Join("listed").c_str()), 0);
  };
  RecordingPrompt prompt;
  DeleteListedPath(dir.Join("listed"), prompt, hooks);
  refuse_no_replace_rename = false;
  EXPECT_EQ(prompt.deleted, 1);  // the confirmed file, under its short name
  EXPECT_EQ(Contents(dir.Join("listed")), "not confirmed");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"listed"});
}

// Without hard links, the only rename left replaces whatever holds the
// target when it runs: a file another program moves there after the last
// check (here, after the name was reserved by creating it) would be lost.
// Nothing is renamed: the deletion is refused, and says so.
TEST(WithoutHardLinks, TheDeletionIsRefusedAndNothingIsRenamedOrReplaced) {
  TempDir dir;
  WriteFile(dir.Join("listed"), "confirmed");
  WriteFile(dir.Join("other"), "theirs");
  refuse_no_replace_rename = true;
  refuse_hard_links = true;
  DeletionHooks hooks;
  hooks.after_reserve = [&](int, std::string_view target) {
    ASSERT_EQ(::rename(dir.Join("other").c_str(), dir.Join(std::string(target)).c_str()), 0);
  };
  RecordingPrompt prompt;
  DeleteListedPath(dir.Join("listed"), prompt, hooks);
  refuse_no_replace_rename = false;
  refuse_hard_links = false;
  EXPECT_EQ(prompt.deleted, 0);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, EOPNOTSUPP);
  EXPECT_EQ(prompt.failures[0].path, dir.Join("listed"));
  EXPECT_EQ(Contents(dir.Join("listed")), "confirmed");
  EXPECT_EQ(Contents(dir.Join("other")), "theirs");
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"listed", "other"}));
}

// Runs `command` through the shell; true when it succeeded.
bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

// Where the FUSE server offers neither a rename that refuses to replace nor
// hard links (fusefat), the deletion is refused; either way nothing else
// changes.
TEST(FatThroughFuse, AFileOnAFatImageIsDeletedOrRefusedAndNothingElseChanges) {
  TempDir dir;
  const std::string image = dir.Join("fat.img");
  const std::string mount_point = dir.Join("mnt");
  test::MakeDirs(mount_point);
  if (!RunCommand("truncate -s 8M '" + image + "' && mkfs.vfat '" + image + "' >/dev/null 2>&1")) {
    GTEST_SKIP() << "mkfs.vfat is missing (dosfstools)";
  }
  if (!RunCommand("fusefat -o rw+ '" + image + "' '" + mount_point + "' >/dev/null 2>&1")) {
    GTEST_SKIP() << "this machine cannot mount through FUSE (fusefat, /dev/fuse)";
  }
  struct Unmount {
    std::string point;
    ~Unmount() { RunCommand("fusermount -u '" + point + "' || umount -l '" + point + "'"); }
  } unmount{mount_point};
  WriteFile(mount_point + "/doomed.txt", "x");
  WriteFile(mount_point + "/0", "taken");
  WriteFile(mount_point + "/sibling.txt", "keep");
  RecordingPrompt prompt;
  DeleteListedPath(mount_point + "/doomed.txt", prompt);
  EXPECT_EQ(prompt.reports(), 1);
  if (prompt.deleted == 1) {
    EXPECT_FALSE(Exists(mount_point + "/doomed.txt"));
    EXPECT_EQ(Names(mount_point), (std::vector<std::string>{"0", "sibling.txt"}));
  } else {
    ASSERT_EQ(prompt.failures.size(), 1u);
    EXPECT_EQ(prompt.failures[0].error, EOPNOTSUPP) << prompt.failures[0].call;
    EXPECT_EQ(Contents(mount_point + "/doomed.txt"), "x");
    EXPECT_EQ(Names(mount_point), (std::vector<std::string>{"0", "doomed.txt", "sibling.txt"}));
  }
  EXPECT_EQ(Contents(mount_point + "/0"), "taken");
  EXPECT_EQ(Contents(mount_point + "/sibling.txt"), "keep");
}

}  // namespace
}  // namespace zorvel
