// The tests the selection rules apply to one entry: its extension, and
// whether the extension matches an item of an extension list.
#pragma once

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

// The items of an extension list folded once for a whole rule. Matches() is
// true exactly when ExtensionMatches() holds for the extension and at least
// one item, at the cost of one lookup instead of a comparison per item.
class ExtensionMatcher {
 public:
  explicit ExtensionMatcher(const std::vector<std::string>& items);
  bool Matches(std::string_view extension) const;

 private:
  std::vector<std::string> folded_;  // upper-cased, sorted, without repeats
  std::size_t longest_ = 0;
};

}  // namespace zorvel
