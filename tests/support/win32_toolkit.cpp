// The layer tests' windows on Win32: the program's three windows, made and
// destroyed as start-up and the end of the program do.
#include "tests/support/toolkit.h"
#include "ui/forms/app.h"
#include "ui/forms/settings_file.h"
#include "ui/win32/native.h"

namespace zorvel::test {

void CreateWindows(const std::string& executable) {
  ui::SetExecutablePath(executable);
  ui::CreateForms();
}

void DestroyWindows() { ui::DestroyForms(); }

void PressKey(vcl::TForm* form, Key key) {
  ::SetActiveWindow(form->native()->hwnd);
  HWND target = ::GetFocus() != nullptr ? ::GetFocus() : form->native()->hwnd;
  const WPARAM code = key == Key::kTab ? VK_TAB : key == Key::kEnter ? VK_RETURN : VK_ESCAPE;
  const wchar_t text = key == Key::kTab ? L'\t' : key == Key::kEnter ? L'\r' : 27;
  ::PostMessageW(target, WM_KEYDOWN, code, 1);
  ::PostMessageW(target, WM_CHAR, text, 1);
  ::PostMessageW(target, WM_KEYUP, code, 0xC0000001);
  vcl::ProcessMessages();
}

}  // namespace zorvel::test
