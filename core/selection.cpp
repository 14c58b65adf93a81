#include "core/selection.h"

#include <algorithm>

namespace zorvel {

namespace {

inline unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

}  // namespace

std::string_view EntryExtension(std::string_view path, const PathSyntax& syntax) {
  if (syntax.is_lead_byte == nullptr) {
    // No double-byte characters: the first "." or separator from the end decides.
    for (std::size_t i = path.size(); i-- > 0;) {
      if (path[i] == '.') return path.substr(i);
      if (syntax.EndsComponent(static_cast<unsigned char>(path[i]))) break;
    }
    return {};
  }
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (syntax.is_lead_byte != nullptr && syntax.is_lead_byte(c)) {
      ++i;  // the second byte is part of this character
      continue;
    }
    if (c == '.') {
      dot = i;
    } else if (syntax.EndsComponent(c)) {
      dot = std::string_view::npos;
    }
  }
  return dot == std::string_view::npos ? std::string_view() : path.substr(dot);
}

bool ExtensionMatches(std::string_view extension, std::string_view item) {
  if (extension.size() != item.size()) return false;
  for (std::size_t i = 0; i < item.size(); ++i) {
    if (Upper(static_cast<unsigned char>(extension[i])) !=
        Upper(static_cast<unsigned char>(item[i])))
      return false;
  }
  return true;
}

ExtensionMatcher::ExtensionMatcher(const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    std::string folded(item);
    for (char& c : folded) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
    longest_ = std::max(longest_, folded.size());
    folded_.push_back(std::move(folded));
  }
  std::sort(folded_.begin(), folded_.end());
  folded_.erase(std::unique(folded_.begin(), folded_.end()), folded_.end());
}

bool ExtensionMatcher::Matches(std::string_view extension) const {
  // No item is longer: nothing can have the same number of bytes.
  if (extension.size() > longest_) return false;
  char buffer[64];
  std::string folded;
  char* out = buffer;
  if (extension.size() > sizeof buffer) {
    folded.resize(extension.size());
    out = folded.data();
  }
  for (std::size_t i = 0; i < extension.size(); ++i)
    out[i] = static_cast<char>(Upper(static_cast<unsigned char>(extension[i])));
  return std::binary_search(folded_.begin(), folded_.end(), std::string_view(out, extension.size()),
                            [](std::string_view a, std::string_view b) { return a < b; });
}

}  // namespace zorvel
