/*
 * Small text helpers that keep no state and depend on no call order: cutting system error text to
 * a byte limit without splitting a UTF-8 character, adding a report period, ASCII case-blind
 * comparison, strict UTF-8 to UTF-16 conversion, and the file count line.
 */
#include "core/text.h"

namespace zorvel {

namespace {

constexpr std::size_t kSystemErrorTextLimit = 255;

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string TrimSystemErrorText(std::string text) {
  if (text.size() > kSystemErrorTextLimit) {
    // text[cut] is the first byte dropped; if it is a continuation byte, a character straddles the
    // cut. For example, a 3-byte character at bytes 254-256 moves the cut to 254.
    std::size_t cut = kSystemErrorTextLimit;
    // Back off to the start of the character the cut would split.
    while (cut > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[cut]))) --cut;
    text.resize(cut);
  }
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.back());
    // Bytes 0x80 and above stop the loop, so a trailing multi-byte character is never eaten.
    if (c > 0x20 && c != 0x7F && c != '.') break;
    text.pop_back();
  }
  return text;
}

std::string WithReportPeriod(std::string message) {
  // In UTF-8 the last byte of a multi-byte character is 0x80-0xBF, so testing
  // the last byte tests the last character.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message.push_back('.');
  return message;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    // Only a-z are folded; every other byte must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  std::u16string result;
  // The UTF-16 result never has more units than the input has bytes, since a 4-byte sequence gives
  // two units.
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    char32_t value;
    std::size_t length;
    char32_t lowest;  // the smallest value of this length: below it is overlong
    if (lead < 0x80) {
      result.push_back(lead);
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      value = lead & 0x1F;
      length = 2;
      lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      value = lead & 0x0F;
      length = 3;
      lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      value = lead & 0x07;
      length = 4;
      lowest = 0x10000;
    } else {
      return std::nullopt;
    }
    // A sequence cut short by the end of the text is rejected.
    if (text.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (!IsUtf8Continuation(c)) return std::nullopt;
      value = (value << 6) | (c & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return std::nullopt;
    }
    // For example, U+1F600 minus 0x10000 is 0xF600, giving the units D83D and DE00.
    if (value >= 0x10000) {
      value -= 0x10000;
      result.push_back(static_cast<char16_t>(0xD800 + (value >> 10)));
      result.push_back(static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    } else {
      result.push_back(static_cast<char16_t>(value));
    }
    i += length;
  }
  return result;
}

std::string CountLine(std::size_t count) { return "全 " + std::to_string(count) + " ファイル"; }

}  // namespace zorvel
