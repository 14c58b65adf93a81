#include "ui/forms/messages.h"

#include <new>

#include "core/platform.h"
#include "core/text.h"
#include "ui/vcl/forms.h"

namespace zorvel::ui {

namespace {

vcl::MessageRequest Request(std::string_view caption, std::string_view text, BoxIcon icon) {
  vcl::MessageRequest request;
  request.caption = caption;
  request.text = text;
  request.icon = icon;
  return request;
}

int running_handlers = 0;
bool quit_requested = false;
void (*quit_action)() = [] { vcl::Terminate(); };

}  // namespace

int ProgramMessageBox(std::string_view text, unsigned flags) {
  vcl::MessageRequest request = Request(kProgramCaption, text, BoxIcon::kNone);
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
  return vcl::CurrentDialogs().ShowMessage(request);
}

int DeletionQuestion(std::string_view text) {
  vcl::MessageRequest request = Request(kProgramCaption, text, BoxIcon::kQuestion);
  request.yes_no = true;
  request.yes_to_all = true;
  return vcl::CurrentDialogs().ShowMessage(request);
}

void ProgramInformationWithDetails(std::string_view text, std::string_view details) {
  vcl::MessageRequest request = Request(kProgramCaption, text, BoxIcon::kInformation);
  request.details = details;
  vcl::CurrentDialogs().ShowMessage(request);
}

void ShowPlainMessage(std::string_view text) {
  vcl::CurrentDialogs().ShowMessage(Request(kApplicationTitle, text, BoxIcon::kNone));
}

void ShowSystemError(long native) { ShowPlainMessage(SystemErrorText(native)); }

std::string SystemErrorReport(long native, std::string_view path) {
  return SystemErrorText(native) + "\n" + vcl::FileNameText(path);
}

void ShowSystemError(long native, std::string_view path) {
  ShowPlainMessage(SystemErrorReport(native, path));
}

void ShowGeneralError(const std::string& message) {
  vcl::CurrentDialogs().ShowMessage(
      Request(kApplicationTitle, WithReportPeriod(message), BoxIcon::kStop));
}

void EnterHandler() { ++running_handlers; }

void LeaveHandler() {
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
