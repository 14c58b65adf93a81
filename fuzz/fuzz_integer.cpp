// The text-to-integer conversion against a plain reference: decimal and
// hexadecimal texts give the value the reference computes with 64-bit
// arithmetic, every other text gives nothing, and StrToInt throws exactly
// then. Formatted integers read back to themselves.
//
// Input: the text itself; its first four bytes also make an integer to format.
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "core/errors.h"
#include "core/integer.h"

namespace {

using zorvel::ConvertError;
using zorvel::ParseInteger;
using zorvel::StrToInt;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `text` is [blanks][sign]digits or [blanks]prefix hex-digits; when it
// is, `*value` is its value, saturated far outside the 32-bit range.
bool Reference(std::string_view text, bool* hexadecimal, std::int64_t* value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string_view rest = text.substr(i);
  constexpr std::int64_t kFar = std::int64_t{1} << 40;

  std::size_t prefix = 0;
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    prefix = 1;
  } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
    prefix = 2;
  }
  if (prefix > 0) {
    rest.remove_prefix(prefix);
    if (rest.empty()) return false;
    std::int64_t v = 0;
    for (char c : rest) {
      const int d = HexValue(c);
      if (d < 0) return false;
      v = v * 16 + d;
      if (v > kFar) v = kFar;
    }
    *hexadecimal = true;
    *value = v;
    return true;
  }

  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return false;
  std::int64_t v = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > kFar) v = kFar;
  }
  *hexadecimal = false;
  *value = negative ? -v : v;
  return true;
}

// What ParseInteger should give for `text`.
std::optional<std::int32_t> Expected(std::string_view text) {
  bool hexadecimal = false;
  std::int64_t value = 0;
  if (!Reference(text, &hexadecimal, &value)) return std::nullopt;
  if (hexadecimal) {
    if (value > 0xFFFFFFFFLL) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

void CheckStrToInt(std::string_view text, std::optional<std::int32_t> parsed) {
  try {
    const std::int32_t value = StrToInt(text);
    FUZZ_CHECK(parsed.has_value());
    FUZZ_CHECK(value == *parsed);
  } catch (const ConvertError& error) {
    FUZZ_CHECK(!parsed.has_value());
    // what() is a C string: a NUL byte of the text ends it there.
    const std::string message = "'" + std::string(text) + "' は整数ではありません";
    FUZZ_CHECK(std::string_view(error.what()) == std::string_view(message.c_str()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::optional<std::int32_t> parsed = ParseInteger(text);
  FUZZ_CHECK(parsed == Expected(text));
  CheckStrToInt(text, parsed);

  // Any 32-bit value, written in decimal and in the hexadecimal forms, reads
  // back to itself.
  std::uint32_t bits = 0;
  if (size > 0) std::memcpy(&bits, data, size < sizeof bits ? size : sizeof bits);
  const auto number = static_cast<std::int32_t>(bits);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%" PRId32, number);
  FUZZ_CHECK(ParseInteger(buffer) == number);
  std::snprintf(buffer, sizeof buffer, "  %+" PRId32, number);
  FUZZ_CHECK(ParseInteger(buffer) == number);
  std::snprintf(buffer, sizeof buffer, "$%" PRIX32, bits);
  FUZZ_CHECK(ParseInteger(buffer) == number);
  std::snprintf(buffer, sizeof buffer, "0x%08" PRIx32, bits);
  FUZZ_CHECK(ParseInteger(buffer) == number);
  return 0;
}
