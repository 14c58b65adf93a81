// The form (a top-level window) and the application-wide calls of the
// toolkit: processing pending messages, ending the message loop, measuring a
// caption. See ui/vcl/controls.h for what the layer is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/vcl/controls.h"

namespace zorvel::vcl {

enum class TBorderStyle {
  // A fixed client size; a close box only (no minimize, no maximize).
  bsDialog,
  // Resizable down to its minimum client size; minimize and maximize boxes.
  bsSizeable,
};

// What a form's close handler leaves the close to do: caNone keeps the form
// open; caHide lets it close (the main window's close ends the program).
enum class TCloseAction { caNone, caHide };

// A top-level window, created hidden, in the windows' font.
//
// In every form Enter (either key) clicks the push button that has the
// focus, as Space does; elsewhere it clicks the form's default button
// (TButton::SetDefault) where it has one, else nothing. Escape clicks the
// form's cancel button (TButton::SetCancel) where it has one, else nothing.
class TForm : public TWinControl {
 public:
  // A form with an `owner` (another form) stays in front of it, and is
  // hidden and shown with it, as the system keeps owned windows.
  explicit TForm(TForm* owner = nullptr);
  ~TForm() override;

  // The title bar's text.
  std::string Caption() const;
  void SetCaption(std::string_view caption);

  // bsDialog (the default) or bsSizeable; set before the form is first shown.
  TBorderStyle BorderStyle() const;
  void SetBorderStyle(TBorderStyle style);

  // The client area's size: the outer size less the frame and the title bar.
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientSize(int width, int height);
  // The smallest client size the user can resize a bsSizeable form to.
  void SetMinClientSize(int width, int height);

  // Where the outer window's top-left corner goes, in screen pixels: there
  // when the whole window fits on the available area of the screen under
  // that point, otherwise moved as little as needed so that all of it does
  // (a window larger than that area keeps its top-left corner inside). Takes
  // effect at once, for the current client size.
  void SetDesignedPosition(int left, int top);

  // The order Tab moves the focus in, through the whole form, wrapping
  // around; controls without a tab stop are passed over. Controls not named
  // follow in the order they were created.
  void SetTabOrder(const std::vector<TWinControl*>& order);

  // Shows the form and returns when it closes (Close(), its close box). The
  // program's other windows take no input meanwhile; the messages of the
  // whole program keep being processed.
  void ShowModal();
  // Shows the form, not modal, and returns at once.
  void Show();
  // Asks the form to close, as its close box does: with OnClose set, runs it
  // and the form stays open; without, the form is hidden, ending ShowModal().
  void Close();

  // The user or the system asked to close the form (close box, Alt+F4, the
  // window manager). When set, the form does not close by itself: the
  // handler decides (the main window ends the program from it).
  TNotifyEvent OnClose;

  // Files and folders dragged from the file manager and dropped on the form
  // (on any of its controls): their paths as the platform layer names files
  // (core/), in the order the drag holds them. Unset: the form takes no drop.
  std::function<void(const std::vector<std::string>& paths)> OnDropFiles;
  // Asked while files are dragged over the form, and again at the drop:
  // whether it takes them now (the pointer shows so). Unset: it does
  // whenever OnDropFiles is set. A form under another modal window (a box,
  // a form shown by ShowModal()) takes none whatever this says.
  std::function<bool()> OnCanDropFiles;
  // Whether the form takes a drop now, by the two events above.
  bool TakesDroppedFiles() const;
  // What a drop of `paths` does, as the toolkit calls it: when the form
  // takes a drop now and `paths` is not empty, OnDropFiles; returns whether
  // it ran.
  bool DropFiles(const std::vector<std::string>& paths);
};

// Processes the messages waiting for the program's windows (input, paints,
// timers), then returns; never waits for new ones.
void ProcessMessages();

// Ends the program's message loop: the program ends once the handler that
// is running returns.
void Terminate();

// Ends every modal loop that runs: the message boxes, the folder dialog and
// the forms shown by ShowModal() are closed, topmost first, as their close
// box would close them; each call that showed one returns once the handler
// running now has returned to it. What such a box returns is no answer of
// the user's, and the window logic never reads it as one.
void EndModalLoops();

// What the program does when the system asks it to end (on Windows, the
// session ending): set by the window logic, run by the toolkit, which
// otherwise closes the form whose OnClose is set.
extern TNotifyEvent OnEndRequest;

// A name of the file system, as the platform layer gives it (core/), made
// text to show (UTF-8): on Linux its bytes decoded with the locale's
// encoding, on Windows the UTF-8 it already is.
std::string FileNameText(std::string_view name);
// Text typed or shown (UTF-8) as the file system's name: the reverse of
// FileNameText (Linux: the locale's encoding).
std::string FileNameOfText(std::string_view text);

// A file time (`seconds` since 1970-01-01 UTC) as the information panel
// shows it, in the user's time zone: the user's locale's short date, a
// space, and its time with seconds.
std::string FileTimeText(std::int64_t seconds);

// The width in pixels of `text` in the font the title bar uses, made bold;
// a form too narrow for it cuts its caption short.
int TitleBarTextWidth(std::string_view text);

}  // namespace zorvel::vcl
