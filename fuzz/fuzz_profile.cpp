// The settings file's content operations: a write is read back, leaves every
// other key alone and is idempotent; a read of any content is safe.
//
// Input: a mode byte (the last byte), then section, key, value, section2 and
// key2 as backslash-terminated strings ("\\" stands for one backslash), then
// the content.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "core/profile.h"

namespace {

using zorvel::ProfileFile;
using zorvel::ReadProfileValue;
using zorvel::WriteProfileValue;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char SwapCase(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

std::string SwapCase(std::string text) {
  for (char& c : text) c = SwapCase(c);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// `raw` made a name a section or key line can hold: without "[", "]", "=",
// CR or LF, not empty, no blank at either end, not starting with ";".
std::string ValidName(std::string_view raw) {
  std::string name;
  for (char c : raw) {
    if (c != '[' && c != ']' && c != '=' && c != '\r' && c != '\n') name += c;
  }
  for (;;) {
    const std::size_t before = name.size();
    while (!name.empty() && IsBlank(name.front())) name.erase(0, 1);
    while (!name.empty() && IsBlank(name.back())) name.pop_back();
    while (!name.empty() && name.front() == ';') name.erase(0, 1);
    if (name.size() == before) break;
  }
  if (name.empty()) name = "K";
  return name;
}

// What a read gives back of a written value.
std::string Expected(std::string_view value) {
  return std::string(value.substr(0, value.find_first_of("\r\n")));
}

void CheckRead(const std::string& content, std::string_view section, std::string_view key) {
  const auto value = ReadProfileValue(content, section, key);
  if (!value) return;
  FUZZ_CHECK(value->size() <= content.size());
  FUZZ_CHECK(value->find('\n') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto mode = input.ConsumeIntegral<std::uint8_t>();
  const std::string raw_section = input.ConsumeRandomLengthString(256);
  const std::string raw_key = input.ConsumeRandomLengthString(256);
  const std::string value = input.ConsumeRandomLengthString(4096);
  const std::string raw_section2 = input.ConsumeRandomLengthString(256);
  const std::string raw_key2 = input.ConsumeRandomLengthString(256);
  const std::string content = input.ConsumeRemainingBytesAsString();

  // Raw names straight from the input: any content, any names, no crash.
  CheckRead(content, raw_section, raw_key);
  CheckRead(content, raw_section2, raw_key2);

  const std::string section = ValidName(raw_section);
  const std::string key = ValidName(raw_key);
  // The mode can make the second pair the first one in another case, so the
  // same-section and same-key paths are reached often.
  const std::string section2 = (mode & 1) ? SwapCase(section) : ValidName(raw_section2);
  const std::string key2 = (mode & 2) ? SwapCase(key) : ValidName(raw_key2);

  const auto other_before = ReadProfileValue(content, section2, key2);
  const std::string written = WriteProfileValue(content, section, key, value);

  // The value reads back whole, cut only at its first line break.
  const auto read_back = ReadProfileValue(written, section, key);
  FUZZ_CHECK(read_back.has_value());
  FUZZ_CHECK(*read_back == Expected(value));

  // Names match without regard to ASCII case.
  const auto read_swapped = ReadProfileValue(written, SwapCase(section), SwapCase(key));
  FUZZ_CHECK(read_swapped == read_back);

  // Another key keeps its value (or its absence).
  if (!(SameName(section, section2) && SameName(key, key2))) {
    FUZZ_CHECK(ReadProfileValue(written, section2, key2) == other_before);
  }

  // Writing the same value again changes nothing.
  FUZZ_CHECK(WriteProfileValue(written, section, key, value) == written);
  // Nor does writing back what is read.
  FUZZ_CHECK(WriteProfileValue(written, section, key, *read_back) == written);

  // The content before the write is still there: a write only replaces or
  // adds lines, and what it adds follows a line end.
  if (!ReadProfileValue(content, section, key)) FUZZ_CHECK(written.size() > content.size());
  return 0;
}
