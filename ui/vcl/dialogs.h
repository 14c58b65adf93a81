// The message boxes and the folder dialog, and the seam through which every
// one of them passes: tests install a scripted Dialogs that records each box
// and answers as the test chose. The toolkit supplies the real one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvel::vcl {

class TForm;

// The answers a box returns.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;  // a question dismissed without an answer
inline constexpr int kIdAbort = 3;   // "中止": stop the whole deletion
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdYesToAll = 10;  // "すべてはい": this file and every further one

enum class BoxIcon { kNone, kWarning, kQuestion, kInformation, kStop };

// One box as the program asks for it. Texts are UTF-8.
struct MessageRequest {
  std::string caption;
  std::string text;
  BoxIcon icon = BoxIcon::kNone;
  // Yes and No, Yes the default; otherwise one OK.
  bool yes_no = false;
  // With yes_no: also "すべてはい" and "中止"; Escape and the close box answer
  // No. Without it, Escape and the close box dismiss the question (kIdCancel).
  bool yes_to_all = false;
  // Text the user can scroll through and copy, behind the box's details
  // button; none when empty.
  std::string details;
};

// Everything modal the program shows, other than its own forms.
//
// The real boxes are application-modal, carry the icon and buttons the
// request names (standard buttons in the user's language), show their text
// as plain text; a box without icon (the plain message dialog) is centred and
// wraps its text at half the screen's width.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the box and returns kIdOk for a box with one OK; for a question
  // kIdYes or kIdNo, kIdYesToAll or kIdAbort (with yes_to_all), or kIdCancel
  // when it was dismissed without an answer.
  virtual int ShowMessage(const MessageRequest& request) = 0;
  // The system's folder dialog for `owner` (none: no owner), titled `title`,
  // folders only, opened on `start` (no folder preselected when empty).
  // Returns the chosen folder as the system names it (UTF-8), or nothing
  // when the user cancelled.
  virtual std::optional<std::string> ChooseFolder(TForm* owner, std::string_view title,
                                                  std::string_view start) = 0;
  // The system's dialog for saving a text file, for `owner` (none: no
  // owner), titled `title`, proposing the name `name`; it asks before an
  // existing file is chosen to be replaced. Returns the chosen file's full
  // path as the system names it (UTF-8), or nothing when the user cancelled.
  virtual std::optional<std::string> ChooseFileToSave(TForm* owner, std::string_view title,
                                                      std::string_view name) = 0;
};

// The Dialogs in use: the toolkit's own unless a test installed another.
Dialogs& CurrentDialogs();
// Installs `dialogs` (not owned); nullptr restores the toolkit's own.
void SetDialogs(Dialogs* dialogs);

// The toolkit's real message boxes and folder dialog (defined by the
// toolkit).
Dialogs& NativeDialogs();

// What the real boxes share, whatever draws them.
//
// A box fits the screen's work area: a text too long for it shows its
// beginning and its end with kEllipsis between, and the whole text stays
// available (the box's scrollable details, and Ctrl+C). Never more than a
// bounded part of a text is laid out, so a box of a text of megabytes comes
// up as fast as any other.

// The mark that stands for the part of a text left out ("…").
inline constexpr char kEllipsis[] = "\u2026";

// `text` (UTF-8) when it has at most `max_chars` characters (code points);
// otherwise its first and last characters, as many as `max_chars` allows with
// kEllipsis between: a little more of the end than of the beginning, so the
// file name at the end of a path shows. Never cuts a character in two; an
// invalid byte counts as one character.
std::string ElideMiddle(std::string_view text, std::size_t max_chars);

// The number of characters of `text` as ElideMiddle counts them.
std::size_t CharacterCount(std::string_view text);

// A button of a box: its caption with its access key marked by "&", and the
// answer it gives.
struct BoxButton {
  const char* caption;
  int answer;
};

// The buttons of `request` in the order they stand, left to right: one OK;
// "はい" and "いいえ"; or, with yes_to_all, "はい", "いいえ", "すべてはい"
// and "中止", the answer for all never first. Each has an access key (the
// letter in brackets after the caption, as the system's own buttons have).
std::vector<BoxButton> BoxButtons(const MessageRequest& request);

// What Ctrl+C in a box puts on the clipboard: the caption, the whole text
// (never the shown, elided one), the buttons' captions without access keys and
// the details, in the lines of dashes the system's own boxes copy.
std::string ClipboardText(const MessageRequest& request);

}  // namespace zorvel::vcl
