// The separator rules of one platform's paths, written once so that every
// helper that looks for a separator agrees. Paths are byte strings.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvel {

struct PathSyntax {
  // Bytes that end a path component ("/" here; "\" and ":" on Windows).
  std::string_view separators;
  // True for a byte that starts a double-byte character of the code page, whose
  // second byte is never taken for a separator. Null for single-byte encodings.
  bool (*is_lead_byte)(unsigned char) = nullptr;

  // The separator appended to a folder path ("/" or "\").
  char primary_separator() const { return separators.front(); }

  bool IsSeparator(unsigned char c) const {
    return separators.find(static_cast<char>(c)) != std::string_view::npos;
  }

  // Index of the last separator of `path` that is not the second byte of a
  // double-byte character, or npos.
  std::size_t LastSeparator(std::string_view path) const;

  // True when `path` ends in the primary separator as a character of its own
  // (not the second byte of a double-byte character). A drive colon does not
  // count: "C:" names the drive's current folder, "C:\" its root.
  bool EndsWithPrimarySeparator(std::string_view path) const;

  // `path` with the primary separator appended unless it already ends in it.
  std::string WithTrailingSeparator(std::string_view path) const;
};

// Splits the full path of a listed file into its folder ("." for a bare name,
// "/" for a file of the root) and its name. False when the path names no file
// a call can act on: empty, holding a NUL byte, ending in a separator, or
// naming "." or "..".
bool SplitEntryPath(const PathSyntax& syntax, std::string_view path, std::string* folder,
                    std::string* name);

// "/" only, UTF-8 or any single-byte names: the platform this runs on.
const PathSyntax& PosixPathSyntax();
// "\" and ":", Shift-JIS lead bytes: kept for a Windows layer and tested here.
const PathSyntax& WindowsPathSyntax();
// The syntax of the platform the program runs on.
inline const PathSyntax& NativePathSyntax() { return PosixPathSyntax(); }

}  // namespace zorvel
