// The layer tests' windows on Win32: the program's three windows, made and
// destroyed as start-up and the end of the program do.
#include "tests/support/toolkit.h"

#include <windows.h>

// After windows.h, whose types it takes.
#include <commctrl.h>

#include <map>
#include <utility>

#include "ui/forms/app.h"
#include "ui/forms/settings_file.h"
#include "ui/win32/native.h"

namespace zorvel::test {
namespace {

// The actions waiting for their timer, by the timer's id.
std::map<UINT_PTR, std::function<void()>>& SoonActions() {
  static std::map<UINT_PTR, std::function<void()>> actions;
  return actions;
}

void CALLBACK RunSoonTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  const auto at = SoonActions().find(id);
  if (at == SoonActions().end()) return;
  const std::function<void()> action = std::move(at->second);
  SoonActions().erase(at);
  action();
}

// Calls the action (owned through the reference data) after the list view
// has taken a new row count greater than zero: the list's RowsInserted.
LRESULT CALLBACK RowsShownHook(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                               DWORD_PTR data) {
  auto* action = reinterpret_cast<std::function<void()>*>(data);
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, RowsShownHook, id);
    delete action;
    return ::DefSubclassProc(hwnd, message, wparam, lparam);
  }
  const LRESULT result = ::DefSubclassProc(hwnd, message, wparam, lparam);
  if (message == LVM_SETITEMCOUNT && wparam > 0) (*action)();
  return result;
}

}  // namespace

void CreateWindows(const std::string& executable) {
  ui::SetExecutablePath(executable);
  ui::CreateForms();
}

void DestroyWindows() {
  ui::DestroyForms();
  for (const auto& [id, action] : SoonActions()) ::KillTimer(nullptr, id);
  SoonActions().clear();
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

void WhenRowsShown(vcl::TFileListBox* list, std::function<void()> action) {
  static UINT_PTR next_id = 1;
  ::SetWindowSubclass(list->native()->hwnd, RowsShownHook, next_id++,
                      reinterpret_cast<DWORD_PTR>(new std::function<void()>(std::move(action))));
}

void RunSoon(std::function<void()> action) {
  // A thread timer: its message reaches whichever loop runs, a modal one too.
  const UINT_PTR id = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, RunSoonTimer);
  if (id != 0) SoonActions()[id] = std::move(action);
}

}  // namespace zorvel::test
