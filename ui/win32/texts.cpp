// File names and file times as the windows show them on Windows.
#include <cstdint>
#include <iterator>
#include <string>

#include "ui/win32/native.h"

namespace zorvel::vcl {

// The Win32 platform layer names files in UTF-8 already, the windows' own
// text: nothing to convert either way.
std::string FileNameText(std::string_view name) { return std::string(name); }
std::string FileNameOfText(std::string_view text) { return std::string(text); }

std::string FileTimeText(std::int64_t seconds) {
  // A FILETIME counts 100-nanosecond ticks since 1601-01-01 UTC.
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  constexpr std::int64_t kLastSecond = INT64_MAX / kTicksPerSecond - kSecondsFrom1601To1970;
  if (seconds < -kSecondsFrom1601To1970 || seconds > kLastSecond) return {};
  const auto ticks =
      static_cast<std::uint64_t>((seconds + kSecondsFrom1601To1970) * kTicksPerSecond);
  const FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal;
  SYSTEMTIME local;
  // A time the system cannot express (past the year 30827) has no text.
  if (!::FileTimeToSystemTime(&utc, &universal)) return {};
  if (!::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) local = universal;
  wchar_t date[128];
  wchar_t time[128];
  const int date_units =
      ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date,
                        static_cast<int>(std::size(date)), nullptr);
  // Without flags: the user's time format, the one with seconds.
  const int time_units = ::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &local, nullptr, time,
                                           static_cast<int>(std::size(time)));
  // The counts include the terminating zero.
  const std::string date_text =
      date_units > 0 ? win32::Utf8(date, static_cast<std::size_t>(date_units - 1)) : "";
  const std::string time_text =
      time_units > 0 ? win32::Utf8(time, static_cast<std::size_t>(time_units - 1)) : "";
  return date_text + " " + time_text;
}

}  // namespace zorvel::vcl
