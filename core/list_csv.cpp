#include "core/list_csv.h"

#include <cstdio>

#include "core/path_length.h"
#include "core/platform.h"

namespace zorvel {

std::string CsvFileStart() {
  std::string start(kUtf8ByteOrderMark);
  start += "パス,文字数,バイト数,サイズ,更新日時\r\n";
  return start;
}

std::string CsvCell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string cell;
  cell.reserve(text.size() + 2);
  cell.push_back('"');
  for (const char c : text) {
    if (c == '"') cell.push_back('"');
    cell.push_back(c);
  }
  cell.push_back('"');
  return cell;
}

std::string CsvTimeText(std::int64_t seconds) {
  LocalTime t;
  if (!ToLocalTime(seconds, &t)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

void AppendCsvLine(std::string* out, std::string_view path, std::string_view path_text,
                   const std::optional<CsvFileFacts>& facts) {
  if (path_text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out->append(path_text);
  } else {
    out->append(CsvCell(path_text));
  }
  out->push_back(',');
  out->append(std::to_string(Utf16Length(path)));
  out->push_back(',');
  out->append(std::to_string(AnsiLength(path)));
  out->push_back(',');
  if (facts) {
    out->append(std::to_string(facts->size));
    out->push_back(',');
    out->append(CsvTimeText(facts->modified_seconds));
  } else {
    out->push_back(',');
  }
  out->append("\r\n");
}

}  // namespace zorvel
