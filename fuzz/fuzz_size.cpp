// The size text: empty up to 1000 bytes, otherwise a plain decimal number of
// KB, MB or GB that reads back to the size within rounding.
//
// Input: the size in the first eight bytes (little-endian, missing bytes 0);
// the ninth byte chooses the decimal separator, "." when even, "," when odd.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "check.h"
#include "core/file_info.h"

namespace {

using zorvel::FormatFileSize;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < 8 && i < size; ++i) bytes |= std::uint64_t{data[i]} << (8 * i);
  const std::string_view decimal = (size > 8 && (data[8] & 1)) ? "," : ".";

  const std::string text = FormatFileSize(bytes, decimal);
  FUZZ_CHECK(text.empty() == (bytes <= 1000));
  if (text.empty()) return 0;

  // "<number> <unit>"
  const std::size_t space = text.find(' ');
  FUZZ_CHECK(space != std::string::npos && space > 0);
  const std::string unit_text = text.substr(space + 1);
  double unit = 0;
  if (unit_text == "KB") {
    unit = 1e3;
  } else if (unit_text == "MB") {
    unit = 1e6;
  } else if (unit_text == "GB") {
    unit = 1e9;
  }
  FUZZ_CHECK(unit != 0);

  // Digits with at most one separator between them, no exponent, no trailing
  // zeros after the separator.
  std::string number = text.substr(0, space);
  FUZZ_CHECK(number.find('e') == std::string::npos && number.find('E') == std::string::npos);
  const std::size_t separator = number.find(decimal);
  std::size_t digits = 0;
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (i == separator) continue;
    FUZZ_CHECK(IsDigit(number[i]));
    ++digits;
  }
  FUZZ_CHECK(digits <= 15);
  if (separator != std::string::npos) {
    FUZZ_CHECK(number.find(decimal, separator + 1) == std::string::npos);
    FUZZ_CHECK(separator > 0 && separator + 1 < number.size());
    FUZZ_CHECK(number.back() != '0');
    number[separator] = '.';
  }
  FUZZ_CHECK(number.size() == 1 || number[0] != '0');

  // The number times the unit is the size, to rounding.
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  FUZZ_CHECK(error == std::errc() && end == number.data() + number.size());
  const long double shown = static_cast<long double>(value) * unit;
  const long double exact = static_cast<long double>(bytes);
  FUZZ_CHECK(std::fabs(shown - exact) <= 1e-12L * exact);

  // The unit is the largest that leaves more than 1.
  FUZZ_CHECK(value >= 1);
  if (unit < 1e9) FUZZ_CHECK(value <= 1000);
  return 0;
}
