// The separator rules on any bytes, for both path syntaxes: the extension, the
// last separator, the trailing separator and the split of an entry path.
//
// Input: the path itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "core/path_syntax.h"
#include "core/selection.h"

namespace {

using zorvel::EntryExtension;
using zorvel::PathSyntax;
using zorvel::PosixPathSyntax;
using zorvel::SplitEntryPath;
using zorvel::WindowsPathSyntax;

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
  const bool posix = syntax.is_lead_byte == nullptr;
  const std::size_t last = syntax.LastSeparator(path);
  const std::size_t name_start = last == npos ? 0 : last + 1;

  // The last separator is a separator byte; none follows it.
  if (last != npos) {
    FUZZ_CHECK(last < path.size());
    FUZZ_CHECK(syntax.IsSeparator(static_cast<unsigned char>(path[last])));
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
  FUZZ_CHECK(!with.empty() && with.back() == primary);
  FUZZ_CHECK(std::string_view(with).substr(0, path.size()) == path);
  FUZZ_CHECK(with.size() == path.size() || with.size() == path.size() + 1);
  if (!EndsInLoneLeadByte(syntax, path)) {
    FUZZ_CHECK(syntax.EndsWithPrimarySeparator(with));
    FUZZ_CHECK(syntax.WithTrailingSeparator(with) == with);
    FUZZ_CHECK((with.size() == path.size()) == syntax.EndsWithPrimarySeparator(path));
  }

  // The split of an entry path.
  std::string folder;
  std::string name;
  const bool split = SplitEntryPath(syntax, path, &folder, &name);
  FUZZ_CHECK(name == path.substr(name_start));
  const bool expected =
      !path.empty() && path.find('\0') == npos && !name.empty() && name != "." && name != "..";
  FUZZ_CHECK(split == expected);
  if (last == npos) {
    FUZZ_CHECK(folder == ".");
  } else if (last == 0) {
    FUZZ_CHECK(folder == std::string(1, path[0]));
    FUZZ_CHECK(folder + name == path);
  } else {
    FUZZ_CHECK(folder + path[last] + name == path);
  }
  if (split) {
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(syntax.LastSeparator(name) == npos);
    if (posix) {
      FUZZ_CHECK(name.find('/') == npos);
      if (last != npos) {
        // "/name" splits into "/" and "name", "a/b/name" into "a/b" and "name".
        if (last == 0) {
          FUZZ_CHECK(folder == "/" && folder + name == path);
        } else {
          FUZZ_CHECK(!folder.empty() && folder + "/" + name == path);
        }
      } else {
        FUZZ_CHECK(name == path);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  CheckSyntax(PosixPathSyntax(), path);
  CheckSyntax(WindowsPathSyntax(), path);
  return 0;
}
