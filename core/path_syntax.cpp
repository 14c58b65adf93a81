#include "core/path_syntax.h"

namespace zorvel {

namespace {

bool IsShiftJisLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

std::size_t PathSyntax::LastSeparator(std::string_view path) const {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (is_lead_byte != nullptr && is_lead_byte(c)) {
      ++i;  // The next byte belongs to this character, whatever its value.
      continue;
    }
    if (IsSeparator(c)) last = i;
  }
  return last;
}

bool PathSyntax::EndsWithPrimarySeparator(std::string_view path) const {
  return !path.empty() && path.back() == primary_separator() &&
         LastSeparator(path) == path.size() - 1;
}

std::string PathSyntax::WithTrailingSeparator(std::string_view path) const {
  std::string result(path);
  if (!EndsWithPrimarySeparator(path)) result.push_back(primary_separator());
  return result;
}

bool SplitEntryPath(const PathSyntax& syntax, std::string_view path, std::string* folder,
                    std::string* name) {
  const std::size_t separator = syntax.LastSeparator(path);
  if (separator == std::string_view::npos) {
    folder->assign(1, '.');
    name->assign(path.data(), path.size());
  } else {
    folder->assign(path.data(), separator == 0 ? 1 : separator);
    name->assign(path.data() + separator + 1, path.size() - separator - 1);
  }
  return path.find('\0') == std::string_view::npos && !name->empty() && *name != "." &&
         *name != "..";
}

const PathSyntax& PosixPathSyntax() {
  static const PathSyntax syntax{"/", nullptr};
  return syntax;
}

const PathSyntax& WindowsPathSyntax() {
  static const PathSyntax syntax{"\\:", &IsShiftJisLeadByte};
  return syntax;
}

}  // namespace zorvel
