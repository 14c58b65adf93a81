// The full path of a path given to the program (its argument, a drop):
// the current folder before a relative one, "." and doubled separators
// gone, ".." and a trailing separator kept.
#include <gtest/gtest.h>

#include <string>

#include "core/platform.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

TEST(FullPath, RelativePathsStartAtTheCurrentFolderAndDotsGo) {
  test::TempDir dir;
  const std::string before = test::CurrentFolder();
  test::ChangeFolder(dir.path());
  const std::string here = test::CurrentFolder();
  static const struct {
    const char* given;
    std::string full;  // "~" stands for the current folder
  } cases[] = {
      {"/", "/"},
      {"/a/./b//c", "/a/b/c"},
      {"/a/b/", "/a/b/"},
      {"/a/../b", "/a/../b"},
      {".", "~"},
      {"./", "~/"},
      {"sub/./x.txt", "~/sub/x.txt"},
      {"日本語", "~/日本語"},
  };
  for (const auto& c : cases) {
    std::string full;
    EXPECT_TRUE(FullPathOf(c.given, &full).ok()) << c.given;
    std::string expected = c.full;
    if (expected.front() == '~') expected.replace(0, 1, here);
    EXPECT_EQ(full, expected) << c.given;
  }
  std::string full = "unchanged";
  const SysResult empty = FullPathOf("", &full);
  test::ChangeFolder(before);
  EXPECT_EQ(empty.error, ENOENT);
  EXPECT_EQ(full, "unchanged");
}

}  // namespace
}  // namespace zorvel
