// The system's message boxes and folder dialog.
#include "ui/win32/native.h"
// After windows.h (native.h):
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include "ui/vcl/dialogs.h"

namespace zorvel::vcl {

namespace {

UINT IconFlags(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kWarning:
      return MB_ICONEXCLAMATION;
    case BoxIcon::kQuestion:
      return MB_ICONQUESTION;
    case BoxIcon::kInformation:
      return MB_ICONINFORMATION;
    case BoxIcon::kStop:
      return MB_ICONHAND;
    case BoxIcon::kNone:
      break;
  }
  return 0;
}

PCWSTR TaskIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kWarning:
      return TD_WARNING_ICON;
    case BoxIcon::kInformation:
      return TD_INFORMATION_ICON;
    case BoxIcon::kStop:
      return TD_ERROR_ICON;
    case BoxIcon::kQuestion:  // the system's question mark, as a handle
    case BoxIcon::kNone:
      break;
  }
  return nullptr;
}

// The window the box belongs to: the active one of this program, so that it
// is modal to it.
HWND OwnerWindow() { return ::GetActiveWindow(); }

class Win32Dialogs : public Dialogs {
 public:
  int ShowMessage(const MessageRequest& request) override {
    const std::wstring caption = win32::Wide(request.caption);
    const std::wstring text = win32::Wide(request.text);
    if (!request.yes_to_all && request.details.empty()) {
      const UINT flags = IconFlags(request.icon) | (request.yes_no ? MB_YESNO : MB_OK) |
                         (OwnerWindow() == nullptr ? MB_TASKMODAL : MB_APPLMODAL);
      return ::MessageBoxW(OwnerWindow(), text.c_str(), caption.c_str(), flags);
    }
    // The extra buttons and the details text take the system's task dialog.
    const std::wstring yes_to_all = win32::Wide("すべてはい");
    const std::wstring abort = win32::Wide("中止");
    const std::wstring details = win32::Wide(request.details);
    const TASKDIALOG_BUTTON extra[] = {{kIdYesToAll, yes_to_all.c_str()},
                                       {kIdAbort, abort.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = OwnerWindow();
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
    config.pszWindowTitle = caption.c_str();
    if (request.icon == BoxIcon::kQuestion) {
      // The task dialog has no question mark of its own: the message box's.
      config.dwFlags |= TDF_USE_HICON_MAIN;
      config.hMainIcon = ::LoadIconW(nullptr, IDI_QUESTION);
    } else {
      config.pszMainIcon = TaskIcon(request.icon);
    }
    config.pszContent = text.c_str();
    if (request.yes_no) {
      config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
      config.nDefaultButton = IDYES;
    } else {
      config.dwCommonButtons = TDCBF_OK_BUTTON;
    }
    if (request.yes_to_all) {
      config.pButtons = extra;
      config.cButtons = 2;
    }
    if (!details.empty()) config.pszExpandedInformation = details.c_str();
    int pressed = 0;
    if (FAILED(::TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return kIdCancel;
    if (pressed == IDCANCEL) {
      // Escape and the close box: No for a file of several, no answer for a
      // plain question, OK for a box with one OK.
      if (request.yes_to_all) return kIdNo;
      return request.yes_no ? kIdCancel : kIdOk;
    }
    return pressed;
  }

  std::optional<std::string> ChooseFolder(TForm* owner, std::string_view title,
                                          std::string_view) override {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::wstring wide_title = win32::Wide(title);
    BROWSEINFOW browse{};
    browse.hwndOwner = owner != nullptr ? owner->native()->hwnd : OwnerWindow();
    browse.lpszTitle = wide_title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&browse);
    std::optional<std::string> result;
    if (chosen != nullptr) {
      std::wstring path(32768, L'\0');
      if (::SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()),
                                  GPFIDL_DEFAULT)) {
        path.resize(::lstrlenW(path.c_str()));
        if (!path.empty() && path.back() != L'\\') path.push_back(L'\\');
        result = win32::Utf8(path);
      }
      ::CoTaskMemFree(chosen);
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return result;
  }

  std::optional<std::string> ChooseFileToSave(TForm* owner, std::string_view title,
                                              std::string_view name) override {
    const std::wstring wide_title = win32::Wide(title);
    // Room for a path as long as the system's long paths.
    std::wstring file = win32::Wide(name);
    file.resize(32768, L'\0');
    static constexpr wchar_t kFilter[] =
        L"テキスト ファイル (*.txt)\0*.txt\0すべてのファイル (*.*)\0*.*\0";
    OPENFILENAMEW save{};
    save.lStructSize = sizeof save;
    save.hwndOwner = owner != nullptr ? owner->native()->hwnd : OwnerWindow();
    save.lpstrFilter = kFilter;
    save.lpstrFile = file.data();
    save.nMaxFile = static_cast<DWORD>(file.size());
    save.lpstrTitle = wide_title.c_str();
    save.lpstrDefExt = L"txt";
    save.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!::GetSaveFileNameW(&save)) return std::nullopt;
    file.resize(::lstrlenW(file.c_str()));
    return win32::Utf8(file);
  }
};

}  // namespace

Dialogs& NativeDialogs() {
  static Win32Dialogs dialogs;
  return dialogs;
}

}  // namespace zorvel::vcl
