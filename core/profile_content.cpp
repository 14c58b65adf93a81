// The settings file's content: reading and writing one key, without the
// file, and the settings file's name. Pure functions, for every platform.
#include <optional>
#include <string>
#include <vector>

#include "core/path_syntax.h"
#include "core/profile.h"
#include "core/text.h"

namespace zorvel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One line of the file: where it starts, its text without the line end, and
// the offset just past its line end.
struct Line {
  std::size_t begin;
  std::string_view text;
  std::size_t end;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Where the first line starts: after a byte order mark.
std::size_t TextStart(std::string_view content) {
  return content.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  std::size_t pos = TextStart(content);
  while (pos < content.size()) {
    std::size_t newline = content.find('\n', pos);
    const std::size_t next = newline == std::string_view::npos ? content.size() : newline + 1;
    std::size_t stop = newline == std::string_view::npos ? content.size() : newline;
    if (stop > pos && content[stop - 1] == '\r') --stop;
    lines.push_back(Line{pos, content.substr(pos, stop - pos), next});
    pos = next;
  }
  return lines;
}

// The name of a "[Section]" line, or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// The key of a "key=value" line (not a comment), and where its value starts.
std::optional<std::string_view> KeyName(std::string_view line, std::size_t* value_start) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  *value_start = equals + 1;
  return Trim(line.substr(0, equals));
}

// Where a key stands in the file, or where it would go.
struct Location {
  bool section_found = false;
  bool key_found = false;
  std::size_t key_line = 0;      // the key's line, when found
  std::size_t insert_after = 0;  // the section's last non-blank line, when found
};

Location Find(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Location where;
  bool inside = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto name = SectionName(lines[i].text)) {
      if (inside) break;  // the end of the first matching section
      if (EqualsIgnoringAsciiCase(*name, section)) {
        inside = true;
        where.section_found = true;
        where.insert_after = i;
      }
      continue;
    }
    if (!inside) continue;
    if (!Trim(lines[i].text).empty()) where.insert_after = i;
    std::size_t value_start = 0;
    const auto name = KeyName(lines[i].text, &value_start);
    if (name && EqualsIgnoringAsciiCase(*name, key)) {
      where.key_found = true;
      where.key_line = i;
      return where;
    }
  }
  return where;
}
}  // namespace

namespace {

// The line end that ends the last line of `text`, which has none yet: a
// carriage return already there only needs its line feed (another line end
// after it would leave the return in the line's value).
std::string_view LineEndAfter(std::string_view text, std::string_view eol) {
  return !text.empty() && text.back() == '\r' ? std::string_view("\n") : eol;
}

}  // namespace
std::optional<std::string> ReadProfileValue(std::string_view content, std::string_view section,
                                            std::string_view key) {
  const std::vector<Line> lines = SplitLines(content);
  const Location where = Find(lines, section, key);
  if (!where.key_found) return std::nullopt;
  std::size_t value_start = 0;
  KeyName(lines[where.key_line].text, &value_start);
  return std::string(lines[where.key_line].text.substr(value_start));
}

std::string WriteProfileValue(std::string_view content, std::string_view section,
                              std::string_view key, std::string_view value) {
  // A line break in the value would end its line and start another.
  value = value.substr(0, value.find_first_of("\r\n"));
  const std::string_view eol = content.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  const std::vector<Line> lines = SplitLines(content);
  const Location where = Find(lines, section, key);
  std::string key_line(key);
  key_line += '=';
  key_line += value;
  std::string updated;
  if (where.key_found) {
    const Line& line = lines[where.key_line];
    updated.append(content.substr(0, line.begin));
    updated.append(key_line);
    updated.append(content.substr(line.begin + line.text.size()));
  } else if (where.section_found) {
    const Line& after = lines[where.insert_after];
    updated.append(content.substr(0, after.end));
    if (after.end == 0 || content[after.end - 1] != '\n')
      updated.append(LineEndAfter(updated, eol));
    updated.append(key_line);
    updated.append(eol);
    updated.append(content.substr(after.end));
  } else {
    updated.append(content);
    if (updated.size() > TextStart(updated) && updated.back() != '\n')
      updated.append(LineEndAfter(updated, eol));
    updated.append("[");
    updated.append(section);
    updated.append("]");
    updated.append(eol);
    updated.append(key_line);
    updated.append(eol);
  }
  return updated;
}

std::string SettingsFilePath(std::string_view executable) {
  const std::size_t separator = NativePathSyntax().LastSeparator(executable);
  const std::size_t name_start = separator == std::string_view::npos ? 0 : separator + 1;
  const std::size_t dot = executable.rfind('.');
  const std::size_t stem_end =
      (dot != std::string_view::npos && dot >= name_start) ? dot : executable.size();
  return std::string(executable.substr(0, stem_end)) + ".ini";
}

}  // namespace zorvel
