// The separator rules of one platform's paths, written once so that every
// helper that looks for a separator agrees. Paths are byte strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvel {

struct PathSyntax {
  // Bytes that separate path components, the one this syntax writes first:
  // "/" here; "\" and "/" on Windows.
  std::string_view separators;
  // The byte after a drive letter ("C:"), which also ends a component
  // wherever it stands (a Windows file name never holds it); 0 where there
  // are no drives.
  char drive_delimiter = 0;
  // True for a byte that starts a double-byte character of the code page, whose
  // second byte is never taken for a separator. Null for UTF-8 and single-byte
  // encodings, whose bytes above 0x7F never equal a separator.
  bool (*is_lead_byte)(unsigned char) = nullptr;

  // The separator appended to a folder path ("/" or "\").
  char primary_separator() const { return separators.front(); }

  bool IsSeparator(unsigned char c) const {
    return separators.find(static_cast<char>(c)) != std::string_view::npos;
  }
  // A separator, or the drive delimiter.
  bool EndsComponent(unsigned char c) const {
    return IsSeparator(c) ||
           (drive_delimiter != 0 && c == static_cast<unsigned char>(drive_delimiter));
  }

  // Index of the last byte of `path` that ends a component (EndsComponent)
  // and is not the second byte of a double-byte character, or npos.
  std::size_t LastSeparator(std::string_view path) const;

  // True when `path` ends in a separator as a character of its own (not the
  // second byte of a double-byte character). A drive delimiter does not
  // count: "C:" names the drive's current folder, "C:\" its root.
  bool EndsWithSeparator(std::string_view path) const;

  // `path` with the primary separator appended unless it already ends in a
  // separator.
  std::string WithTrailingSeparator(std::string_view path) const;

  // The length of the root `path` starts with, the part no split of the path
  // may cut: "/" here; on Windows "C:\" (3), "C:" (2, the drive's current
  // folder), "\" (1, the current drive's root), "\\server\share\" (to the
  // separator after the share, or the whole path when it has none),
  // "\\?\C:\", "\\?\UNC\server\share\" and the like. 0 for a relative path.
  std::size_t RootLength(std::string_view path) const;
};

// Splits the full path of a listed file into its folder and its name. The
// folder is the path's root when the name follows it directly ("/", "C:\",
// "C:", "\\server\share\"), "." when there is no folder at all, otherwise the
// path up to the last separator. False when the path names no file a call can
// act on: empty, holding a NUL byte, ending in a separator or root, naming "."
// or "..", or (on Windows) a name holding the drive delimiter, which would
// name a stream of a file rather than the file.
bool SplitEntryPath(const PathSyntax& syntax, std::string_view path, std::string* folder,
                    std::string* name);

// "/" only, UTF-8 or any single-byte names: the platform this runs on.
const PathSyntax& PosixPathSyntax();
// "\" and "/", drives and UNC shares, text in code page 932 (Shift-JIS lead
// bytes): the form of paths in the Windows ANSI code page.
const PathSyntax& WindowsPathSyntax();
// The same rules for text in UTF-8, the program's own text on Windows.
const PathSyntax& WindowsUtf8PathSyntax();
// The syntax of the platform the program runs on.
inline const PathSyntax& NativePathSyntax() {
#ifdef _WIN32
  return WindowsUtf8PathSyntax();
#else
  return PosixPathSyntax();
#endif
}

// Windows refuses a path of this many UTF-16 units or more, even in the
// long-path form (its path lengths are 16-bit byte counts).
inline constexpr std::size_t kWindowsPathUnitLimit = 32767;

enum class LongPathError {
  kNone,
  kNotUtf8,       // the text is not valid UTF-8
  kNulCharacter,  // a NUL would cut the path short at the call
  kNotFullPath,   // relative, drive-relative ("C:x"), rooted without a drive ("\x"), or a device
  kTooLong,       // kWindowsPathUnitLimit UTF-16 units or more
};

// The path a Win32 call receives, or why there is none.
struct LongPath {
  std::u16string path;  // empty unless ok()
  LongPathError error = LongPathError::kNone;

  bool ok() const { return error == LongPathError::kNone; }
};

// The long-path form of the full Windows path `full_path` (UTF-8): "\\?\"
// before a drive path, "\\?\UNC\server\share\..." for a UNC path, so that
// the call reaches any depth. The form is taken literally by the system, so
// this does what the system would otherwise do: "/" becomes "\", runs of
// separators become one, "." components go and ".." removes the component
// before it (never the root). Names are otherwise kept exactly: the trailing
// dots and blanks the ordinary calls would drop stay, so a listed file "a."
// can never reach the file "a". A trailing separator is kept. A path already
// in the long-path form ("\\?\...") is taken as it is.
// Fails without a path for text that is not UTF-8, a NUL, a path that is not
// full (resolve it first), a device path ("\\.\"), and a result of
// kWindowsPathUnitLimit UTF-16 units or more.
LongPath WindowsLongPathForm(std::string_view full_path);

// The message for a refused path, for the user.
std::string LongPathErrorText(LongPathError error);

}  // namespace zorvel
