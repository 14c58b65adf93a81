// The full path of a path given to the program on Windows (its argument, a
// drop): the system's own full path, without a long-path prefix, which
// every call adds again.
#include <gtest/gtest.h>

#include <string>

#include "core/platform.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

TEST(FullPathWindows, TheSystemsFullPathWithoutALongPathPrefix) {
  test::TempDir dir;
  const std::string before = test::CurrentFolder();
  test::ChangeFolder(dir.path());
  static const struct {
    const char* given;
    std::string full;  // "~" stands for the current folder
  } cases[] = {
      {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
      {"C:/a/b/", "C:\\a\\b\\"},
      {"\\\\?\\C:\\長い\\名前", "C:\\長い\\名前"},
      {"\\\\?\\UNC\\server\\share\\x", "\\\\server\\share\\x"},
      {"sub\\x.txt", "~\\sub\\x.txt"},
  };
  std::string here = test::CurrentFolder();
  if (!here.empty() && here.back() == '\\') here.pop_back();
  for (const auto& c : cases) {
    std::string full;
    EXPECT_TRUE(FullPathOf(c.given, &full).ok()) << c.given;
    std::string expected = c.full;
    if (expected.front() == '~') expected.replace(0, 1, here);
    EXPECT_EQ(full, expected) << c.given;
  }
  std::string full = "unchanged";
  const bool empty_ok = FullPathOf("", &full).ok();
  test::ChangeFolder(before);
  EXPECT_FALSE(empty_ok);
  EXPECT_EQ(full, "unchanged");
}

}  // namespace
}  // namespace zorvel
