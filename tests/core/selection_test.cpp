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

// Many items, so that the matcher's table holds more than a few, in both
// cases.
std::vector<std::string> ManyItems() {
  std::vector<std::string> items;
  for (int i = 0; i < 60; ++i) items.push_back((i % 2 ? ".e" : ".E") + std::to_string(i));
  return items;
}

TEST(ExtensionMatcher, AgreesWithComparingEveryItem) {
  const std::vector<std::vector<std::string>> lists = {
      {".mp3", ".MP3", ".wav", ".flac"},
      {"", ".", ".tar", ".gz"},
      {".Ｊ", ".ｊｐｇ", std::string(80, 'x')},
      // The longest items of one look-up, and the shortest of the other.
      {".abcdefg", ".ABCDEFGH"},
      {"mp3", ".x/y"},  // items no extension can equal
      ManyItems(),
      {},
  };
  const char* const extensions[] = {
      "",    ".",    ".Mp3",     ".mp4",      ".WAV",      ".flac",   ".FLAC",     ".fla", ".gz",
      ".GZ", ".Ｊ",  ".ｊ",      ".tar",      ".x",        "mp3",     ".e7",       ".E7",  ".e59",
      ".e6", ".e60", ".ABCDEFG", ".abcdefgh", ".abcdefgi", ".abcdef", ".abcdefghi"};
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

// MatchesEntry() reads only the end of a path: it must still decide as the
// extension of the whole path does, for every syntax.
TEST(ExtensionMatcher, MatchesAnEntryAsItsExtension) {
  const struct {
    const char* name;
    std::vector<std::string> items;
  } lists[] = {
      {"mixed case and repeats", {".mp3", ".MP3", ".Mp3", ".wav", ".midi", ".mp3"}},
      {"the empty item", {"", ".mp3"}},
      {"the dot alone", {".", ".gz"}},
      {"items longer than 8 bytes", {".longextension", ".abcdefgh", ".x"}},
      {"an item without a dot", {"mp3"}},
      {"double-byte items", {".\x95\x5C", ".ｊｐｇ"}},
      {"no item", {}},
  };
  static const char* const paths[] = {
      "/a/b.mp3",
      "/a/B.MP3",
      "/a/b.tar.mp3",
      "/a/b.midi",
      "/a/b.midix",  // longer than every item
      "/a/b.mp3x",
      "/a.mp3/b",  // a "." in a folder, none in the name
      "/a.mp3/",
      "/a.mp3/longer-name",
      "/a/.mp3",
      "/a/b.",
      "/a/b",
      "/a/b.longextension",
      "/a/b.LONGEXTENSION",
      "/a/b.abcdefgh",
      "/a/b.x\\y",  // a separator on Windows only
      "/a/b.mp3\\",
      "C:\\a.mp3\\b",
      "C:\\a\\b.MP3",
      "C:/a/b.mp3",
      "C:\\a\\b.mp3:s",  // a stream of a file on Windows
      "C:.mp3",
      "C:\\x.\x95\x5C",  // Shift-JIS: the "\\" is the second byte of "表"
      "C:\\x.mp3\x95\x5C",
      "C:\\表.ｊｐｇ",
      "C:\\表\\ｊｐｇ",
      "mp3",
      ".mp3",
      ".",
      "",
  };
  const struct {
    const char* name;
    const PathSyntax& syntax;
  } syntaxes[] = {
      {"posix", PosixPathSyntax()},
      {"windows code page", WindowsPathSyntax()},
      {"windows utf-8", WindowsUtf8PathSyntax()},
  };
  for (const auto& list : lists) {
    for (const auto& syntax : syntaxes) {
      const ExtensionMatcher matcher(list.items, syntax.syntax);
      for (const char* path : paths) {
        const std::string_view extension = EntryExtension(path, syntax.syntax);
        bool any = false;
        for (const std::string& item : list.items) any = ExtensionMatches(extension, item) || any;
        EXPECT_EQ(matcher.MatchesEntry(path), any)
            << path << " with " << list.name << ", " << syntax.name;
      }
    }
  }
}

}  // namespace
}  // namespace zorvel
