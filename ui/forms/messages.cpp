/*
 * Builds each of the program's boxes as a vcl::MessageRequest and passes it to Show, which checks
 * EndRequested() before and after the toolkit's dialog. A box asked for, or open, once the end is
 * requested goes to standard error instead, with an answer that never means Yes.
 * ReportCurrentException rethrows the exception in flight and routes it to ShowGeneralError.
 * EnterHandler and LeaveHandler count running handlers; RequestQuit runs quit_action at once when
 * none runs, else leaves a flag that the last LeaveHandler consumes.
 */
#include "ui/forms/messages.h"

#include <cstdio>
#include <new>

#include "core/platform.h"
#include "core/text.h"
#include "ui/forms/yield.h"
#include "ui/vcl/forms.h"

namespace zorvel::ui {

namespace {

// Only caption, text and icon are filled; yes_no, yes_to_all and details keep their defaults until
// the caller sets them.
vcl::MessageRequest Request(std::string_view caption, std::string_view text, BoxIcon icon) {
  vcl::MessageRequest request;
  request.caption = caption;
  request.text = text;
  request.icon = icon;
  return request;
}

// Shows `request` unless the program is to end. A box shown or asked for
// once the end was requested goes to the standard error instead (a terminal,
// the session's log), and a question counts as dismissed, never as Yes: the
// box may have been closed by EndModalLoops(), whatever it returned then.
int Show(const vcl::MessageRequest& request) {
  if (!EndRequested()) {
    const int answer = vcl::CurrentDialogs().ShowMessage(request);
    if (!EndRequested()) return answer;
  }
  std::string line = request.caption + ": " + request.text + "\n";
  if (!request.details.empty()) line += request.details + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  // yes_to_all is tested before yes_no, so the deletion question answers kIdAbort and stops the
  // whole deletion rather than skipping one file.
  if (request.yes_to_all) return kIdAbort;
  return request.yes_no ? kIdCancel : kIdOk;
}

// Number of Guarded scopes open at once; nested handlers run inside a long operation's yield raise
// it above 1.
int running_handlers = 0;
bool quit_requested = false;
void (*quit_action)() = [] { vcl::Terminate(); };

}  // namespace

int ProgramMessageBox(std::string_view text, unsigned flags) {
  vcl::MessageRequest request = Request(kProgramCaption, text, BoxIcon::kNone);
  // Flags must match one constant exactly; any other value, combined bits included, gives an
  // icon-less box with one OK, and only kMbQuestion asks Yes or No.
  switch (flags) {
    case kMbWarning:
      request.icon = BoxIcon::kWarning;
      break;
    case kMbQuestion:
      request.icon = BoxIcon::kQuestion;
      request.yes_no = true;
      break;
    case kMbInformation:
      request.icon = BoxIcon::kInformation;
      break;
    case kMbStop:
      request.icon = BoxIcon::kStop;
      break;
    default:
      break;
  }
  return Show(request);
}

int DeletionQuestion(std::string_view text) {
  vcl::MessageRequest request = Request(kProgramCaption, text, BoxIcon::kQuestion);
  request.yes_no = true;
  request.yes_to_all = true;
  return Show(request);
}

void ProgramInformationWithDetails(std::string_view text, std::string_view details) {
  vcl::MessageRequest request = Request(kProgramCaption, text, BoxIcon::kInformation);
  request.details = details;
  Show(request);
}

void ShowPlainMessage(std::string_view text) {
  Show(Request(kApplicationTitle, text, BoxIcon::kNone));
}

void ShowSystemError(long native) { ShowPlainMessage(SystemErrorText(native)); }

std::string SystemErrorReport(long native, std::string_view path) {
  return SystemErrorText(native) + "\n" + vcl::FileNameText(path);
}

void ShowSystemError(long native, std::string_view path) {
  ShowPlainMessage(SystemErrorReport(native, path));
}

void ShowGeneralError(const std::string& message) {
  Show(Request(kApplicationTitle, WithReportPeriod(message), BoxIcon::kStop));
}

void EnterHandler() { ++running_handlers; }

void LeaveHandler() {
  // The flag is cleared before the call, so a deferred request runs quit_action once. Example: an
  // outer handler yields, a nested one calls RequestQuit (count 2, flag set); the inner leave
  // drops to 1, the outer to 0 and quits.
  if (--running_handlers == 0 && quit_requested) {
    quit_requested = false;
    quit_action();
  }
}

void RequestQuit() {
  if (running_handlers == 0) {
    quit_action();
  } else {
    quit_requested = true;
  }
}

void SetQuitAction(void (*action)()) { quit_action = action; }

// Must run inside a catch block: the bare throw rethrows the exception being handled. bad_alloc is
// caught before std::exception because it derives from it.
void ReportCurrentException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    ShowGeneralError("メモリが不足しています");
  } catch (const std::exception& e) {
    ShowGeneralError(e.what());
  } catch (...) {
    ShowGeneralError("不明なエラーが発生しました");
  }
}

}  // namespace zorvel::ui
