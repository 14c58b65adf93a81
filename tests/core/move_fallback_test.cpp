// The move on file systems without a rename that refuses to replace, and
// without hard links (FAT, exFAT through FUSE, phones, cloud mounts).
//
// This test program stands in front of the C library's renameat2 and linkat,
// so that a test can make the calls fail as such a file system does.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/move.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/recording_move_prompt.h"

namespace {

bool refuse_no_replace_rename = false;
bool refuse_hard_links = false;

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

namespace zorvel {
namespace {

using test::Contents;
using test::Exists;
using test::ListNames;
using test::TempDir;
using test::WriteFile;

class MoveFallbackTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter: whether hard links are refused too.
  void SetUp() override {
    refuse_no_replace_rename = true;
    refuse_hard_links = GetParam();
    ASSERT_TRUE(destination.Open(to.path()).ok());
    ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  }
  void TearDown() override {
    refuse_no_replace_rename = false;
    refuse_hard_links = false;
  }
  TempDir from;
  TempDir to;
  MoveDestination destination;
  test::RecordingMovePrompt prompt;
};

INSTANTIATE_TEST_SUITE_P(Move, MoveFallbackTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "WithoutHardLinks" : "WithHardLinks";
                         });

TEST_P(MoveFallbackTest, TheFileMovesUnderAFreeNameAndNothingIsReplaced) {
  WriteFile(to.Join("a.txt"), "old");
  test::MakeDirs(to.Join("a (2).txt"));
  WriteFile(from.Join("a.txt"), "new");
  WriteFile(from.Join("b"), "b");
  destination.MoveListedPath(from.Join("a.txt"), prompt);
  destination.MoveListedPath(from.Join("b"), prompt);
  if (GetParam()) {
    // Without hard links no rename can refuse to replace: nothing moves.
    EXPECT_TRUE(prompt.moved.empty());
    ASSERT_EQ(prompt.failures.size(), 2u);
    EXPECT_EQ(prompt.failures[0].error, EOPNOTSUPP);
    EXPECT_EQ(Contents(from.Join("a.txt")), "new");
    EXPECT_EQ(Contents(from.Join("b")), "b");
    EXPECT_EQ(Contents(to.Join("a.txt")), "old");
    return;
  }
  EXPECT_EQ(prompt.moved, (std::vector<std::string>{to.Join("a (3).txt"), to.Join("b")}));
  EXPECT_TRUE(prompt.failures.empty());
  EXPECT_EQ(Contents(to.Join("a.txt")), "old");
  EXPECT_EQ(Contents(to.Join("a (3).txt")), "new");
  EXPECT_EQ(Contents(to.Join("b")), "b");
  EXPECT_TRUE(ListNames(to.Join("a (2).txt")).empty());
  EXPECT_TRUE(ListNames(from.path()).empty());
}

}  // namespace
}  // namespace zorvel
