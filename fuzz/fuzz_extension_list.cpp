// Extension lists and their text form: splitting any text is safe and loses
// only what stands before the first "."; a list of proper items survives the
// round trip through its text; ExtensionMatches is ASCII-case-blind equality.
//
// Input: the text itself. The items of the round trip are the input cut at
// each "/", with every "." removed and one put in front.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "core/extension_list.h"
#include "core/selection.h"

namespace {

using zorvel::ExtensionMatches;
using zorvel::JoinExtensionList;
using zorvel::SplitExtensionList;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

std::string SwapCase(std::string_view text) {
  std::string swapped(text);
  for (char& c : swapped) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return swapped;
}

std::vector<std::string> ProperItems(std::string_view text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::string item = ".";
  for (char c : text) {
    if (c == '/') {
      items.push_back(item);
      item = ".";
    } else if (c != '.') {
      item += c;
    }
  }
  items.push_back(item);
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Splitting: every "." starts an item, bytes before the first are dropped.
  const std::vector<std::string> split = SplitExtensionList(text);
  const std::size_t first_dot = text.find('.');
  if (text.empty()) {
    FUZZ_CHECK(split.empty());
  } else if (first_dot == std::string_view::npos) {
    FUZZ_CHECK(split.size() == 1 && split[0].empty());
  } else {
    std::size_t dots = 0;
    for (char c : text) dots += c == '.';
    FUZZ_CHECK(split.size() == dots);
    for (const std::string& item : split) {
      FUZZ_CHECK(!item.empty() && item[0] == '.');
      FUZZ_CHECK(item.find('.', 1) == std::string::npos);
    }
  }
  const std::string joined = JoinExtensionList(split);
  FUZZ_CHECK(joined ==
             (first_dot == std::string_view::npos ? std::string_view() : text.substr(first_dot)));

  // The round trip of proper items.
  const std::vector<std::string> items = ProperItems(text);
  FUZZ_CHECK(SplitExtensionList(JoinExtensionList(items)) == items);

  // Matching: equal bytes with a-z taken as A-Z, nothing else.
  for (const std::string& item : split) {
    FUZZ_CHECK(ExtensionMatches(item, item));
    FUZZ_CHECK(ExtensionMatches(item, SwapCase(item)));
    FUZZ_CHECK(ExtensionMatches(SwapCase(item), item));
  }
  if (split.size() >= 2) {
    for (std::size_t i = 1; i < split.size(); ++i) {
      const bool expected = SameIgnoringAsciiCase(split[i - 1], split[i]);
      FUZZ_CHECK(ExtensionMatches(split[i - 1], split[i]) == expected);
      FUZZ_CHECK(ExtensionMatches(split[i], split[i - 1]) == expected);
    }
  }
  const std::string_view half = text.substr(0, size / 2);
  const std::string_view rest = text.substr(size / 2);
  FUZZ_CHECK(ExtensionMatches(half, rest) == SameIgnoringAsciiCase(half, rest));
  return 0;
}
