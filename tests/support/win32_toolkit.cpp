// The layer tests' windows on Win32. Of the program's windows, only the
// settings window is written on the layer so far: it is the one made here.
#include "tests/support/toolkit.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/settings_file.h"
#include "ui/win32/native.h"

zorvel::ui::TForm2* Form2 = nullptr;

namespace zorvel::test {

void CreateWindows(const std::string& executable) {
  ui::SetExecutablePath(executable);
  Form2 = new ui::TForm2();
}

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

void DestroyWindows() {
  delete Form2;
  Form2 = nullptr;
}

}  // namespace zorvel::test
