#include "core/path_syntax.h"

#include <gtest/gtest.h>

namespace zorvel {
namespace {

TEST(PathSyntax, TrailingSeparatorIsEnsuredOnceWithEitherSyntax) {
  static const struct {
    const PathSyntax& syntax;
    const char* in;
    const char* out;
  } cases[] = {
      {PosixPathSyntax(), "/data", "/data/"},
      {PosixPathSyntax(), "/data/", "/data/"},
      {PosixPathSyntax(), "/", "/"},
      {PosixPathSyntax(), "data", "data/"},
      {PosixPathSyntax(), "a\\", "a\\/"},  // a backslash is a name byte here
      {WindowsPathSyntax(), "C:\\data", "C:\\data\\"},
      {WindowsPathSyntax(), "C:\\data\\", "C:\\data\\"},
      {WindowsPathSyntax(), "C:", "C:\\"},
      // "表" in Shift-JIS is 0x95 0x5C: its second byte is not a separator.
      {WindowsPathSyntax(), "C:\\\x95\x5C", "C:\\\x95\x5C\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.syntax.WithTrailingSeparator(c.in), c.out) << c.in;
}

TEST(PathSyntax, LastSeparatorSkipsSecondBytesOfDoubleByteCharacters) {
  EXPECT_EQ(PosixPathSyntax().LastSeparator("/a/b.txt"), 2u);
  EXPECT_EQ(PosixPathSyntax().LastSeparator("name"), std::string_view::npos);
  EXPECT_EQ(WindowsPathSyntax().LastSeparator("C:\\a\\b"), 4u);
  EXPECT_EQ(WindowsPathSyntax().LastSeparator("C:name"), 1u);
  EXPECT_EQ(WindowsPathSyntax().LastSeparator("C:\\\x95\x5C"), 2u);
}

}  // namespace
}  // namespace zorvel
