#include "ui/vcl/dialogs.h"

#include <algorithm>

namespace zorvel::vcl {

namespace {

Dialogs* installed = nullptr;

// The length of the UTF-8 character starting at `text[at]`: 1 for a byte
// that starts none (an invalid or stray byte).
std::size_t CharacterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  if (length == 1 || at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

Dialogs& CurrentDialogs() { return installed != nullptr ? *installed : NativeDialogs(); }

void SetDialogs(Dialogs* dialogs) { installed = dialogs; }

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); at += CharacterLength(text, at)) ++count;
  return count;
}

std::string ElideMiddle(std::string_view text, std::size_t max_chars) {
  // Bounded work: only as many characters as may be kept are ever counted.
  std::size_t ends[2] = {0, text.size()};  // end of the head, start of the tail
  if (max_chars < 3) max_chars = 3;
  const std::size_t keep = max_chars - 1;  // the ellipsis takes one
  const std::size_t head_chars = std::max<std::size_t>(1, keep * 2 / 5);
  const std::size_t tail_chars = keep - head_chars;
  std::size_t counted = 0;
  std::size_t at = 0;
  for (; at < text.size() && counted <= max_chars; at += CharacterLength(text, at)) {
    if (counted == head_chars) ends[0] = at;
    ++counted;
  }
  if (at >= text.size() && counted <= max_chars) return std::string(text);
  // The tail: walk back over `tail_chars` characters from the end, at
  // character starts only (a continuation byte never starts one).
  std::size_t tail = text.size();
  for (std::size_t n = 0; n < tail_chars && tail > ends[0]; ++n) {
    std::size_t start = tail - 1;
    while (start > ends[0] && tail - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    if (CharacterLength(text, start) != tail - start) start = tail - 1;
    tail = start;
  }
  ends[1] = tail;
  std::string shown;
  shown.reserve(ends[0] + (text.size() - ends[1]) + sizeof kEllipsis);
  shown.append(text.substr(0, ends[0]));
  shown.append(kEllipsis);
  shown.append(text.substr(ends[1]));
  return shown;
}

std::vector<BoxButton> BoxButtons(const MessageRequest& request) {
  if (!request.yes_no) return {{"OK", kIdOk}};
  std::vector<BoxButton> buttons = {{"はい(&Y)", kIdYes}, {"いいえ(&N)", kIdNo}};
  if (request.yes_to_all) {
    buttons.push_back({"すべてはい(&A)", kIdYesToAll});
    buttons.push_back({"中止(&S)", kIdAbort});
  }
  return buttons;
}

std::string ClipboardText(const MessageRequest& request) {
  static constexpr char kRule[] = "---------------------------\n";
  std::string copied = kRule;
  copied += request.caption;
  copied += '\n';
  copied += kRule;
  copied += request.text;
  copied += '\n';
  copied += kRule;
  for (const BoxButton& button : BoxButtons(request)) {
    std::string_view caption = button.caption;
    // "はい(&Y)" is copied as "はい": the access key is the control's, not
    // the text's.
    if (const std::size_t mark = caption.find("(&"); mark != std::string_view::npos) {
      caption = caption.substr(0, mark);
    }
    copied += caption;
    copied += "   ";
  }
  copied += '\n';
  copied += kRule;
  if (!request.details.empty()) {
    copied += request.details;
    copied += '\n';
    copied += kRule;
  }
  return copied;
}

}  // namespace zorvel::vcl
