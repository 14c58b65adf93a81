/*
 * Counts a path's length in the unit a destination uses. PathLength() picks UTF-16 units through
 * Utf16Length(), or ANSI bytes through the platform's AnsiLength(). The unit's name converts to
 * and from text. Utf16Length() walks the bytes: it takes ASCII one byte at a time and asks
 * SequenceLength() about every other byte, which accepts only well-formed sequences.
 */
#include "core/path_length.h"

#include "core/platform.h"
#include "core/text.h"

namespace zorvel {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t SequenceLength(std::string_view text) {
  // Callers pass non-empty text. The lead byte picks the sequence length, the bits it adds to the
  // value and the lowest code point that length may encode.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  char32_t value;
  char32_t lowest;
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are not leads, since they could only start overlong two-byte forms. Leads from
  // 0xF5 up would go past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (!IsContinuation(c)) return 0;
    value = (value << 6) | (c & 0x3F);
  }
  // Rejects overlong forms, values above U+10FFFF and surrogates. E0 80 80 decodes to 0, which is
  // below 0x800, so it gives 0. C3 A9 decodes to 0xE9, so it gives 2.
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++units;
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(text.substr(i));
    // A byte that starts no valid sequence counts one unit and moves on one byte, so a cut-off E3
    // 81 counts 2.
    if (length == 0) {
      ++units;
      ++i;
    } else {
      // Only four-byte sequences encode code points above U+FFFF, which take a surrogate pair: "a"
      // followed by F0 9F 98 80 counts 3.
      units += length == 4 ? 2 : 1;
      i += length;
    }
  }
  return units;
}

std::size_t PathLength(std::string_view path, LengthUnit unit) {
  return unit == LengthUnit::kChars ? Utf16Length(path) : AnsiLength(path);
}

std::size_t PathLength(std::string_view folder, std::string_view name, LengthUnit unit) {
  // The folder part ends with a separator, an ASCII byte, so neither part
  // splits a character: the lengths add up.
  return unit == LengthUnit::kChars ? Utf16Length(folder) + Utf16Length(name)
                                    : AnsiLength(folder, name);
}

std::string_view LengthUnitName(LengthUnit unit) {
  return unit == LengthUnit::kChars ? "chars" : "bytes";
}

std::optional<LengthUnit> ParseLengthUnit(std::string_view name) {
  if (EqualsIgnoringAsciiCase(name, "bytes")) return LengthUnit::kBytes;
  if (EqualsIgnoringAsciiCase(name, "chars")) return LengthUnit::kChars;
  return std::nullopt;
}

}  // namespace zorvel
