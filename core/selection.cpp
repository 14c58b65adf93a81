#include "core/selection.h"

#include <algorithm>
#include <utility>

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

namespace {

// Folded bytes as a number, byte i in bits 8i..8i+7 (size <= 8).
std::uint64_t PackedUpper(std::string_view text) {
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    bytes |= std::uint64_t{Upper(static_cast<unsigned char>(text[i]))} << (8 * i);
  return bytes;
}

}  // namespace

ExtensionMatcher::ExtensionMatcher(const std::vector<std::string>& items, const PathSyntax& syntax)
    : syntax_(syntax) {
  for (unsigned c = 0; c < ends_component_.size(); ++c)
    ends_component_[c] = syntax_.EndsComponent(static_cast<unsigned char>(c));
  std::vector<std::pair<std::uint64_t, std::size_t>> short_items;
  for (const std::string& item : items) {
    longest_ = std::max(longest_, item.size());
    if (item.empty()) {
      empty_item_ = true;
    } else if (item.size() <= kShortItemBytes) {
      short_items.emplace_back(PackedUpper(item), item.size());
    } else {
      std::string folded(item);
      for (char& c : folded) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
      long_items_.push_back(std::move(folded));
    }
  }
  std::sort(long_items_.begin(), long_items_.end());
  long_items_.erase(std::unique(long_items_.begin(), long_items_.end()), long_items_.end());
  // At most a quarter of the slots taken: a look-up mostly reads one slot.
  std::size_t slots = 16;
  while (slots < 4 * short_items.size()) slots *= 2;
  short_items_.resize(slots);
  for (const auto& [bytes, size] : short_items) {
    std::size_t slot = SlotOf(bytes, size);
    while (short_items_[slot].size != kFree &&
           !(short_items_[slot].bytes == bytes && short_items_[slot].size == size))
      slot = (slot + 1) & (slots - 1);
    short_items_[slot] = {bytes, static_cast<std::uint8_t>(size)};
  }
}

std::size_t ExtensionMatcher::SlotOf(std::uint64_t bytes, std::size_t size) const {
  // Fibonacci hashing: the high bits of the product mix every byte.
  const std::uint64_t mixed = (bytes + size) * 0x9E3779B97F4A7C15u;
  return static_cast<std::size_t>(mixed >> 40) & (short_items_.size() - 1);
}

bool ExtensionMatcher::MatchesShort(std::string_view extension) const {
  const std::uint64_t bytes = PackedUpper(extension);
  for (std::size_t slot = SlotOf(bytes, extension.size());;
       slot = (slot + 1) & (short_items_.size() - 1)) {
    const ShortItem& item = short_items_[slot];
    if (item.size == kFree) return false;
    if (item.bytes == bytes && item.size == extension.size()) return true;
  }
}

bool ExtensionMatcher::Matches(std::string_view extension) const {
  if (extension.empty()) return empty_item_;
  if (extension.size() <= kShortItemBytes) return MatchesShort(extension);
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
  return std::binary_search(long_items_.begin(), long_items_.end(),
                            std::string_view(out, extension.size()),
                            [](std::string_view a, std::string_view b) { return a < b; });
}

bool ExtensionMatcher::MatchesEntry(std::string_view path) const {
  // A separator byte may be the second byte of a double-byte character, which
  // only a reading from the start can tell.
  if (syntax_.is_lead_byte != nullptr) return Matches(EntryExtension(path, syntax_));
  // Every byte is a character of its own, or part of a UTF-8 sequence, whose
  // bytes are never "." or a separator: reading back from the end, the first
  // "." or separator met decides, and an extension that starts further back
  // than the longest item's size matches no item.
  const std::size_t window = std::min(path.size(), longest_);
  for (std::size_t i = path.size(); i-- > path.size() - window;) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c == '.') return Matches(path.substr(i));
    if (ends_component_[c]) return empty_item_;  // no extension
  }
  // No "." or separator among those bytes: an extension, if the entry has
  // one, is longer than every item, so only the empty item can match.
  return empty_item_ && EntryExtension(path, syntax_).empty();
}

}  // namespace zorvel
