// The clipboard, the popup menus and the file manager on Win32.
#include "ui/vcl/shell.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "core/platform.h"
#include "ui/win32/native.h"

namespace zorvel::vcl {

namespace {

// The clipboard's owner: a message-only window of the program's own, so the
// clipboard never depends on which window is active.
HWND ClipboardOwner() {
  static HWND owner = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        ::GetModuleHandleW(nullptr), nullptr);
  return owner;
}

// Another program may hold the clipboard open for a moment.
bool OpenClipboardSoon() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (::OpenClipboard(ClipboardOwner())) return true;
    ::Sleep(5);
  }
  return false;
}

}  // namespace

bool SetClipboardText(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size() + text.size() / 16);
  for (const wchar_t c : win32::Wide(text)) {
    if (c == L'\n') wide.push_back(L'\r');
    wide.push_back(c);
  }
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return false;
  void* target = ::GlobalLock(memory);
  if (target == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  std::memcpy(target, wide.c_str(), bytes);
  ::GlobalUnlock(memory);
  if (!OpenClipboardSoon()) {
    ::GlobalFree(memory);
    return false;
  }
  ::EmptyClipboard();
  // Once set, the memory is the system's.
  const bool set = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  if (!set) ::GlobalFree(memory);
  ::CloseClipboard();
  return set;
}

std::string GetClipboardText() {
  if (!OpenClipboardSoon()) return {};
  std::string text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = win32::Utf8(wide, ::wcslen(wide));
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

void TPopupMenu::Popup(TWinControl* control, int x, int y) {
  if (OnPopup) OnPopup();
  HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return;
  for (int i = 0; i < Count(); ++i) {
    const TMenuItem* item = Item(i);
    ::AppendMenuW(menu, MF_STRING | (item->Enabled() ? MF_ENABLED : MF_GRAYED),
                  static_cast<UINT_PTR>(i + 1), win32::Wide(item->Caption()).c_str());
  }
  HWND hwnd = control->native()->hwnd;
  const int dpi = win32::DpiOf(hwnd);
  POINT at{win32::Scaled(x, dpi), win32::Scaled(y, dpi)};
  ::ClientToScreen(hwnd, &at);
  // The menu runs its own loop; the chosen item acts after it has closed.
  const int chosen = static_cast<int>(::TrackPopupMenuEx(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, hwnd, nullptr));
  ::DestroyMenu(menu);
  if (chosen >= 1 && chosen <= Count()) Item(chosen - 1)->Click();
}

namespace {

class Win32FileManager : public FileManager {
 public:
  ShellResult ShowInFolder(std::string_view path) override {
    const std::wstring wide = win32::Wide(path);
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Both take a long path where the shell does; where it does not, the
    // parse fails and says why.
    PIDLIST_ABSOLUTE item = nullptr;
    HRESULT result = ::SHParseDisplayName(wide.c_str(), nullptr, &item, 0, nullptr);
    if (SUCCEEDED(result)) {
      result = ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
      ::CoTaskMemFree(item);
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    if (SUCCEEDED(result)) return {};
    std::string reason = SystemErrorText(static_cast<long>(result));
    if (reason.empty()) {
      char code[32];
      std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
      reason = std::string("エクスプローラーで開けませんでした（") + code + "）。";
    }
    return {false, reason};
  }
};

}  // namespace

FileManager& NativeFileManager() {
  static Win32FileManager manager;
  return manager;
}

}  // namespace zorvel::vcl
