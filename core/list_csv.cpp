#include "core/list_csv.h"

#include "core/path_length.h"
#include "core/platform.h"

namespace zorvel {

std::string CsvFileStart() {
  std::string start(kUtf8ByteOrderMark);
  start += "パス,文字数,バイト数,サイズ,更新日時\r\n";
  return start;
}

namespace {

// Whether `text` must be quoted to stand as one cell. A plain loop: a
// search for any of four characters costs a call per character.
bool NeedsQuotes(std::string_view text) {
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// Appends `value` in decimal, at least `width` digits.
void AppendDigits(std::string* out, int value, int width) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 || n < width);
  while (n > 0) out->push_back(digits[--n]);
}

}  // namespace

std::string CsvCell(std::string_view text) {
  if (!NeedsQuotes(text)) return std::string(text);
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
  std::string text;
  text.reserve(19);
  // A year before 1 would start the cell with "-", which a spreadsheet
  // program takes for the start of a formula.
  if (t.year < 1) return {};
  AppendDigits(&text, t.year, 4);
  text.push_back('-');
  AppendDigits(&text, t.month, 2);
  text.push_back('-');
  AppendDigits(&text, t.day, 2);
  text.push_back(' ');
  AppendDigits(&text, t.hour, 2);
  text.push_back(':');
  AppendDigits(&text, t.minute, 2);
  text.push_back(':');
  AppendDigits(&text, t.second, 2);
  return text;
}

void AppendCsvLine(std::string* out, std::string_view path, std::string_view path_text,
                   const std::optional<CsvFileFacts>& facts) {
  if (!NeedsQuotes(path_text)) {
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
