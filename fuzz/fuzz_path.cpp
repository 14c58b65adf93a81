// The separator rules on any bytes, for both path syntaxes: the extension, the
// last separator, the trailing separator, the split of an entry path and the
// Windows long-path form.
//
// Input: the path itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "core/path_syntax.h"
#include "core/selection.h"
#include "core/text.h"

namespace {

using zorvel::EntryExtension;
using zorvel::PathSyntax;
using zorvel::PosixPathSyntax;
using zorvel::SplitEntryPath;
using zorvel::WindowsPathSyntax;
using zorvel::WindowsUtf8PathSyntax;

constexpr std::size_t npos = std::string_view::npos;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// True when the last character of `path` is cut short: a lead byte with no
// second byte after it.
bool EndsInLoneLeadByte(const PathSyntax& syntax, std::string_view path) {
  if (syntax.is_lead_byte == nullptr) return false;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (syntax.is_lead_byte(static_cast<unsigned char>(path[i]))) {
      if (i + 1 == path.size()) return true;
      ++i;
    }
  }
  return false;
}

void CheckSyntax(const PathSyntax& syntax, std::string_view path) {
  const bool posix = syntax.drive_delimiter == 0;
  const std::size_t last = syntax.LastSeparator(path);
  const std::size_t name_start = last == npos ? 0 : last + 1;

  // The last separator is a separator byte; none follows it.
  if (last != npos) {
    FUZZ_CHECK(last < path.size());
    FUZZ_CHECK(syntax.EndsComponent(static_cast<unsigned char>(path[last])));
    FUZZ_CHECK(syntax.LastSeparator(path.substr(last + 1)) == npos);
    FUZZ_CHECK(syntax.LastSeparator(path.substr(0, last + 1)) == last);
  }
  if (posix) FUZZ_CHECK(last == path.rfind('/'));

  // The extension: a suffix, empty or from a "." after the last separator.
  const std::string_view extension = EntryExtension(path, syntax);
  FUZZ_CHECK(EndsWith(path, extension));
  if (!extension.empty()) {
    FUZZ_CHECK(extension[0] == '.');
    FUZZ_CHECK(path.size() - extension.size() >= name_start);
    FUZZ_CHECK(syntax.LastSeparator(extension) == npos);
    if (posix) FUZZ_CHECK(extension.find('/') == npos);
    // It starts at the last "." of the name.
    if (posix) FUZZ_CHECK(extension.find('.', 1) == npos);
  } else if (posix) {
    FUZZ_CHECK(path.find('.', name_start) == npos);
  }

  // The trailing separator.
  const std::string with = syntax.WithTrailingSeparator(path);
  const char primary = syntax.primary_separator();
  FUZZ_CHECK(!with.empty() && syntax.IsSeparator(static_cast<unsigned char>(with.back())));
  FUZZ_CHECK(with.size() == path.size() || with.back() == primary);
  FUZZ_CHECK(std::string_view(with).substr(0, path.size()) == path);
  FUZZ_CHECK(with.size() == path.size() || with.size() == path.size() + 1);
  if (!EndsInLoneLeadByte(syntax, path)) {
    FUZZ_CHECK(syntax.EndsWithSeparator(with));
    FUZZ_CHECK(syntax.WithTrailingSeparator(with) == with);
    FUZZ_CHECK((with.size() == path.size()) == syntax.EndsWithSeparator(path));
  }

  // The root: a prefix, "/" or nothing on POSIX.
  const std::size_t root = syntax.RootLength(path);
  FUZZ_CHECK(root <= path.size());
  if (posix) FUZZ_CHECK(root == (!path.empty() && path[0] == '/' ? 1u : 0u));

  // The split of an entry path: the root stays whole, the name follows the
  // last separator after it.
  std::string folder;
  std::string name;
  const bool split = SplitEntryPath(syntax, path, &folder, &name);
  FUZZ_CHECK(EndsWith(path, name));
  FUZZ_CHECK(path.size() - name.size() >= root);
  const std::string_view before_name = path.substr(0, path.size() - name.size());
  if (before_name.size() == root) {
    FUZZ_CHECK(folder == (root == 0 ? std::string(".") : std::string(path.substr(0, root))));
  } else {
    FUZZ_CHECK(folder.size() >= root);
    FUZZ_CHECK(folder.size() + 1 == before_name.size());
    FUZZ_CHECK(before_name.substr(0, folder.size()) == folder);
    FUZZ_CHECK(syntax.IsSeparator(static_cast<unsigned char>(before_name.back())));
  }
  const bool stream = syntax.drive_delimiter != 0 && name.find(syntax.drive_delimiter) != npos;
  const bool expected =
      path.find('\0') == npos && !name.empty() && name != "." && name != ".." && !stream;
  FUZZ_CHECK(split == expected);
  if (split) {
    FUZZ_CHECK(syntax.LastSeparator(name) == npos);
    if (posix) {
      FUZZ_CHECK(name.find('/') == npos);
      FUZZ_CHECK(name == path.substr(last == npos ? 0 : last + 1));
    }
  }
}

// The long-path form: taken only from valid UTF-8 without NUL, under the
// limit, and (unless given in that form) with no "/", no empty, "." or ".."
// component left for the system to take literally.
void CheckLongPath(std::string_view path) {
  const zorvel::LongPath formed = zorvel::WindowsLongPathForm(path);
  if (!formed.ok()) {
    FUZZ_CHECK(formed.path.empty());
    return;
  }
  FUZZ_CHECK(zorvel::Utf8ToUtf16(path).has_value());
  FUZZ_CHECK(path.find('\0') == npos);
  const std::u16string_view long_path = formed.path;
  FUZZ_CHECK(long_path.size() < zorvel::kWindowsPathUnitLimit);
  FUZZ_CHECK(long_path.starts_with(u"\\\\?\\"));
  FUZZ_CHECK(long_path.size() > 4);
  if (path.starts_with("\\\\?\\")) {
    FUZZ_CHECK(zorvel::Utf8ToUtf16(path) == formed.path);
    return;
  }
  const std::u16string_view rest = long_path.substr(4);
  FUZZ_CHECK(rest.find(u'/') == npos);
  FUZZ_CHECK(rest.find(u"\\\\") == npos);
  FUZZ_CHECK(rest.find(u"\\.\\") == npos);
  FUZZ_CHECK(rest.find(u"\\..\\") == npos);
  FUZZ_CHECK(!rest.ends_with(u"\\.") && !rest.ends_with(u"\\.."));
  // A drive's root folder, never the volume "\\?\C:" itself.
  FUZZ_CHECK(rest.starts_with(u"UNC\\") ||
             (rest.size() >= 3 && rest[1] == u':' && rest[2] == u'\\'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  CheckSyntax(PosixPathSyntax(), path);
  CheckSyntax(WindowsPathSyntax(), path);
  CheckSyntax(WindowsUtf8PathSyntax(), path);
  CheckLongPath(path);
  return 0;
}
