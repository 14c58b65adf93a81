// The message helpers every window uses, and the seam through which all of
// them (and the folder dialog) pass, so tests can answer them.
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <utility>

class QWidget;

namespace zorvel::ui {

// The application title, caption of the plain message dialog and of the
// general error report.
inline constexpr char16_t kApplicationTitle[] = u"Zorve FD";
// The caption of the main window and of the program's message boxes.
inline constexpr char16_t kProgramCaption[] = u"Zorvel";

// Message-box flags of the program's three box forms, and the answers.
inline constexpr unsigned kMbWarning = 0x30;      // OK, exclamation
inline constexpr unsigned kMbQuestion = 0x24;     // Yes and No, question mark
inline constexpr unsigned kMbInformation = 0x40;  // OK, information
inline constexpr unsigned kMbStop = 0x10;         // OK, stop (general error report)
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;  // a question dismissed without an answer
inline constexpr int kIdAbort = 3;   // "中止": stop the whole deletion
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdYesToAll = 10;  // "すべてはい": this file and every further one

enum class BoxIcon { kNone, kWarning, kQuestion, kInformation, kStop };

// One box as the program asks for it.
struct MessageRequest {
  QString caption;
  QString text;
  BoxIcon icon = BoxIcon::kNone;
  bool yes_no = false;  // Yes and No (Yes the default), else one OK
  // With yes_no: also "すべてはい" and "中止"; Escape and the close box answer No.
  bool yes_to_all = false;
  // Text the user can scroll through and copy, behind the box's details button.
  QString details;
};

// Everything modal the program shows goes through one Dialogs.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the box and returns kIdOk, kIdYes or kIdNo, or kIdCancel when a
  // question was dismissed (Escape, the close box) without an answer.
  virtual int ShowMessage(const MessageRequest& request) = 0;
  // The system's folder dialog, opened on `start` (none when empty): the
  // chosen folder, or nothing on cancel.
  virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                              const QString& start) = 0;
};

// The Dialogs in use: the real one unless a test installed its own.
Dialogs& CurrentDialogs();
// Installs `dialogs` (not owned); nullptr restores the real one.
void SetDialogs(Dialogs* dialogs);

// The program's message box: caption "Zorvel", the form of `flags`.
int ProgramMessageBox(const QString& text, unsigned flags);

// The question of a deletion of several files: the program's question box
// with "すべてはい" and "中止" beside Yes and No. Returns kIdYes, kIdNo,
// kIdYesToAll or kIdAbort; Escape and the close box answer No.
int DeletionQuestion(const QString& text);

// The program's information box with `details` to scroll through and copy.
void ProgramInformationWithDetails(const QString& text, const QString& details);

// The plain message dialog: caption "Zorve FD", no icon, one OK.
void ShowPlainMessage(const QString& text);

// The system's text for `error`, as the system error report shows it.
QString SystemErrorMessage(long native);

// The system error report: the system's text for `error` in the plain dialog.
void ShowSystemError(long native);

// The general error report of an error no handler caught: its message with
// the report's full stop, caption "Zorve FD", stop icon, OK. `message` is in
// the locale's byte encoding.
void ShowGeneralError(const std::string& message);

// Runs `handler` as an event handler: an error it raises ends it (unwinding
// returns a busy operation to idle first) and is shown by the general error
// report. Returns false when an error was reported.
template <typename Handler>
bool Guarded(Handler&& handler);

// Implementation details of Guarded: reports the exception in flight; counts
// the handlers running (nested ones run inside a long operation's yield).
void ReportCurrentException();
void EnterHandler();
void LeaveHandler();

template <typename Handler>
bool Guarded(Handler&& handler) {
  struct Scope {
    Scope() { EnterHandler(); }
    ~Scope() { LeaveHandler(); }
  } scope;
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

// Connects `signal` of `sender` to the handler `handler` of `form`, run as a
// guarded event handler.
template <typename Sender, typename Signal, typename Form>
void ConnectHandler(Sender* sender, Signal signal, Form* form, void (Form::*handler)()) {
  QObject::connect(sender, signal, form, [form, handler] { Guarded([&] { (form->*handler)(); }); });
}

// Ends the program once no handler runs any more: at once from the message
// loop, or when the long operation in whose yield it was asked returns.
void RequestQuit();
// What ending the program does (tests record it instead).
void SetQuitAction(void (*action)());

}  // namespace zorvel::ui
