// The message helpers every window uses, written once for every toolkit:
// the program's message box, the deletion question, the plain message
// dialog, the system and general error reports, and the guard that runs each
// event handler. Every box goes through the layer's Dialogs seam
// (ui/vcl/dialogs.h). Texts are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "ui/vcl/controls.h"
#include "ui/vcl/dialogs.h"

namespace zorvel::ui {

using vcl::BoxIcon;
using vcl::kIdAbort;
using vcl::kIdCancel;
using vcl::kIdNo;
using vcl::kIdOk;
using vcl::kIdYes;
using vcl::kIdYesToAll;

// The application title, caption of the plain message dialog and of the
// general error report.
inline constexpr char kApplicationTitle[] = "Zorve FD";
// The caption of the main window and of the program's message boxes.
inline constexpr char kProgramCaption[] = "Zorvel";

// Message-box flags of the program's three box forms.
inline constexpr unsigned kMbWarning = 0x30;      // OK, exclamation
inline constexpr unsigned kMbQuestion = 0x24;     // Yes and No, question mark
inline constexpr unsigned kMbInformation = 0x40;  // OK, information
inline constexpr unsigned kMbStop = 0x10;         // OK, stop (general error report)

// The program's message box: caption "Zorvel", the form of `flags`. Returns
// kIdOk, or for the question kIdYes, kIdNo or kIdCancel (dismissed).
//
// Once the program is to end (EndRequested(), ui/forms/yield.h), no box of
// this file is shown any more: its text goes to the standard error, and a
// question returns kIdCancel (the deletion question kIdAbort), also when it
// was open at the request.
int ProgramMessageBox(std::string_view text, unsigned flags);
inline int ProgramMessageBox(const char* text, unsigned flags) {
  return ProgramMessageBox(std::string_view(text), flags);
}

// The question of a deletion of several files: the program's question box
// with "すべてはい" and "中止" beside Yes and No. Returns kIdYes, kIdNo,
// kIdYesToAll or kIdAbort; Escape and the close box answer No.
int DeletionQuestion(std::string_view text);
inline int DeletionQuestion(const char* text) { return DeletionQuestion(std::string_view(text)); }

// The program's information box with `details` to scroll through and copy.
void ProgramInformationWithDetails(std::string_view text, std::string_view details);

// The plain message dialog: caption "Zorve FD", no icon, one OK.
void ShowPlainMessage(std::string_view text);
inline void ShowPlainMessage(const char* text) { ShowPlainMessage(std::string_view(text)); }

// The system error report: the system's text for `native` in the plain
// dialog.
void ShowSystemError(long native);

// The text of the system error report about `path` (the file system's bytes):
// the system's text for `native`, then the path on a line of its own, as the
// file list shows it.
std::string SystemErrorReport(long native, std::string_view path);
// The system error report about `path`, in the plain dialog.
void ShowSystemError(long native, std::string_view path);

// The general error report of an error no handler caught: its message with
// the report's full stop, caption "Zorve FD", stop icon, OK.
void ShowGeneralError(const std::string& message);

// Runs `handler` as an event handler: an error it raises ends it (unwinding
// returns a busy operation to idle first) and is shown by the general error
// report. Returns false when an error was reported.
template <typename Handler>
bool Guarded(Handler&& handler);

// The handler `handler` of `form` as a control's event, run guarded.
template <typename Form>
vcl::TNotifyEvent Handler(Form* form, void (Form::*handler)()) {
  return [form, handler] { Guarded([&] { (form->*handler)(); }); };
}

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

// Ends the program once no handler runs any more: at once from the message
// loop, or when the long operation in whose yield it was asked returns.
void RequestQuit();
// What ending the program does (tests record it instead); by default the
// toolkit's message loop ends.
void SetQuitAction(void (*action)());

}  // namespace zorvel::ui
