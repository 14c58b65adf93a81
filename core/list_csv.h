// The list as a CSV file for spreadsheet programs: UTF-8 with a byte order
// mark (so they read Japanese names), lines ended by CR LF, one line per
// entry with its path, its length in characters (UTF-16 units) and in bytes
// (as the long-name rule counts), its size in bytes and its time of last
// change in the user's time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvel {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The byte order mark and the header line.
std::string CsvFileStart();

// What is known of one entry's file; nothing when it could not be looked up
// (gone since the search, say): its cells are then left empty.
struct CsvFileFacts {
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;  // since 1970-01-01 UTC
};

// Appends the line of the entry `path` (the file system's name) shown as
// `path_text` (UTF-8). The length cells count `path`.
void AppendCsvLine(std::string* out, std::string_view path, std::string_view path_text,
                   const std::optional<CsvFileFacts>& facts);

// `text` as one CSV cell: as it is, or in double quotes with each quote
// doubled when it holds a comma, a quote, a CR or a LF.
std::string CsvCell(std::string_view text);

// "YYYY-MM-DD HH:MM:SS" in the user's time zone, the form spreadsheet
// programs read as a date and time whatever their language; empty when the
// system cannot convert it, and for a year before 1.
std::string CsvTimeText(std::int64_t seconds);

}  // namespace zorvel
