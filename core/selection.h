// The tests the selection rules apply to one entry: its extension, and
// whether the extension matches an item of an extension list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/path_syntax.h"

namespace zorvel {

// The part of `path` from its last "." to the end, the "." included, when no
// separator stands after that "."; otherwise empty. A byte that is the second
// byte of a double-byte character is never taken for a separator.
std::string_view EntryExtension(std::string_view path,
                                const PathSyntax& syntax = NativePathSyntax());

// True when `extension` and `item` have the same number of bytes and are
// equal byte by byte with ASCII a-z taken as A-Z, wherever they stand.
bool ExtensionMatches(std::string_view extension, std::string_view item);

// The items of an extension list folded once for a whole rule, for the paths
// of one syntax. Matches() is true exactly when ExtensionMatches() holds for
// the extension and at least one item, at the cost of one lookup instead of a
// comparison per item.
class ExtensionMatcher {
 public:
  explicit ExtensionMatcher(const std::vector<std::string>& items,
                            const PathSyntax& syntax = NativePathSyntax());
  bool Matches(std::string_view extension) const;
  // Matches(EntryExtension(path, syntax)), reading only the last bytes of
  // `path` where they decide: an extension longer than every item matches
  // none.
  bool MatchesEntry(std::string_view path) const;
  // Starts fetching the bytes of `path` MatchesEntry() reads, so that a rule
  // over many entries waits for several at once. Changes nothing.
  void Prefetch(std::string_view path) const {
    if (!path.empty()) __builtin_prefetch(path.data() + path.size() - 1);
  }

 private:
  // An item of at most 8 bytes, folded, as a number: byte i in bits 8i..8i+7.
  struct ShortItem {
    std::uint64_t bytes = 0;
    std::uint8_t size = kFree;  // kFree: a free slot of the table
  };
  static constexpr std::uint8_t kFree = 0xFF;
  static constexpr std::size_t kShortItemBytes = 8;

  bool MatchesShort(std::string_view extension) const;
  std::size_t SlotOf(std::uint64_t bytes, std::size_t size) const;

  PathSyntax syntax_;
  std::array<bool, 256> ends_component_{};  // syntax_.EndsComponent(), one read a byte
  std::vector<ShortItem> short_items_;      // open addressing; a power of two slots
  std::vector<std::string> long_items_;     // folded, sorted, without repeats
  std::size_t longest_ = 0;                 // bytes of the longest item
  bool empty_item_ = false;                 // "" is an item: entries without extension match
};

}  // namespace zorvel
