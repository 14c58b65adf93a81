#include "core/selection.h"

#include <gtest/gtest.h>

namespace zorvel {
namespace {

TEST(EntryExtension, FromTheLastDotWithNoSeparatorAfterIt) {
  static const struct {
    const PathSyntax& syntax;
    const char* path;
    const char* extension;
  } cases[] = {
      {PosixPathSyntax(), "/a/b.JPG", ".JPG"},
      {PosixPathSyntax(), "/a/b.tar.gz", ".gz"},
      {PosixPathSyntax(), "/a.b/c", ""},
      {PosixPathSyntax(), "/a/.x", ".x"},
      {PosixPathSyntax(), "/a/README", ""},
      {PosixPathSyntax(), "/a/trailing.", "."},
      {PosixPathSyntax(), "/a/b.x\\y", ".x\\y"},  // a backslash is a name byte here
      {WindowsPathSyntax(), "C:\\a\\b.JPG", ".JPG"},
      {WindowsPathSyntax(), "C:\\a.b\\c", ""},
      {WindowsPathSyntax(), "C:\\a.b:c", ""},
      // "表" is 0x95 0x5C in Shift-JIS: its second byte is no separator.
      {WindowsPathSyntax(), "C:\\x.\x95\x5C", ".\x95\x5C"},
  };
  for (const auto& c : cases) EXPECT_EQ(EntryExtension(c.path, c.syntax), c.extension) << c.path;
}

TEST(ExtensionMatches, SameLengthAndBytesWithAsciiLettersFolded) {
  static const struct {
    const char* extension;
    const char* item;
    bool match;
  } cases[] = {
      {".JPG", ".jpg", true}, {".jpeg", ".jpg", false}, {".gz", ".gz", true},
      {".gz", ".tar", false}, {"", "", true},    // an empty item matches files without extension
      {"", ".", false},       {".", ".", true},  // "." matches only a trailing dot
      {".x", ".", false},     {".Ｊ", ".ｊ", false},  // full-width letters compare exactly
      {".mp3", ".MP3", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtensionMatches(c.extension, c.item), c.match) << c.extension << " vs " << c.item;
  }
}

}  // namespace
}  // namespace zorvel
