// A path's length in the two units a destination may count it in: bytes, as
// the long-name rule has always counted (the ANSI code page's bytes on
// Windows), or characters as Windows and the services built on it count
// them, UTF-16 units.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace zorvel {

enum class LengthUnit { kBytes, kChars };

// The number of UTF-16 units of the UTF-8 text `text` (a character above
// U+FFFF takes two). A byte that does not belong to a valid UTF-8 sequence
// counts as one unit, as it shows as one replacement character.
std::size_t Utf16Length(std::string_view text);

// `path`'s length in `unit`: AnsiLength() for bytes, Utf16Length() for chars.
std::size_t PathLength(std::string_view path, LengthUnit unit);
// The length of the path whose text is `folder` then `name` (an entry of the
// file list, kept in two parts), without joining them.
std::size_t PathLength(std::string_view folder, std::string_view name, LengthUnit unit);

// The unit's name in the settings file and on the command line: "bytes" or
// "chars". ParseLengthUnit() takes either, ignoring ASCII case, and gives
// nothing for any other text.
std::string_view LengthUnitName(LengthUnit unit);
std::optional<LengthUnit> ParseLengthUnit(std::string_view name);

}  // namespace zorvel
