#include "core/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
      {WindowsPathSyntax(), "C:/a.b/c", ""},
      {WindowsUtf8PathSyntax(), "C:\\a.b\\c", ""},
      {WindowsUtf8PathSyntax(), "C:\\a.b/c", ""},
      {WindowsUtf8PathSyntax(), "C:\\a.b:c", ""},
      {WindowsUtf8PathSyntax(), "C:\\表.ファイル", ".ファイル"},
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

TEST(ExtensionMatcher, AgreesWithComparingEveryItem) {
  const std::vector<std::vector<std::string>> lists = {
      {".mp3", ".MP3", ".wav", ".flac"},
      {"", ".", ".tar", ".gz"},
      {".Ｊ", ".ｊｐｇ", std::string(80, 'x')},
      {},
  };
  const char* const extensions[] = {"",     ".",   ".Mp3", ".mp4", ".WAV", ".flac", ".FLAC",
                                    ".fla", ".gz", ".GZ",  ".Ｊ",  ".ｊ",  ".tar",  ".x"};
  for (const auto& items : lists) {
    const ExtensionMatcher matcher(items);
    std::vector<std::string> all(std::begin(extensions), std::end(extensions));
    all.push_back(std::string(80, 'X'));
    all.push_back(std::string(81, 'x'));
    for (const std::string& extension : all) {
      bool any = false;
      for (const std::string& item : items) any = ExtensionMatches(extension, item) || any;
      EXPECT_EQ(matcher.Matches(extension), any) << extension << " in a list of " << items.size();
    }
  }
}

}  // namespace
}  // namespace zorvel
