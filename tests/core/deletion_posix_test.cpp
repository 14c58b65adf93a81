// The deletion's cases of POSIX file systems: symbolic links, paths beyond
// PATH_MAX, names of any bytes, permission bits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/deletion.h"
#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/recording_prompt.h"

namespace zorvel {
namespace {

using test::Exists;
using test::TempDir;
using test::WriteFile;

using test::RecordingPrompt;

// Reads the whole file through the shared test helper, so each test compares contents the same
// way.
std::string ReadFile(const std::string& path) { return test::Contents(path); }

class DeletionPosixTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingPrompt prompt;
};

// The link holds a relative target; only the link may go, and the file it points at keeps its
// contents.
TEST_F(DeletionPosixTest, ASymbolicLinkGoesAndItsTargetStays) {
  WriteFile(dir.Join("target"), "t");
  ASSERT_EQ(::symlink("target", dir.Join("link").c_str()), 0);
  DeleteListedPath(dir.Join("link"), prompt);
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_FALSE(Exists(dir.Join("link")));
  EXPECT_EQ(ReadFile(dir.Join("target")), "t");
}

TEST_F(DeletionPosixTest, AFileBeyondPathMaxIsDeletedAndItsSiblingsStay) {
  // Thirty folders with 200-character names push the path beyond PATH_MAX, which the next
  // assertion confirms before anything is deleted.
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
  // Neither the listed name nor the short name "0" may remain, so nothing is left behind under the
  // name the file passes through.
  EXPECT_NE(::fstatat(fd.get(), "deep.bin", &st, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_NE(::fstatat(fd.get(), "0", &st, AT_SYMLINK_NOFOLLOW), 0);
}

TEST_F(DeletionPosixTest, ANameThatIsNotUtf8DeletesThatFileOnly) {
  // The two names differ only in their last byte and neither is valid UTF-8, so only the exact
  // byte name may be removed.
  const std::string odd = dir.Join("\xFF\xFE");
  const std::string near = dir.Join("\xFF\xFD");
  WriteFile(odd, "odd");
  WriteFile(near, "near");
  DeleteListedPath(odd, prompt);
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_FALSE(Exists(odd));
  EXPECT_EQ(ReadFile(near), "near");
}

TEST_F(DeletionPosixTest, AFolderThatRefusesTheRenameKeepsTheFile) {
  WriteFile(dir.Join("ro/f"), "x");
  // Mode 0555 takes write permission off the folder, so the rename inside it must fail with EACCES
  // and the file stays.
  ASSERT_EQ(::chmod(dir.Join("ro").c_str(), 0555), 0);
  {
    // Dropping the DAC capabilities makes the permission bits bind even when the tests run as
    // root; the scope ends before the checks.
    test::DropDacCapabilities unprivileged;
    DeleteListedPath(dir.Join("ro/f"), prompt);
  }
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, EACCES);
  EXPECT_EQ(ReadFile(dir.Join("ro/f")), "x");
}

TEST(DeletionPosix, ADeleteFailingAfterTheRenameGivesTheFormerNameBackOrSaysWhereTheFileIs) {
  // The folder refuses changes from the rename on; it takes them again before
  // the former name is given back, or it does not.
  for (const bool writable_again : {true, false}) {
    SCOPED_TRACE(writable_again);
    TempDir dir;
    WriteFile(dir.Join("sub/f"), "x");
    RecordingPrompt prompt;
    {
      test::DropDacCapabilities unprivileged;
      DeletionHooks hooks;
      // Once the file has its short name, the folder turns read-only, so the removal fails with
      // EACCES.
      hooks.after_rename = [&](int, std::string_view) { ::chmod(dir.Join("sub").c_str(), 0555); };
      hooks.before_restore = [&](int, std::string_view) {
        if (writable_again) ::chmod(dir.Join("sub").c_str(), 0755);
      };
      DeleteListedPath(dir.Join("sub/f"), prompt, hooks);
    }
    ::chmod(dir.Join("sub").c_str(), 0755);
    EXPECT_EQ(prompt.deleted, 0);
    ASSERT_EQ(prompt.failures.size(), 1u);
    EXPECT_EQ(prompt.failures[0].error, EACCES);
    EXPECT_EQ(prompt.failures[0].path, dir.Join("sub/f"));
    // When the folder is writable again, the former name is restored and no short path is
    // reported; otherwise the file stays as sub/0 and that path is told.
    if (writable_again) {
      EXPECT_EQ(prompt.short_paths[0], "");
      EXPECT_EQ(ReadFile(dir.Join("sub/f")), "x");
      EXPECT_EQ(test::ListNames(dir.Join("sub")), std::vector<std::string>{"f"});
    } else {
      EXPECT_EQ(prompt.short_paths[0], dir.Join("sub/0"));
      EXPECT_FALSE(Exists(dir.Join("sub/f")));
      EXPECT_EQ(ReadFile(dir.Join("sub/0")), "x");
    }
  }
}

}  // namespace
}  // namespace zorvel
