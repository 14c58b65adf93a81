#include "core/text.h"

namespace zorvel {

namespace {

constexpr std::size_t kSystemErrorTextLimit = 255;

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string TrimSystemErrorText(std::string text) {
  if (text.size() > kSystemErrorTextLimit) {
    std::size_t cut = kSystemErrorTextLimit;
    // Back off to the start of the character the cut would split.
    while (cut > 0 && IsUtf8Continuation(static_cast<unsigned char>(text[cut]))) --cut;
    text.resize(cut);
  }
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.back());
    if (c > 0x20 && c != 0x7F && c != '.') break;
    text.pop_back();
  }
  return text;
}

std::string WithReportPeriod(std::string message) {
  // In UTF-8 the last byte of a multi-byte character is 0x80-0xBF, so testing
  // the last byte tests the last character.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message.push_back('.');
  return message;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

std::string CountLine(std::size_t count) { return "全 " + std::to_string(count) + " ファイル"; }

}  // namespace zorvel
