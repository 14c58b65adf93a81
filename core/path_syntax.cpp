/*
 * Applies a PathSyntax's separator, drive and double-byte rules to byte paths: it finds separators
 * and roots, splits listed paths into folder and name, and builds the Windows long-path form.
 * Every scan that can meet Shift-JIS text steps over the byte after a lead byte, so a trail byte
 * equal to "\" is never taken for a separator. RootLength() is the shared base: SplitEntryPath()
 * never cuts inside the root, and WindowsLongPathForm() rebuilds the root itself and normalizes
 * only the components after it.
 */
#include "core/path_syntax.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/text.h"

namespace zorvel {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsShiftJisLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Index of the first separator of `path` at or after `from` (a character
// boundary), or the path's size.
std::size_t ComponentEnd(const PathSyntax& syntax, std::string_view path, std::size_t from) {
  for (std::size_t i = from; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (syntax.is_lead_byte != nullptr && syntax.is_lead_byte(c)) {
      ++i;  // The next byte belongs to this character, whatever its value.
      continue;
    }
    if (syntax.IsSeparator(c)) return i;
  }
  return path.size();
}

// The root of a UNC path whose server name starts at `server`: up to and
// with the separator after the share name, or the whole path.
std::size_t ShareRootEnd(const PathSyntax& syntax, std::string_view path, std::size_t server) {
  const std::size_t server_end = ComponentEnd(syntax, path, server);
  // With no separator after the server name, the root is the whole path, as for "\\srv".
  if (server_end == path.size()) return path.size();
  const std::size_t share_end = ComponentEnd(syntax, path, server_end + 1);
  // For "\\srv\sh\x" the share ends at 8 and the root is 9 bytes, "\\srv\sh\". For "\\srv\sh" the
  // root is the whole 8 bytes.
  return share_end == path.size() ? share_end : share_end + 1;
}

}  // namespace

std::size_t PathSyntax::LastSeparator(std::string_view path) const {
  std::size_t last = npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (is_lead_byte != nullptr && is_lead_byte(c)) {
      ++i;  // The next byte belongs to this character, whatever its value.
      continue;
    }
    // EndsComponent also counts the drive delimiter, so "C:x" gives 1. EndsWithSeparator and
    // SplitEntryPath look only at separators.
    if (EndsComponent(c)) last = i;
  }
  return last;
}

bool PathSyntax::EndsWithSeparator(std::string_view path) const {
  // Both tests are needed. The bytes 95 5C end in "\", but LastSeparator() skips that trail byte
  // under Shift-JIS, so the path does not end in a separator.
  return !path.empty() && IsSeparator(static_cast<unsigned char>(path.back())) &&
         LastSeparator(path) == path.size() - 1;
}

std::string PathSyntax::WithTrailingSeparator(std::string_view path) const {
  std::string result(path);
  if (!EndsWithSeparator(path)) result.push_back(primary_separator());
  return result;
}

std::size_t PathSyntax::RootLength(std::string_view path) const {
  const auto separator_at = [&](std::size_t i) {
    return i < path.size() && IsSeparator(static_cast<unsigned char>(path[i]));
  };
  // Without drives, only a leading separator is a root: "/a" gives 1, "a" gives 0.
  if (drive_delimiter == 0) return separator_at(0) ? 1 : 0;
  const auto drive_at = [&](std::size_t i) {
    return i + 1 < path.size() && IsAsciiLetter(path[i]) && path[i + 1] == drive_delimiter;
  };
  // "C:\x" gives 3 and "C:x" gives 2. drive_at checks only the letter and the delimiter.
  if (drive_at(0)) return separator_at(2) ? 3 : 2;
  if (!separator_at(0)) return 0;
  if (!separator_at(1)) return 1;
  // "\\?\" (long-path form) and "\\.\" (devices): a drive, a UNC share, or
  // the first component (a volume or device name).
  if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && separator_at(3)) {
    // "\\?\C:\x" gives 7, "\\?\C:" gives 6.
    if (drive_at(4)) return separator_at(6) ? 7 : 6;
    const std::size_t end = ComponentEnd(*this, path, 4);
    // A "UNC" component with more after it is a share path: "\\?\UNC\srv\sh\x" takes its root from
    // the server name at 8.
    if (end < path.size() && EqualsIgnoringAsciiCase(path.substr(4, end - 4), "UNC")) {
      return ShareRootEnd(*this, path, end + 1);
    }
    // Any other first component, as in "\\.\pipe\x", is a volume or device name and becomes the
    // root with its separator, 9 bytes.
    return end == path.size() ? end : end + 1;
  }
  return ShareRootEnd(*this, path, 2);
}

bool SplitEntryPath(const PathSyntax& syntax, std::string_view path, std::string* folder,
                    std::string* name) {
  // The scan starts after the root, so the root's separator stays in the folder: "/a" splits into
  // "/" and "a", and "/a/b" into "/a" and "b".
  const std::size_t root = syntax.RootLength(path);
  std::size_t last = npos;
  for (std::size_t i = root; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (syntax.is_lead_byte != nullptr && syntax.is_lead_byte(c)) {
      ++i;
      continue;
    }
    if (syntax.IsSeparator(c)) last = i;
  }
  if (last == npos) {
    if (root == 0) {
      // A name with no root and no separator, such as "x", gets the folder ".". "C:x" keeps "C:"
      // as its folder.
      folder->assign(1, '.');
    } else {
      folder->assign(path.data(), root);
    }
    name->assign(path.data() + root, path.size() - root);
  } else {
    folder->assign(path.data(), last);
    name->assign(path.data() + last + 1, path.size() - last - 1);
  }
  // A delimiter left in the name, as in "a:s", names a stream.
  const bool stream = syntax.drive_delimiter != 0 && name->find(syntax.drive_delimiter) != npos;
  // A path that ends in a separator or in its root leaves the name empty and fails. So does
  // "\\srv\sh", whose root is the whole path.
  return path.find('\0') == npos && !name->empty() && *name != "." && *name != ".." && !stream;
}

const PathSyntax& PosixPathSyntax() {
  static const PathSyntax syntax{"/", 0, nullptr};
  return syntax;
}

const PathSyntax& WindowsPathSyntax() {
  static const PathSyntax syntax{"\\/", ':', &IsShiftJisLeadByte};
  return syntax;
}

const PathSyntax& WindowsUtf8PathSyntax() {
  static const PathSyntax syntax{"\\/", ':', nullptr};
  return syntax;
}

LongPath WindowsLongPathForm(std::string_view full_path) {
  const auto failure = [](LongPathError error) { return LongPath{{}, error}; };
  // The conversion is used here only to test whether the text converts.
  if (!Utf8ToUtf16(full_path)) return failure(LongPathError::kNotUtf8);
  if (full_path.find('\0') != npos) return failure(LongPathError::kNulCharacter);

  const PathSyntax& syntax = WindowsUtf8PathSyntax();
  const auto separator_at = [&](std::size_t i) {
    return i < full_path.size() && syntax.IsSeparator(static_cast<unsigned char>(full_path[i]));
  };
  std::string formed;
  if (full_path.starts_with("\\\\?\\")) {
    // Taken as it is, but only a drive or a share: "\\?\C:" alone is the
    // volume itself, and other names under "\\?\" are devices.
    const std::string_view rest = full_path.substr(4);
    // Only "\" is accepted after the drive letter, since this form is passed on unchanged.
    const bool drive =
        rest.size() >= 3 && IsAsciiLetter(rest[0]) && rest[1] == ':' && rest[2] == '\\';
    bool share = false;
    if (EqualsIgnoringAsciiCase(rest.substr(0, 4), "UNC\\")) {
      const std::size_t server_end = rest.find('\\', 4);
      // Needs a non-empty server after "UNC\" and a non-empty share after it: "\\?\UNC\srv\sh"
      // passes, while "\\?\UNC\\sh" and "\\?\UNC\srv" fail.
      if (server_end != npos && server_end > 4) {
        const std::size_t share_end = std::min(rest.find('\\', server_end + 1), rest.size());
        share = share_end > server_end + 1;
      }
    }
    if (!drive && !share) return failure(LongPathError::kNotFullPath);
    formed = full_path;
  } else {
    const std::size_t root = syntax.RootLength(full_path);
    // A root of 3 that starts with a letter is "C:\" or "C:/". A three-byte UNC root such as "\\a"
    // starts with a separator and goes on to the next case. The root's separator is added back
    // after the components.
    if (root == 3 && IsAsciiLetter(full_path[0])) {
      formed = "\\\\?\\";
      formed += full_path.substr(0, 2);
    } else if (root >= 2 && separator_at(0) && separator_at(1)) {
      // "\\server\share": both names present and plain (a "\\.\" or "\\?\"
      // with other separators is a device path).
      const std::size_t server_end = full_path.find_first_of(syntax.separators, 2);
      // Plain searches are enough, because UTF-8 text holds no separator byte inside a character.
      // "\\srv" alone has no separator after the server and fails.
      if (server_end == npos) return failure(LongPathError::kNotFullPath);
      const std::size_t share_end =
          std::min(full_path.find_first_of(syntax.separators, server_end + 1), full_path.size());
      const std::string_view server = full_path.substr(2, server_end - 2);
      const std::string_view share = full_path.substr(server_end + 1, share_end - server_end - 1);
      for (const std::string_view part : {server, share}) {
        // "\\.\x" fails here, and so does "\\?/x", a long-form prefix written with "/".
        if (part.empty() || part == "." || part == ".." || part == "?") {
          return failure(LongPathError::kNotFullPath);
        }
      }
      formed = "\\\\?\\UNC\\";
      formed += server;
      formed += '\\';
      formed += share;
    } else {
      return failure(LongPathError::kNotFullPath);
    }

    std::vector<std::string_view> components;
    // Components start after the root, so ".." can never remove the drive, server or share:
    // "C:\a\..\..\b" becomes "\\?\C:\b".
    std::size_t start = root;
    while (start < full_path.size()) {
      const std::size_t end =
          std::min(full_path.find_first_of(syntax.separators, start), full_path.size());
      const std::string_view component = full_path.substr(start, end - start);
      if (component == "..") {
        if (!components.empty()) components.pop_back();
      } else if (!component.empty() && component != ".") {
        components.push_back(component);
      }
      start = end + 1;
    }
    formed += '\\';
    for (std::size_t i = 0; i < components.size(); ++i) {
      if (i > 0) formed += '\\';
      formed += components[i];
    }
    // A trailing separator is added only after a component. "C:\" gives "\\?\C:\" through the
    // separator added above.
    if (!components.empty() && separator_at(full_path.size() - 1)) formed += '\\';
  }

  // formed joins ASCII text and pieces of full_path cut at ASCII separators, which never fall
  // inside a UTF-8 sequence, so it converts just as full_path did.
  std::optional<std::u16string> converted = Utf8ToUtf16(formed);
  // The limit applies to the final long-path form, prefix included.
  if (converted->size() >= kWindowsPathUnitLimit) return failure(LongPathError::kTooLong);
  return LongPath{std::move(*converted), LongPathError::kNone};
}

std::string LongPathErrorText(LongPathError error) {
  switch (error) {
    case LongPathError::kNone:
      return "";
    case LongPathError::kNotUtf8:
      return "パスが UTF-8 の文字列ではありません";
    case LongPathError::kNulCharacter:
      return "パスに NUL 文字が含まれています";
    case LongPathError::kNotFullPath:
      return "パスがフルパスではありません";
    case LongPathError::kTooLong:
      return "パスが長すぎます (UTF-16 で " + std::to_string(kWindowsPathUnitLimit) + " 文字以上)";
  }
  return "";
}

}  // namespace zorvel
