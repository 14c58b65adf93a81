// Small text rules shared by the windows. All texts are UTF-8 byte strings.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorvel {

// The system's error text as the system error report shows it: cut to at most
// 255 bytes (never inside a character), then every trailing control byte,
// blank and "." removed.
std::string TrimSystemErrorText(std::string text);

// The general error report's text: `message`, with "." appended when it is not
// empty and its last character is above "." (any character outside 0x00-0x2E,
// so a multi-byte character always gets one).
std::string WithReportPeriod(std::string message);

// True when `a` and `b` are equal with ASCII letters taken without regard to
// case (the rule for section, key and list names).
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// `text` in UTF-16, or nothing when it is not valid UTF-8 (a stray or
// missing continuation byte, an overlong form, a surrogate, or a value above
// U+10FFFF). A character above U+FFFF takes two units.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

// "全 <count> ファイル", the line a search leaves in the content box.
std::string CountLine(std::size_t count);

}  // namespace zorvel
