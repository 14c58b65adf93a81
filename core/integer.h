// The conversion of a text to a signed 32-bit integer used wherever the
// program reads a number from text (the long-name threshold, Booleans of the
// settings file).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorvel {

// Optional leading blanks, then either an optional sign and decimal digits,
// or a hexadecimal prefix ("$", "x", "X", "0x", "0X") and hexadecimal digits
// of either case, and nothing after them. A decimal value must lie in the
// signed 32-bit range; a hexadecimal one holds at most 32 bits, read as two's
// complement ("$FFFFFFFF" is -1). Nothing when the text is not such a number.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// ParseInteger, or ConvertError ("'<text>' は整数ではありません").
std::int32_t StrToInt(std::string_view text);

}  // namespace zorvel
