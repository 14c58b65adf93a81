#include "core/extension_list.h"

namespace zorvel {

std::string JoinExtensionList(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item;
  return text;
}

std::vector<std::string> SplitExtensionList(std::string_view text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t start = std::string_view::npos;  // no "." seen yet
  for (std::size_t p = 0; p < text.size(); ++p) {
    if (text[p] != '.') continue;
    if (start != std::string_view::npos) items.emplace_back(text.substr(start, p - start));
    start = p;
  }
  // The tail from the last "." — or, with no "." at all, the empty item.
  items.emplace_back(start == std::string_view::npos ? std::string_view() : text.substr(start));
  return items;
}

}  // namespace zorvel
