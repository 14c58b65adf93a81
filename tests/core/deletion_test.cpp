#include "core/deletion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/recording_prompt.h"

namespace zorvel {
namespace {

using test::Exists;
using test::TempDir;
using test::WriteFile;

using test::RecordingPrompt;

std::string ReadFile(const std::string& path) { return test::Contents(path); }

class DeletionTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingPrompt prompt;
};

TEST_F(DeletionTest, DeletesTheConfirmedFileAndNothingElse) {
  WriteFile(dir.Join("doomed.txt"), "x");
  WriteFile(dir.Join("sibling.txt"), "keep");
  DeleteListedPath(dir.Join("doomed.txt"), prompt);
  EXPECT_EQ(prompt.confirmed, std::vector<std::string>{dir.Join("doomed.txt")});
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_EQ(prompt.reports(), 1);
  EXPECT_FALSE(Exists(dir.Join("doomed.txt")));
  EXPECT_FALSE(Exists(dir.Join("0")));
  EXPECT_EQ(ReadFile(dir.Join("sibling.txt")), "keep");
}

TEST_F(DeletionTest, NoLeavesEverythingAndReportsNothing) {
  WriteFile(dir.Join("f"), "x");
  prompt.answer = false;
  DeleteListedPath(dir.Join("f"), prompt);
  EXPECT_EQ(prompt.confirmed.size(), 1u);
  EXPECT_EQ(prompt.reports(), 0);
  EXPECT_EQ(ReadFile(dir.Join("f")), "x");
}

TEST_F(DeletionTest, TakenNamesAreSkippedAndNeverReplaced) {
  // Files "0".."9" and "a" taken: the file goes through "b".
  for (char c : std::string("0123456789a"))
    WriteFile(dir.Join(std::string(1, c)), std::string(1, c));
  WriteFile(dir.Join("victim"), "v");
  std::string used;
  DeletionHooks hooks;
  hooks.after_rename = [&](int, std::string_view target) { used = std::string(target); };
  DeleteListedPath(dir.Join("victim"), prompt, hooks);
  EXPECT_EQ(used, "b");
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_FALSE(Exists(dir.Join("victim")));
  for (char c : std::string("0123456789a"))
    EXPECT_EQ(ReadFile(dir.Join(std::string(1, c))), std::string(1, c));
}

TEST_F(DeletionTest, AFileNamedZeroIsItselfATakenName) {
  WriteFile(dir.Join("0"), "self");
  std::string used;
  DeletionHooks hooks;
  hooks.after_rename = [&](int, std::string_view target) { used = std::string(target); };
  DeleteListedPath(dir.Join("0"), prompt, hooks);
  EXPECT_EQ(used, "1");
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_FALSE(Exists(dir.Join("0")));
  EXPECT_FALSE(Exists(dir.Join("1")));
}

TEST_F(DeletionTest, AFolderNamedZeroMakesTheRenameFailWithNoFurtherName) {
  test::MakeDirs(dir.Join("0/inside"));
  WriteFile(dir.Join("f"), "x");
  DeleteListedPath(dir.Join("f"), prompt);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.reports(), 1);
  EXPECT_EQ(ReadFile(dir.Join("f")), "x");
  EXPECT_FALSE(Exists(dir.Join("1")));
  EXPECT_TRUE(Exists(dir.Join("0/inside")));
}

TEST_F(DeletionTest, ANameTakenBetweenTheTestAndTheRenameIsNotReplaced) {
  WriteFile(dir.Join("f"), "mine");
  DeletionHooks hooks;
  hooks.before_rename = [&](int, std::string_view target) {
    WriteFile(dir.Join(std::string(target)), "theirs");
  };
  DeleteListedPath(dir.Join("f"), prompt, hooks);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, EEXIST);
  EXPECT_EQ(ReadFile(dir.Join("f")), "mine");
  EXPECT_EQ(ReadFile(dir.Join("0")), "theirs");
}

TEST_F(DeletionTest, AllThirtySixNamesTakenLeavesTheFileUntouched) {
  for (char c : kShortNames) WriteFile(dir.Join(std::string(1, c)));
  WriteFile(dir.Join("f"), "x");
  DeleteListedPath(dir.Join("f"), prompt);
  EXPECT_EQ(prompt.no_free_name, 1);
  EXPECT_EQ(prompt.reports(), 1);
  EXPECT_EQ(ReadFile(dir.Join("f")), "x");
}

TEST_F(DeletionTest, ASymbolicLinkGoesAndItsTargetStays) {
  WriteFile(dir.Join("target"), "t");
  ASSERT_EQ(::symlink("target", dir.Join("link").c_str()), 0);
  DeleteListedPath(dir.Join("link"), prompt);
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_FALSE(Exists(dir.Join("link")));
  EXPECT_EQ(ReadFile(dir.Join("target")), "t");
}

TEST_F(DeletionTest, AFileBeyondPathMaxIsDeletedAndItsSiblingsStay) {
  const std::string deep = test::MakeDeepChain(dir.path(), 30, std::string(200, 'd'), "deep.bin");
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  const std::string folder = deep.substr(0, deep.rfind('/'));
  // The sibling is made through a descriptor, as its path is too long too.
  UniqueHandle fd;
  ASSERT_TRUE(OpenFolderForCalls(folder, &fd).ok());
  const int sibling = ::openat(fd.get(), "sibling", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(sibling, 0);
  ::close(sibling);
  DeleteListedPath(deep, prompt);
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_TRUE(prompt.failures.empty());
  struct stat st {};
  EXPECT_EQ(::fstatat(fd.get(), "sibling", &st, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_NE(::fstatat(fd.get(), "deep.bin", &st, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_NE(::fstatat(fd.get(), "0", &st, AT_SYMLINK_NOFOLLOW), 0);
}

TEST_F(DeletionTest, ANameThatIsNotUtf8DeletesThatFileOnly) {
  const std::string odd = dir.Join("\xFF\xFE");
  const std::string near = dir.Join("\xFF\xFD");
  WriteFile(odd, "odd");
  WriteFile(near, "near");
  DeleteListedPath(odd, prompt);
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_FALSE(Exists(odd));
  EXPECT_EQ(ReadFile(near), "near");
}

TEST_F(DeletionTest, AFolderThatRefusesTheRenameKeepsTheFile) {
  WriteFile(dir.Join("ro/f"), "x");
  ASSERT_EQ(::chmod(dir.Join("ro").c_str(), 0555), 0);
  {
    test::DropDacCapabilities unprivileged;
    DeleteListedPath(dir.Join("ro/f"), prompt);
  }
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, EACCES);
  EXPECT_EQ(ReadFile(dir.Join("ro/f")), "x");
}

TEST_F(DeletionTest, ADeleteFailingAfterTheRenameLeavesTheShortName) {
  WriteFile(dir.Join("sub/f"), "x");
  {
    test::DropDacCapabilities unprivileged;
    DeletionHooks hooks;
    hooks.after_rename = [&](int, std::string_view) { ::chmod(dir.Join("sub").c_str(), 0555); };
    DeleteListedPath(dir.Join("sub/f"), prompt, hooks);
  }
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, EACCES);
  EXPECT_EQ(prompt.deleted, 0);
  EXPECT_FALSE(Exists(dir.Join("sub/f")));
  EXPECT_EQ(ReadFile(dir.Join("sub/0")), "x");
}

TEST_F(DeletionTest, MissingFilesFoldersAndUnusablePaths) {
  // Deleted already: the system's text for a missing file.
  DeleteListedPath(dir.Join("gone"), prompt);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, ENOENT);

  // A folder in place of the file is never moved.
  test::MakeDirs(dir.Join("now-a-folder"));
  DeleteListedPath(dir.Join("now-a-folder"), prompt);
  ASSERT_EQ(prompt.failures.size(), 2u);
  EXPECT_EQ(prompt.failures[1].error, EISDIR);
  EXPECT_TRUE(Exists(dir.Join("now-a-folder")));
  EXPECT_FALSE(Exists(dir.Join("0")));

  for (const std::string& bad :
       {std::string(), dir.path() + "/", dir.Join(".."), dir.Join("a") + '\0' + "b"}) {
    RecordingPrompt p;
    DeleteListedPath(bad, p);
    EXPECT_EQ(p.refused, 1) << bad;
    EXPECT_EQ(p.reports(), 1) << bad;
  }
}

}  // namespace
}  // namespace zorvel
