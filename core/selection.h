// The tests the selection rules apply to one entry: its extension, and
// whether the extension matches an item of an extension list.
#pragma once

#include <string_view>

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

}  // namespace zorvel
