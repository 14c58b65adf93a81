// The system's message boxes and folder dialog.
#include "ui/win32/native.h"
// After windows.h (native.h):
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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

PCWSTR IconResource(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kWarning:
      return IDI_WARNING;
    case BoxIcon::kQuestion:
      return IDI_QUESTION;
    case BoxIcon::kInformation:
      return IDI_INFORMATION;
    case BoxIcon::kStop:
      return IDI_ERROR;
    case BoxIcon::kNone:
      break;
  }
  return nullptr;
}

// The window the box belongs to: the active one of this program, so that it
// is modal to it.
HWND OwnerWindow() { return ::GetActiveWindow(); }

// No box lays out more characters than this; none elides below that.
constexpr std::size_t kMostShown = 20000;
constexpr std::size_t kFewestShown = 120;
// The details show at most this many characters of a longer text (Ctrl+C
// still copies it whole); a path on this system is never that long.
constexpr std::size_t kMostDetails = 100000;

constexpr int kTextId = 100;
constexpr int kDetailsId = 101;
constexpr int kIconId = 102;

bool IsBreakAfter(wchar_t c) { return c == L'\\' || c == L'/' || c == L' ' || c == L'\t'; }

// `text` broken into lines no wider than `width` in the font selected into
// `dc`, joined by CR LF: after a path separator or a blank where one is in
// the line, else where the line is full. Returns the number of lines. Each
// line measures a bounded number of characters, so the cost grows with the
// text, not with its square.
std::wstring Wrapped(HDC dc, const std::wstring& text, int width, int* lines) {
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  // More characters than the narrowest could put in one line.
  const std::size_t most_in_line =
      static_cast<std::size_t>(width / std::max<int>(1, metrics.tmAveCharWidth / 3)) + 8;
  std::wstring wrapped;
  wrapped.reserve(text.size() + text.size() / 16);
  *lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::size_t content_end = end;
    if (content_end > start && text[content_end - 1] == L'\r') --content_end;
    std::size_t at = start;
    do {
      const std::size_t measured = std::min(content_end - at, most_in_line);
      int fit = 0;
      SIZE size{};
      ::GetTextExtentExPointW(dc, text.c_str() + at, static_cast<int>(measured), width, &fit,
                              nullptr, &size);
      std::size_t cut = at + static_cast<std::size_t>(std::max(fit, 0));
      if (cut >= content_end) {
        cut = content_end;
      } else {
        std::size_t after = cut;
        while (after > at && !IsBreakAfter(text[after - 1])) --after;
        if (after > at) {
          cut = after;
        } else {
          if (cut == at) ++cut;  // not even one character fits: one a line
          if (cut < content_end && IS_LOW_SURROGATE(text[cut]) && cut > at + 1) --cut;
        }
      }
      if (*lines > 0) wrapped += L"\r\n";
      wrapped.append(text, at, cut - at);
      ++*lines;
      at = cut;
    } while (at < content_end);
    start = end + 1;
  }
  return wrapped;
}

// UTF-8 with LF line ends as the edit control shows it: UTF-16, CR LF.
std::wstring EditText(std::string_view utf8) {
  const std::wstring wide = win32::Wide(utf8);
  std::wstring shown;
  shown.reserve(wide.size() + wide.size() / 16);
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'\n' && (i == 0 || wide[i - 1] != L'\r')) shown.push_back(L'\r');
    shown.push_back(wide[i]);
  }
  return shown;
}

// One box while it is up.
struct Box {
  const MessageRequest* request = nullptr;
  HWND owner = nullptr;
  HFONT font = nullptr;
  std::size_t budget = kMostShown;
  std::string shown;   // the text as shown, UTF-8
  std::wstring drawn;  // `shown` with its lines broken where they wrap
};

void CopyWhole(HWND dialog) {
  const Box* box = reinterpret_cast<const Box*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  if (box == nullptr || !::OpenClipboard(dialog)) return;
  const std::wstring copied = EditText(ClipboardText(*box->request));
  ::EmptyClipboard();
  const std::size_t bytes = (copied.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = ::GlobalLock(memory)) {
      std::memcpy(target, copied.c_str(), bytes);
      ::GlobalUnlock(memory);
      if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
    } else {
      ::GlobalFree(memory);
    }
  }
  ::CloseClipboard();
}

// Ctrl+C on a button, or on a text with nothing selected in it: the whole
// text, as the system's message box copies its own.
LRESULT CALLBACK CopyKey(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                         DWORD_PTR) {
  if (message == WM_KEYDOWN && wparam == 'C' && ::GetKeyState(VK_CONTROL) < 0) {
    DWORD start = 0;
    DWORD end = 0;
    const bool edit = ::GetDlgCtrlID(hwnd) == kDetailsId;
    if (edit)
      ::SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
    if (start == end) {
      CopyWhole(::GetParent(hwnd));
      return 0;
    }
  }
  if (message == WM_CHAR && wparam == 3 && ::GetDlgCtrlID(hwnd) != kDetailsId) {
    return 0;  // Ctrl+C's character: already handled as a key
  }
  return ::DefSubclassProc(hwnd, message, wparam, lparam);
}

HWND Child(HWND dialog, const wchar_t* window_class, DWORD style, int id, const wchar_t* text,
           HFONT font) {
  const HWND child = ::CreateWindowExW(
      0, window_class, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, dialog,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

// Lays the box out: its text as wide as it needs up to a share of the work
// area, cut in the middle until it fits the work area's height, the buttons
// in one row below, the whole centred over the owner inside the work area.
void LayOut(HWND dialog, Box& box) {
  const MessageRequest& request = *box.request;
  const int dpi = win32::SystemDpi(box.owner != nullptr ? box.owner : dialog);
  const auto px = [dpi](int designed) { return win32::Scaled(designed, dpi); };
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(
      ::MonitorFromWindow(box.owner != nullptr ? box.owner : dialog, MONITOR_DEFAULTTOPRIMARY),
      &monitor);
  const RECT work = monitor.rcWork;
  const int work_width = work.right - work.left;
  const int work_height = work.bottom - work.top;

  const HDC dc = ::GetDC(dialog);
  const HGDIOBJ old_font = ::SelectObject(dc, box.font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  const int line_height = std::max<int>(1, metrics.tmHeight);
  const auto extent = [dc](const std::wstring& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  };

  const int margin = px(11);
  const int gap = px(7);
  const SIZE frame_size = win32::FrameSize(dialog);
  const struct {
    int cx;
    int cy;
  } frame = {static_cast<int>(frame_size.cx), static_cast<int>(frame_size.cy)};
  const std::vector<BoxButton> buttons = BoxButtons(request);
  int button_width = px(75);
  for (const BoxButton& button : buttons) {
    button_width = std::max<int>(button_width, extent(win32::Wide(button.caption)) + px(16));
  }
  const int button_height = px(23);
  const int row_width = static_cast<int>(buttons.size()) * (button_width + gap) - gap;
  const bool has_icon = request.icon != BoxIcon::kNone;
  const int icon_size = ::GetSystemMetrics(SM_CXICON);
  const int text_left = margin + (has_icon ? icon_size + margin : 0);

  // The text's width: its longest line, within three fifths of the work area.
  const int widest_text =
      std::max(row_width - text_left + margin,
               std::min(work_width * 3 / 5, work_width - frame.cx - text_left - margin));
  const HWND text = ::GetDlgItem(dialog, kTextId);
  const bool with_details = !request.details.empty();
  const int details_height = line_height * 6 + px(8);
  const int fixed_height =
      frame.cy + margin * 3 + button_height + (with_details ? details_height + gap : 0);
  const int tallest_text = std::max(line_height * 2, work_height - fixed_height - details_height);

  // A first guess at the characters that fit, corrected by the count of the
  // wrapped lines; each try lays out a bounded text. A path's characters are
  // wider than the font's average, and a line wrapped at a separator is not
  // full: two thirds of the plain guess.
  box.budget = std::min<std::size_t>(
      kMostShown,
      static_cast<std::size_t>(tallest_text / line_height) *
          static_cast<std::size_t>(widest_text / std::max<int>(1, metrics.tmAveCharWidth)) * 2 / 3);
  int text_width = widest_text;
  int text_height = line_height;
  bool elided = false;
  for (int tries = 0; tries < 8; ++tries) {
    box.shown = ElideMiddle(request.text, box.budget);
    elided = box.shown.size() != request.text.size();
    const std::wstring shown = win32::Wide(box.shown);
    int longest = 0;
    for (std::size_t start = 0; start <= shown.size();) {
      std::size_t end = shown.find(L'\n', start);
      if (end == std::wstring::npos) end = shown.size();
      // A line wider than the box is wrapped: its width is the box's.
      const std::size_t measured = std::min<std::size_t>(end - start, 4096);
      longest = std::max<int>(longest, extent(shown.substr(start, measured)));
      start = end + 1;
    }
    text_width = std::min(widest_text, std::max(longest + px(2), row_width - text_left + margin));
    int lines = 0;
    box.drawn = Wrapped(dc, shown, text_width - px(2), &lines);
    // The control holds the text as written (a screen reader reads it), and
    // draws the wrapped lines.
    std::wstring written;
    for (const wchar_t c : shown) {
      if (c == L'\n') written.push_back(L'\r');
      written.push_back(c);
    }
    ::SetWindowTextW(text, written.c_str());
    text_height = lines * line_height;
    if (text_height <= tallest_text || box.budget <= kFewestShown) break;
    const double over = std::max(1.25, static_cast<double>(text_height) / tallest_text);
    box.budget =
        std::max(kFewestShown,
                 static_cast<std::size_t>(static_cast<double>(CharacterCount(box.shown)) / over));
  }
  text_height = std::min(text_height, tallest_text);
  ::SelectObject(dc, old_font);
  ::ReleaseDC(dialog, dc);

  const HWND details = ::GetDlgItem(dialog, kDetailsId);
  if (elided && details != nullptr) {
    // The whole text, to scroll through and copy, before any details given.
    std::string whole = ElideMiddle(request.text, kMostDetails);
    if (with_details) whole += "\n\n" + request.details;
    ::SetWindowTextW(details, EditText(whole).c_str());
  }
  const bool show_details = details != nullptr && (elided || with_details);
  if (details != nullptr && !show_details) ::ShowWindow(details, SW_HIDE);

  const int content_height = std::max(has_icon ? icon_size : 0, text_height);
  const int client_width = std::max(text_left + text_width + margin, row_width + margin * 2);
  int y = margin + content_height + margin;
  if (show_details) y += details_height + gap;
  const int client_height = y + button_height + margin;

  if (has_icon) {
    ::SetWindowPos(::GetDlgItem(dialog, kIconId), nullptr, margin, margin, icon_size, icon_size,
                   SWP_NOZORDER);
  }
  ::SetWindowPos(text, nullptr, text_left, margin + std::max(0, (content_height - text_height) / 2),
                 text_width, text_height, SWP_NOZORDER);
  if (show_details) {
    ::SetWindowPos(details, nullptr, margin, margin + content_height + margin,
                   client_width - margin * 2, details_height, SWP_NOZORDER);
  }
  int x = (client_width - row_width) / 2;
  for (const BoxButton& button : buttons) {
    ::SetWindowPos(::GetDlgItem(dialog, button.answer), nullptr, x, y, button_width, button_height,
                   SWP_NOZORDER);
    x += button_width + gap;
  }

  // Centred over the owner (else the work area), wholly inside the work area.
  const int width = std::min<int>(client_width + frame.cx, work_width);
  const int height = std::min<int>(client_height + frame.cy, work_height);
  RECT over = work;
  if (box.owner != nullptr) ::GetWindowRect(box.owner, &over);
  int left = (over.left + over.right) / 2 - width / 2;
  int top = (over.top + over.bottom) / 2 - height / 2;
  left = std::max<int>(work.left, std::min<int>(left, work.right - width));
  top = std::max<int>(work.top, std::min<int>(top, work.bottom - height));
  ::SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      Box& box = *reinterpret_cast<Box*>(lparam);
      ::SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      const MessageRequest& request = *box.request;
      ::SetWindowTextW(dialog, win32::Wide(request.caption).c_str());
      if (const PCWSTR icon = IconResource(request.icon)) {
        const HWND image = Child(dialog, L"STATIC", SS_ICON, kIconId, nullptr, box.font);
        ::SendMessageW(image, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, icon)), 0);
      }
      // Lines broken here (Wrapped), drawn at WM_DRAWITEM: the control's
      // own text stays as written.
      Child(dialog, L"STATIC", SS_OWNERDRAW | SS_NOPREFIX, kTextId, L"", box.font);
      const HWND details = Child(dialog, L"EDIT",
                                 ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_HSCROLL |
                                     WS_VSCROLL | WS_BORDER | WS_TABSTOP,
                                 kDetailsId, L"", box.font);
      if (!request.details.empty()) ::SetWindowTextW(details, EditText(request.details).c_str());
      ::SetWindowSubclass(details, CopyKey, 0, 0);
      HWND first = nullptr;
      for (const BoxButton& button : BoxButtons(request)) {
        const HWND pushed =
            Child(dialog, L"BUTTON", WS_TABSTOP | (first == nullptr ? BS_DEFPUSHBUTTON : 0),
                  button.answer, win32::Wide(button.caption).c_str(), box.font);
        ::SetWindowSubclass(pushed, CopyKey, 0, 0);
        if (first == nullptr) first = pushed;
      }
      LayOut(dialog, box);
      ::SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(::GetDlgCtrlID(first)), 0);
      ::SetFocus(first);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == IDCANCEL ||
          (HIWORD(wparam) == BN_CLICKED && id != kTextId && id != kDetailsId && id != kIconId)) {
        ::EndDialog(dialog, id);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const Box* box = reinterpret_cast<const Box*>(::GetWindowLongPtrW(dialog, DWLP_USER));
      if (item->CtlID != kTextId || box == nullptr) return FALSE;
      ::FillRect(item->hDC, &item->rcItem, ::GetSysColorBrush(COLOR_3DFACE));
      const HGDIOBJ old_font = ::SelectObject(item->hDC, box->font);
      ::SetBkMode(item->hDC, TRANSPARENT);
      ::SetTextColor(item->hDC, ::GetSysColor(COLOR_WINDOWTEXT));
      RECT rect = item->rcItem;
      ::DrawTextW(item->hDC, box->drawn.c_str(), static_cast<int>(box->drawn.size()), &rect,
                  DT_LEFT | DT_TOP | DT_NOPREFIX);
      ::SelectObject(item->hDC, old_font);
      return TRUE;
    }
    case WM_CLOSE:
      ::EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

// The box: a dialog made here, since the system's message box neither wraps
// a path at its separators nor keeps to the work area, and its task dialog
// puts added buttons first and places itself.
int ShowBox(const MessageRequest& request) {
  Box box;
  box.request = &request;
  box.owner = OwnerWindow();
  NONCLIENTMETRICSW nonclient{};
  nonclient.cbSize = sizeof nonclient;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof nonclient, &nonclient, 0);
  box.font = ::CreateFontIndirectW(&nonclient.lfMessageFont);
  // An empty template: the controls are made at WM_INITDIALOG.
  alignas(DWORD) WORD dialog_template[16]{};
  auto* header = reinterpret_cast<DLGTEMPLATE*>(dialog_template);
  header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
  header->dwExtendedStyle = WS_EX_DLGMODALFRAME;
  if (const UINT sound = IconFlags(request.icon)) ::MessageBeep(sound);
  const INT_PTR pressed = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), header, box.owner,
                                                    BoxProc, reinterpret_cast<LPARAM>(&box));
  ::DeleteObject(box.font);
  if (pressed == IDCANCEL || pressed <= 0) {
    // Escape and the close box: No for a file of several, no answer for a
    // plain question, OK for a box with one OK.
    if (request.yes_to_all) return kIdNo;
    return request.yes_no ? kIdCancel : kIdOk;
  }
  return static_cast<int>(pressed);
}

// ---- The folder dialog ----

// `path` in the form the file calls take at any length.
std::wstring LongForm(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\")) return path;
  if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

bool IsFolderPath(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(LongForm(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The path the shell gives for `item` in one call; it may be cut short
// (some systems fill at most MAX_PATH characters whatever the buffer).
std::optional<std::wstring> ShellPathOf(PCIDLIST_ABSOLUTE item) {
  std::wstring path(32768, L'\0');
  if (!::SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()),
                               GPFIDL_DEFAULT)) {
    return std::nullopt;
  }
  path.resize(static_cast<std::size_t>(::lstrlenW(path.c_str())));
  if (path.empty()) return std::nullopt;
  return path;
}

// Whether `path` names `item` itself: parsed back, the same item.
bool NamesItem(const std::wstring& path, PCIDLIST_ABSOLUTE item) {
  PIDLIST_ABSOLUTE parsed = nullptr;
  if (FAILED(::SHParseDisplayName(path.c_str(), nullptr, &parsed, 0, nullptr))) return false;
  IShellFolder* desktop = nullptr;
  bool same = false;
  if (SUCCEEDED(::SHGetDesktopFolder(&desktop))) {
    const HRESULT compared = desktop->CompareIDs(SHCIDS_CANONICALONLY, item, parsed);
    same = SUCCEEDED(compared) && HRESULT_CODE(compared) == 0;
    desktop->Release();
  }
  ::CoTaskMemFree(parsed);
  return same;
}

std::string ToUtf8FromAnsi(const char* text) {
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return win32::Utf8(wide);
}

// The name of `item`'s last element in its folder, as the file system names
// it.
std::optional<std::wstring> NameInFolder(PCIDLIST_ABSOLUTE item) {
  IShellFolder* parent = nullptr;
  PCUITEMID_CHILD child = nullptr;
  if (FAILED(::SHBindToParent(item, IID_IShellFolder, reinterpret_cast<void**>(&parent), &child)))
    return std::nullopt;
  std::optional<std::wstring> name;
  STRRET returned{};
  if (SUCCEEDED(parent->GetDisplayNameOf(child, SHGDN_INFOLDER | SHGDN_FORPARSING, &returned))) {
    if (returned.uType == STRRET_WSTR && returned.pOleStr != nullptr) {
      name = std::wstring(returned.pOleStr);
      ::CoTaskMemFree(returned.pOleStr);
    } else if (returned.uType == STRRET_CSTR) {
      name = win32::Wide(ToUtf8FromAnsi(returned.cStr));
    }
  }
  parent->Release();
  if (name && (name->empty() || name->find_first_of(L"\\/:") != std::wstring::npos))
    return std::nullopt;
  return name;
}

// The folder dialog of the shell's items, with a box to type a path in,
// opened on `start` (or the nearest folder above it the shell knows). False
// when the system has no such dialog; `chosen` stays null on a cancel.
bool PickFolder(HWND owner, const std::wstring& title, const std::wstring& start,
                PIDLIST_ABSOLUTE* chosen) {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog)))) {
    return false;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                     FOS_NOCHANGEDIR);
  dialog->SetTitle(title.c_str());
  std::wstring folder = start;
  while (!folder.empty() && folder.back() == L'\\' && folder.size() > 3) folder.pop_back();
  for (int up = 0; !folder.empty() && up < 64; ++up) {
    IShellItem* item = nullptr;
    if (IsFolderPath(folder) &&
        SUCCEEDED(::SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&item)))) {
      dialog->SetFolder(item);
      item->Release();
      break;
    }
    const std::size_t separator = folder.find_last_of(L'\\');
    if (separator == std::wstring::npos || separator < 2) break;
    folder.resize(separator == 2 ? 3 : separator);
  }
  if (SUCCEEDED(dialog->Show(owner))) {
    IShellItem* result = nullptr;
    if (SUCCEEDED(dialog->GetResult(&result))) {
      ::SHGetIDListFromObject(result, chosen);
      result->Release();
    }
  }
  dialog->Release();
  return true;
}

int CALLBACK SelectStart(HWND dialog, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0)
    ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

// The older folder dialog, where the system lacks the other: with its edit
// box, the start folder selected.
PIDLIST_ABSOLUTE BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& start) {
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX | BIF_VALIDATE;
  browse.lpfn = SelectStart;
  browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  return ::SHBrowseForFolderW(&browse);
}

class Win32Dialogs : public Dialogs {
 public:
  int ShowMessage(const MessageRequest& request) override { return ShowBox(request); }

  std::optional<std::string> ChooseFolder(TForm* owner, std::string_view title,
                                          std::string_view start) override {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const HWND owner_window = owner != nullptr ? owner->native()->hwnd : OwnerWindow();
    PIDLIST_ABSOLUTE chosen = nullptr;
    const std::wstring wide_start = win32::Wide(start);
    if (!PickFolder(owner_window, win32::Wide(title), wide_start, &chosen))
      chosen = BrowseForFolder(owner_window, win32::Wide(title), wide_start);
    std::optional<std::string> result;
    if (chosen != nullptr) {
      if (const std::optional<std::wstring> path = win32::FolderPathOf(chosen)) {
        std::wstring whole = *path;
        if (!whole.empty() && whole.back() != L'\\') whole.push_back(L'\\');
        result = win32::Utf8(whole);
      } else {
        // Never another folder in its place: the box keeps its text.
        MessageRequest request;
        request.caption = "Zorvel";
        request.text =
            "選択したフォルダのパスをシステムから取得できませんでした。"
            "検索フォルダにパスを直接入力してください。";
        request.icon = BoxIcon::kWarning;
        ShowBox(request);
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
    static constexpr wchar_t kTextFilter[] =
        L"テキスト ファイル (*.txt)\0*.txt\0すべてのファイル (*.*)\0*.*\0";
    static constexpr wchar_t kCsvFilter[] =
        L"CSV ファイル (*.csv)\0*.csv\0すべてのファイル (*.*)\0*.*\0";
    // The file types offered follow the proposed name's.
    const bool csv = name.ends_with(".csv");
    OPENFILENAMEW save{};
    save.lStructSize = sizeof save;
    save.hwndOwner = owner != nullptr ? owner->native()->hwnd : OwnerWindow();
    save.lpstrFilter = csv ? kCsvFilter : kTextFilter;
    save.lpstrFile = file.data();
    save.nMaxFile = static_cast<DWORD>(file.size());
    save.lpstrTitle = wide_title.c_str();
    save.lpstrDefExt = csv ? L"csv" : L"txt";
    save.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!::GetSaveFileNameW(&save)) return std::nullopt;
    file.resize(::lstrlenW(file.c_str()));
    return win32::Utf8(file);
  }
};

}  // namespace

namespace win32 {

std::wstring DrawnTextOf(HWND box) {
  const Box* drawn = reinterpret_cast<const Box*>(::GetWindowLongPtrW(box, DWLP_USER));
  return drawn != nullptr ? drawn->drawn : std::wstring();
}

std::optional<std::wstring> FolderPathOf(PCIDLIST_ABSOLUTE item) {
  if (const std::optional<std::wstring> whole = ShellPathOf(item);
      whole && NamesItem(*whole, item) && IsFolderPath(*whole)) {
    return whole;
  }
  // The path of the nearest folder above it that the shell gives whole, and
  // the names of the elements below it, each as its folder names it.
  PIDLIST_ABSOLUTE above = ::ILClone(item);
  if (above == nullptr) return std::nullopt;
  std::vector<std::wstring> names;
  std::optional<std::wstring> path;
  while (!ILIsEmpty(above)) {
    const std::optional<std::wstring> name = NameInFolder(above);
    if (!name) break;
    names.push_back(*name);
    if (!::ILRemoveLastID(above) || ILIsEmpty(above)) break;
    if (const std::optional<std::wstring> known = ShellPathOf(above);
        known && NamesItem(*known, above) && IsFolderPath(*known)) {
      std::wstring joined = *known;
      for (auto at = names.rbegin(); at != names.rend(); ++at) {
        if (joined.back() != L'\\') joined.push_back(L'\\');
        joined += *at;
      }
      path = std::move(joined);
      break;
    }
  }
  ::CoTaskMemFree(above);
  if (path && IsFolderPath(*path)) return path;
  return std::nullopt;
}

}  // namespace win32

Dialogs& NativeDialogs() {
  static Win32Dialogs dialogs;
  return dialogs;
}

}  // namespace zorvel::vcl
