/*
 * Checks three path syntaxes in table-driven cases: a POSIX one, a Windows one that reads
 * double-byte characters, and a Windows one for UTF-8 text. Each case passes the syntax object and
 * compares the result with the expected bytes. The same multibyte bytes recur so that a 0x5C trail
 * byte is never taken for a separator where the syntax reads it as part of a character.
 * WindowsLongPathForm is then checked for the UTF-16 long paths it forms, the error code it gives
 * for each refusal, and the unit limit it applies to the formed result rather than to the given
 * text.
 */
#include "core/path_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/text.h"

namespace zorvel {
namespace {

using namespace std::string_view_literals;

// "表" in Shift-JIS is 0x95 0x5C: its second byte is the backslash byte.
#define SJIS_HYO "\x95\x5C"
// "あ" in UTF-8 is E3 81 82; read as Shift-JIS, 0x82 would start a character
// and swallow a backslash after it.
#define UTF8_A "\xE3\x81\x82"

// A separator is appended only when the last character is not already one. For the Windows syntax
// either slash counts, while for POSIX a backslash is an ordinary name byte. With SJIS_HYO the
// path ends in byte 0x5C, yet a separator is still added because that byte is the second half of a
// character. With a trailing backslash after it, nothing more is added.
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
      {WindowsPathSyntax(), "C:/data/", "C:/data/"},  // "/" separates too
      {WindowsPathSyntax(), "C:", "C:\\"},            // "C:" is not the root "C:\"
      {WindowsPathSyntax(), "C:\\", "C:\\"},
      {WindowsPathSyntax(), "\\\\server\\share", "\\\\server\\share\\"},
      {WindowsPathSyntax(), "\\\\server\\share\\", "\\\\server\\share\\"},
      {WindowsPathSyntax(), "C:\\" SJIS_HYO, "C:\\" SJIS_HYO "\\"},
      {WindowsPathSyntax(), "C:\\" SJIS_HYO "\\", "C:\\" SJIS_HYO "\\"},
      {WindowsUtf8PathSyntax(), "C:\\" UTF8_A, "C:\\" UTF8_A "\\"},
  };
  // Streaming the input makes a failing row identifiable among the table's cases.
  for (const auto& c : cases) EXPECT_EQ(c.syntax.WithTrailingSeparator(c.in), c.out) << c.in;
}

// LastSeparator gives the byte offset of the last separator, or npos when there is none. In
// "C:\\a\\b" the bytes are C, :, \, a, \, b, so the answer is 4. With two SJIS_HYO characters the
// 0x5C bytes at offsets 4 and 6 are trail bytes, so the answer stays 2. In the UTF-8 case the
// backslash at offset 6 follows E3 81 82 and still counts, as the UTF-8 syntax does not pair 0x82
// with it.
TEST(PathSyntax, LastSeparatorSkipsSecondBytesOfDoubleByteCharacters) {
  static const struct {
    const PathSyntax& syntax;
    const char* path;
    std::size_t last;
  } cases[] = {
      {PosixPathSyntax(), "/a/b.txt", 2},
      {PosixPathSyntax(), "name", std::string_view::npos},
      {PosixPathSyntax(), "a:b\\c", std::string_view::npos},
      {WindowsPathSyntax(), "C:\\a\\b", 4},
      {WindowsPathSyntax(), "C:\\a/b", 4},
      {WindowsPathSyntax(), "C:name", 1},
      {WindowsPathSyntax(), "C:\\a.b:c", 6},  // ":" ends a component wherever it stands
      {WindowsPathSyntax(), "C:\\" SJIS_HYO, 2},
      {WindowsPathSyntax(), "C:\\" SJIS_HYO SJIS_HYO "x", 2},
      {WindowsUtf8PathSyntax(), "C:\\" UTF8_A "\\b", 6},
  };
  for (const auto& c : cases) EXPECT_EQ(c.syntax.LastSeparator(c.path), c.last) << c.path;
}

// RootLength counts the leading bytes that form the root, and the table gives that prefix as text.
// POSIX takes a single "/" even from "//a". Windows takes a drive letter with its colon and an
// optional separator, or a lone leading separator. A UNC root runs through the share name and its
// separator when present, and a bare "\\\\server" is kept whole. After "\\\\?\\" or "\\\\.\\" the
// first component forms the root; only "UNC", in either case, extends it over server and share.
TEST(PathSyntax, RootLengthCoversDrivesSharesAndTheLongPathForm) {
  static const struct {
    const PathSyntax& syntax;
    const char* path;
    const char* root;
  } cases[] = {
      {PosixPathSyntax(), "/a/b", "/"},
      {PosixPathSyntax(), "//a", "/"},
      {PosixPathSyntax(), "a/b", ""},
      {PosixPathSyntax(), "", ""},
      {PosixPathSyntax(), "C:\\a", ""},
      {WindowsPathSyntax(), "C:\\a\\b", "C:\\"},
      {WindowsPathSyntax(), "c:/a", "c:/"},
      {WindowsPathSyntax(), "C:", "C:"},
      {WindowsPathSyntax(), "C:a", "C:"},  // drive C's current folder
      {WindowsPathSyntax(), "1:\\a", ""},  // only a letter names a drive
      {WindowsPathSyntax(), "\\a", "\\"},
      {WindowsPathSyntax(), "/a", "/"},
      {WindowsPathSyntax(), "a\\b", ""},
      {WindowsPathSyntax(), "", ""},
      {WindowsPathSyntax(), "\\\\server\\share\\a\\b", "\\\\server\\share\\"},
      {WindowsPathSyntax(), "//server/share/a", "//server/share/"},
      {WindowsPathSyntax(), "\\\\server\\share", "\\\\server\\share"},
      {WindowsPathSyntax(), "\\\\server", "\\\\server"},
      {WindowsPathSyntax(), "\\\\" SJIS_HYO "\\" SJIS_HYO "\\a",
       "\\\\" SJIS_HYO "\\" SJIS_HYO "\\"},
      {WindowsPathSyntax(), "\\\\?\\C:\\a", "\\\\?\\C:\\"},
      {WindowsPathSyntax(), "\\\\?\\UNC\\server\\share\\a", "\\\\?\\UNC\\server\\share\\"},
      {WindowsPathSyntax(), "\\\\?\\unc\\server\\share", "\\\\?\\unc\\server\\share"},
      {WindowsPathSyntax(), "\\\\?\\Volume{1}\\a", "\\\\?\\Volume{1}\\"},
      {WindowsPathSyntax(), "\\\\.\\pipe\\a", "\\\\.\\pipe\\"},
      {WindowsUtf8PathSyntax(), "\\\\" UTF8_A "\\s\\a", "\\\\" UTF8_A "\\s\\"},
  };
  // Comparing the prefix rather than the number puts the root's own bytes into a failure message.
  for (const auto& c : cases) {
    const std::string_view path = c.path;
    EXPECT_EQ(path.substr(0, c.syntax.RootLength(path)), c.root) << path;
  }
}

// SplitEntryPath fills folder and name even when it returns false, so both are checked on every
// row. A folder that is the root keeps its separator, as in "C:\\" and "\\\\server\\share\\". A
// path with no separator gets ".". False comes back for an empty name, ".", "..", a NUL byte, a
// name with a colon on Windows, and a path that is only a root.
TEST(PathSyntax, SplitEntryPathKeepsRootsWhole) {
  static const struct {
    const PathSyntax& syntax;
    // A string_view keeps the embedded NUL of the "b\0c" row in the path's length; a const char*
    // would end the path at it.
    std::string_view path;
    bool ok;
    const char* folder;
    const char* name;
  } cases[] = {
      {PosixPathSyntax(), "/a/b.txt", true, "/a", "b.txt"},
      {PosixPathSyntax(), "/b", true, "/", "b"},
      {PosixPathSyntax(), "b", true, ".", "b"},
      {PosixPathSyntax(), "a\\b", true, ".", "a\\b"},
      {PosixPathSyntax(), "a:b", true, ".", "a:b"},
      {PosixPathSyntax(), "/a/", false, "/a", ""},
      {PosixPathSyntax(), "/a/..", false, "/a", ".."},
      {PosixPathSyntax(), "", false, ".", ""},
      {PosixPathSyntax(), "/a/b\0c"sv, false, "/a", "b\0c"sv.data()},
      {WindowsPathSyntax(), "C:\\a\\b.txt", true, "C:\\a", "b.txt"},
      {WindowsPathSyntax(), "C:/a/b", true, "C:/a", "b"},
      {WindowsPathSyntax(), "C:\\a/b", true, "C:\\a", "b"},
      {WindowsPathSyntax(), "C:\\b", true, "C:\\", "b"},  // the root, never "C:"
      {WindowsPathSyntax(), "C:b", true, "C:", "b"},
      {WindowsPathSyntax(), "\\b", true, "\\", "b"},
      {WindowsPathSyntax(), "\\\\server\\share\\b", true, "\\\\server\\share\\", "b"},
      {WindowsPathSyntax(), "\\\\server\\share\\d\\b", true, "\\\\server\\share\\d", "b"},
      {WindowsPathSyntax(), "\\\\?\\C:\\b", true, "\\\\?\\C:\\", "b"},
      {WindowsPathSyntax(), "\\\\?\\UNC\\server\\share\\b", true, "\\\\?\\UNC\\server\\share\\",
       "b"},
      {WindowsPathSyntax(), "C:\\" SJIS_HYO, true, "C:\\", SJIS_HYO},
      {WindowsPathSyntax(), "C:\\" SJIS_HYO "\\x", true, "C:\\" SJIS_HYO, "x"},
      {WindowsUtf8PathSyntax(), "C:\\" UTF8_A "\\b", true, "C:\\" UTF8_A, "b"},
      {WindowsPathSyntax(), "\\\\server\\share", false, "\\\\server\\share", ""},
      {WindowsPathSyntax(), "\\\\server\\share\\", false, "\\\\server\\share\\", ""},
      {WindowsPathSyntax(), "C:\\", false, "C:\\", ""},
      {WindowsPathSyntax(), "C:", false, "C:", ""},
      {WindowsPathSyntax(), "C:\\a\\", false, "C:\\a", ""},
      {WindowsPathSyntax(), "C:\\a\\.", false, "C:\\a", "."},
      {WindowsPathSyntax(), "C:\\a\\b:s", false, "C:\\a", "b:s"},  // a stream of b
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    std::string folder;
    std::string name;
    // The output strings start empty on each row, so the checks see only what this call wrote.
    EXPECT_EQ(SplitEntryPath(c.syntax, c.path, &folder, &name), c.ok);
    EXPECT_EQ(folder, c.folder);
    // For the NUL row the expected name is a const char* that reads only as "b", so the name is
    // compared only for paths without a NUL.
    if (c.path.find('\0') == std::string_view::npos) {
      EXPECT_EQ(name, c.name);
    }
  }
}

// Full drive and UNC paths become UTF-16 long paths. Forward slashes turn into backslashes,
// repeated separators collapse, and "." and ".." are resolved without climbing past the root, so
// "C:\\..\\..\\x" ends at "C:\\x". A bare share gains a trailing separator. A path already in
// "\\\\?\\" form is kept exactly, slashes and ".." included. "C:" alone has no long form, which
// the table marks with nullptr.
TEST(WindowsLongPath, FormsTheLongPathOfFullPaths) {
  static const struct {
    const char* path;
    const char* long_path;
  } cases[] = {
      {"C:\\dir\\file.txt", "\\\\?\\C:\\dir\\file.txt"},
      {"C:/dir/file.txt", "\\\\?\\C:\\dir\\file.txt"},
      {"c:\\dir\\\\file", "\\\\?\\c:\\dir\\file"},
      {"C:\\a\\.\\b\\..\\c", "\\\\?\\C:\\a\\c"},
      {"C:\\..\\..\\x", "\\\\?\\C:\\x"},  // never above the root
      {"C:\\", "\\\\?\\C:\\"},
      {"C:", nullptr},
      {"C:\\dir\\", "\\\\?\\C:\\dir\\"},
      {"C:\\dir\\..", "\\\\?\\C:\\"},
      // Trailing dots and blanks are part of the name: "a." is not "a".
      {"C:\\dir\\a.", "\\\\?\\C:\\dir\\a."},
      {"C:\\dir\\a .\\b ", "\\\\?\\C:\\dir\\a .\\b "},
      {"C:\\表\\ファイル.txt", "\\\\?\\C:\\表\\ファイル.txt"},
      {"\\\\server\\share\\dir\\f", "\\\\?\\UNC\\server\\share\\dir\\f"},
      {"//server/share/f", "\\\\?\\UNC\\server\\share\\f"},
      {"\\\\server\\share", "\\\\?\\UNC\\server\\share\\"},
      {"\\\\server\\share\\..\\x", "\\\\?\\UNC\\server\\share\\x"},
      {"\\\\?\\C:\\kept/as\\..\\given", "\\\\?\\C:\\kept/as\\..\\given"},
      {"\\\\?\\UNC\\server\\share\\f", "\\\\?\\UNC\\server\\share\\f"},
      {"\\\\?\\unc\\server\\share", "\\\\?\\unc\\server\\share"},
      {"\\\\?\\C:\\", "\\\\?\\C:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const LongPath result = WindowsLongPathForm(c.path);
    // Rows marked nullptr only check the refusal here; the reason codes are covered by the next
    // test.
    if (c.long_path == nullptr) {
      EXPECT_FALSE(result.ok());
      continue;
    }
    // ASSERT ends this row before the comparison and prints the refusal's text.
    ASSERT_TRUE(result.ok()) << LongPathErrorText(result.error);
    // The expected text is converted to UTF-16 so the comparison runs unit by unit against the
    // formed path.
    EXPECT_TRUE(result.path == Utf8ToUtf16(c.long_path)) << c.long_path;
  }
}

// Each refusal must carry its reason, an empty path and a non-empty message. The encoding check
// comes before the full-path check: "dir\\\xFF" is relative, yet it reports kNotUtf8. Paths in the
// device namespace, GLOBALROOT paths, UNC forms with an empty or ".." server, and "//?/" written
// with forward slashes are all reported as kNotFullPath.
TEST(WindowsLongPath, RefusesWhatItCannotFormWithAReason) {
  static const struct {
    // A string_view keeps the embedded NUL of the last row inside the path.
    std::string_view path;
    LongPathError error;
  } cases[] = {
      {"", LongPathError::kNotFullPath},
      {"dir\\f", LongPathError::kNotFullPath},
      {"C:dir\\f", LongPathError::kNotFullPath},  // relative to drive C's current folder
      {"C:", LongPathError::kNotFullPath},
      {"\\dir\\f", LongPathError::kNotFullPath},  // relative to the current drive
      {"\\\\server", LongPathError::kNotFullPath},
      {"\\\\server\\", LongPathError::kNotFullPath},
      {"\\\\\\share\\f", LongPathError::kNotFullPath},
      {"\\\\..\\share\\f", LongPathError::kNotFullPath},
      {"\\\\.\\C:\\f", LongPathError::kNotFullPath},
      {"//?/C:/f", LongPathError::kNotFullPath},
      {"\\\\.\\pipe\\f", LongPathError::kNotFullPath},
      {"\\\\?\\", LongPathError::kNotFullPath},
      {"\\\\?\\C:", LongPathError::kNotFullPath},  // the volume, not its root folder
      {"\\\\?\\C:f", LongPathError::kNotFullPath},
      {"\\\\?\\GLOBALROOT\\Device\\f", LongPathError::kNotFullPath},
      {"\\\\?\\UNC\\server", LongPathError::kNotFullPath},
      {"\\\\?\\UNC\\server\\", LongPathError::kNotFullPath},
      {"\\\\?\\UNC\\\\share\\f", LongPathError::kNotFullPath},
      {"C:\\dir\\\xFF", LongPathError::kNotUtf8},
      {"C:\\dir\\\x95\x5C", LongPathError::kNotUtf8},  // Shift-JIS is not the program's text
      {"dir\\\xFF", LongPathError::kNotUtf8},
      {"C:\\dir\\a\0b"sv, LongPathError::kNulCharacter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path));
    const LongPath result = WindowsLongPathForm(c.path);
    EXPECT_EQ(result.error, c.error);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.path.empty());
    EXPECT_FALSE(LongPathErrorText(result.error).empty());
  }
  // kNone has no message text, and the kTooLong message names the limit.
  EXPECT_TRUE(LongPathErrorText(LongPathError::kNone).empty());
  EXPECT_NE(LongPathErrorText(LongPathError::kTooLong).find("32767"), std::string::npos);
}

// The limit counts UTF-16 units of the formed path, prefix included: not the
// UTF-8 bytes (three for "あ"), and a character above U+FFFF counts two.
TEST(WindowsLongPath, RefusesAFormedPathOf32767UnitsOrMore) {
  static const struct {
    const char* folder;       // the full path before the filler
    const char* long_folder;  // its long-path form
    const char* filler;       // one character, repeated into a name
    std::size_t filler_units;
  } cases[] = {
      {"C:\\", "\\\\?\\C:\\", "a", 1},
      {"C:\\", "\\\\?\\C:\\", "あ", 1},
      {"C:\\", "\\\\?\\C:\\", "\xF0\x9F\x98\x80", 2},  // U+1F600
      {"\\\\server\\share\\", "\\\\?\\UNC\\server\\share\\", "a", 1},
      {"\\\\server\\share\\", "\\\\?\\UNC\\server\\share\\", "\xF0\x9F\x98\x80", 2},
  };
  for (const auto& c : cases) {
    // The prefix is measured on the long form, not the given folder: "\\\\?\\C:\\" is 7 units and
    // "\\\\?\\UNC\\server\\share\\" is 21.
    const std::size_t prefix_units = Utf8ToUtf16(c.long_folder)->size();
    // The fewest fillers that reach the limit, and one fewer.
    const std::size_t at_limit =
        (kWindowsPathUnitLimit - prefix_units + c.filler_units - 1) / c.filler_units;
    // at_limit is the ceiling of the remaining units over the filler's width. With the "a" filler
    // after "C:\\" it is the limit minus 7. At_limit minus one then gives one unit under the
    // limit, which is accepted, and at_limit lands exactly on it, which is refused. With a
    // two-unit filler the lower count can fall two under the limit, so the branch below decides by
    // the computed units, not by the count.
    for (const std::size_t count : {at_limit - 1, at_limit}) {
      std::string path = c.folder;
      for (std::size_t i = 0; i < count; ++i) path += c.filler;
      const std::size_t units = prefix_units + count * c.filler_units;
      SCOPED_TRACE(std::string(c.folder) + " + " + std::to_string(count) + " × " + c.filler);
      const LongPath result = WindowsLongPathForm(path);
      if (units < kWindowsPathUnitLimit) {
        ASSERT_TRUE(result.ok()) << LongPathErrorText(result.error);
        // The formed path's size is in UTF-16 units, so each "あ" adds one although it is three
        // UTF-8 bytes.
        EXPECT_EQ(result.path.size(), units);
      } else {
        EXPECT_EQ(result.error, LongPathError::kTooLong);
        EXPECT_TRUE(result.path.empty());
      }
    }
  }
  // What counts is the formed path: separators that collapse do not.
  const std::string collapsing = "C:\\" + std::string(40000, '\\') + "f";
  const LongPath collapsed = WindowsLongPathForm(collapsing);
  ASSERT_TRUE(collapsed.ok());
  EXPECT_TRUE(collapsed.path == u"\\\\?\\C:\\f");
}

}  // namespace
}  // namespace zorvel
