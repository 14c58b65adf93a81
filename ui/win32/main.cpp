// Zorvel's entry point on Windows: answer --help and --version, run a mode
// of the command line on the console it was started from; otherwise set up,
// create the three windows, run the message loop until the main window ends
// the program, and return 0.
#include "ui/win32/native.h"
// After windows.h (native.h):
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/console_run.h"
#include "core/platform.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/app.h"
#include "ui/forms/messages.h"

namespace {

using zorvel::vcl::win32::Utf8;
using zorvel::vcl::win32::Wide;

// The program's arguments in UTF-8, the program's own text.
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i], std::wcslen(wide[i])));
  ::LocalFree(wide);
  return arguments;
}

// Writes `text` to `out`: UTF-16 to a console, which shows it whatever its
// code page; to a file or a pipe in the console's code page, as cmd reads
// it (UTF-8 when the text has no form there). False when `out` is neither.
bool WriteTo(HANDLE out, const std::string& text) {
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  DWORD mode = 0;
  if (::GetConsoleMode(out, &mode)) {
    const std::wstring wide = Wide(text);
    return ::WriteConsoleW(out, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
           FALSE;
  }
  if (::GetFileType(out) == FILE_TYPE_UNKNOWN) return false;
  std::string encoded;
  const std::string& bytes =
      zorvel::EncodeInCodePage(text, zorvel::RedirectedOutputCodePage(), &encoded) ? encoded : text;
  return ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) !=
         FALSE;
}

// Answers on the standard output the program was given (redirected to a
// file or a pipe), on the console of the command prompt that started it, or
// else (started from the desktop) in a box.
void Answer(const std::string& text) {
  if (WriteTo(::GetStdHandle(STD_OUTPUT_HANDLE), text)) return;
  if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    const bool written = WriteTo(console, text);
    if (console != INVALID_HANDLE_VALUE) ::CloseHandle(console);
    ::FreeConsole();
    if (written) return;
  }
  ::MessageBoxW(nullptr, Wide(text).c_str(), Wide(zorvel::ui::kProgramCaption).c_str(),
                MB_OK | MB_ICONINFORMATION);
}

// The user's decimal symbol, "." when the locale names none.
std::string LocaleDecimalSymbol() {
  wchar_t symbol[8] = {};
  const int units = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol,
                                      static_cast<int>(std::size(symbol)));
  // The count includes the terminating zero.
  if (units <= 1) return ".";
  return Utf8(symbol, static_cast<std::size_t>(units - 1));
}

// The window that receives the console's requests to end, posted from the
// console's thread; a message-only window, so that the loops of open boxes
// deliver them too.
HWND end_request_window = nullptr;
constexpr UINT kEndRequestMessage = WM_APP + 1;

LRESULT CALLBACK EndRequestProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kEndRequestMessage) {
    zorvel::ui::RequestEnd();
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

void WatchEndRequests() {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = EndRequestProc;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"ZorvelEndRequest";
  ::RegisterClassW(&window_class);
  end_request_window = ::CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0,
                                         HWND_MESSAGE, nullptr, window_class.hInstance, nullptr);
  if (end_request_window == nullptr) return;
  zorvel::WatchConsoleRequests(
      [] { ::PostMessageW(end_request_window, kEndRequestMessage, 0, 0); });
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::vector<std::string> arguments = Arguments();
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const zorvel::CommandLine command_line =
      zorvel::ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
  switch (command_line.action) {
    case zorvel::CommandLineAction::kHelp:
      Answer(zorvel::UsageText(zorvel::UserLanguageIsJapanese()));
      return 0;
    case zorvel::CommandLineAction::kVersion:
      Answer(zorvel::VersionLine());
      return 0;
    case zorvel::CommandLineAction::kRun:
      break;
    default:
      // Before any window: the modes and a usage problem answer on the
      // console (or the files and pipes) the program was started with.
      return zorvel::RunCommandLineOnConsole(command_line);
  }
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  // Drops from the shell (the main window's drop target) need OLE.
  const HRESULT ole = ::OleInitialize(nullptr);
  // Not a handler: an error that escapes start-up or the loop is reported
  // here, and the program still ends with 0.
  try {
    zorvel::ui::SetDecimalSymbol(LocaleDecimalSymbol());
    zorvel::ui::CreateForms();
    // The folder given without a mode (a folder dropped on the program, or
    // "Open with").
    if (!command_line.folder.empty()) zorvel::ui::TakeStartFolder(command_line.folder);
    // From here on, a request to end (the console's Ctrl+C or its close; the
    // session's end comes to the main window) stops what the program does,
    // saves the settings and ends it.
    WatchEndRequests();
    Form1->Show();
    zorvel::vcl::win32::RunMessageLoop();
  } catch (...) {
    zorvel::ui::ReportCurrentException();
  }
  zorvel::ui::DestroyForms();
  if (SUCCEEDED(ole)) ::OleUninitialize();
  return 0;
}
