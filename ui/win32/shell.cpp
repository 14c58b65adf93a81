// The clipboard, the popup menus and the file manager on Win32.
#include "ui/vcl/shell.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/platform.h"
#include "ui/vcl/dialogs.h"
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

// Asks Explorer to open the folder holding `item` with `item` selected.
HRESULT SelectInExplorer(const std::wstring& item) {
  PIDLIST_ABSOLUTE parsed = nullptr;
  HRESULT result = ::SHParseDisplayName(item.c_str(), nullptr, &parsed, 0, nullptr);
  if (SUCCEEDED(result)) {
    result = ::SHOpenFolderAndSelectItems(parsed, 0, nullptr, 0);
    ::CoTaskMemFree(parsed);
  }
  return result;
}

class Win32FileManager : public FileManager {
 public:
  ShellResult ShowInFolder(std::string_view path) override {
    const std::wstring wide = win32::Wide(path);
    const std::pair<std::wstring, std::wstring> parts = win32::ShowablePart(wide);
    if (parts.first.empty()) {
      return {false,
              "パスの先頭から MAX_PATH（260 文字）以内にエクスプローラーで表示できるフォルダが"
              "ないため、エクスプローラーで開けません。"};
    }
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HRESULT result = SelectInExplorer(parts.first);
    if (SUCCEEDED(com)) ::CoUninitialize();
    if (SUCCEEDED(result)) {
      if (!parts.second.empty()) {
        // Explorer shows no path of MAX_PATH characters or more: the deepest
        // part of the path it shows is open, and the user is told the rest.
        MessageRequest request;
        request.caption = "Zorvel";
        request.icon = BoxIcon::kInformation;
        request.text =
            "このファイルのパスは長すぎるため、エクスプローラーで表示できません"
            "（MAX_PATH、260 文字まで）。表示できる最も深い場所を選択して開きました。\n\n"
            "開いた場所:\n" +
            win32::Utf8(parts.first) + "\n\nその下の残りのパス:\n" + win32::Utf8(parts.second);
        CurrentDialogs().ShowMessage(request);
      }
      return {};
    }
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

namespace win32 {

std::pair<std::wstring, std::wstring> ShowablePart(const std::wstring& path) {
  if (path.size() < MAX_PATH) return {path, {}};
  // The longest part ending at a separator, the separator left out.
  std::size_t cut = path.find_last_of(L'\\', MAX_PATH - 1);
  while (cut != std::wstring::npos && cut > 0 && path[cut - 1] == L'\\') --cut;
  // A drive's root keeps its separator; a share's root (\\server\share)
  // is the least Explorer is given.
  if (cut == std::wstring::npos || cut < 3) return {};
  const std::wstring shown = path.substr(0, cut);
  if (shown.starts_with(L"\\\\") && std::count(shown.begin() + 2, shown.end(), L'\\') < 2)
    return {};
  return {shown, path.substr(cut + 1)};
}

}  // namespace win32

FileManager& NativeFileManager() {
  static Win32FileManager manager;
  return manager;
}

}  // namespace zorvel::vcl
