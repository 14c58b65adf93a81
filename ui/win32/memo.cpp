// The memo: a multi-line EDIT, and the drawing of a file's first bytes over
// it with TextOutA in "ＭＳ ゴシック", which decodes them in the ANSI code page.
#include "ui/win32/native.h"
// After windows.h (native.h):
#include <commctrl.h>

namespace zorvel::vcl {

namespace {

HFONT DrawingFont(HWND hwnd) {
  // "ＭＳ ゴシック"; the system's monospaced Japanese font where it is missing.
  return win32::JapaneseFont(L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF", false,
                             FIXED_PITCH | FF_MODERN, win32::DpiOf(hwnd));
}

void Wipe(HWND hwnd, TControl::Native* native) {
  if (native->drawn_bytes.empty()) return;
  native->drawn_bytes.clear();
  ::InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT CALLBACK MemoProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                          DWORD_PTR data) {
  auto* native = reinterpret_cast<TControl::Native*>(data);
  switch (message) {
    case WM_PAINT: {
      const LRESULT result = ::DefSubclassProc(hwnd, message, wparam, lparam);
      if (!native->drawn_bytes.empty()) {
        const HDC dc = ::GetDC(hwnd);
        RECT client;
        ::GetClientRect(hwnd, &client);
        ::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
        const HGDIOBJ old = ::SelectObject(dc, DrawingFont(hwnd));
        ::SetBkMode(dc, OPAQUE);
        ::SetBkColor(dc, RGB(255, 255, 255));
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::TextOutA(dc, 1, 1, native->drawn_bytes.data(),
                   static_cast<int>(native->drawn_bytes.size()));
        ::SelectObject(dc, old);
        ::ReleaseDC(hwnd, dc);
      }
      return result;
    }
    case WM_SIZE:
    case WM_SHOWWINDOW:
      Wipe(hwnd, native);
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, MemoProc, 1);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, message, wparam, lparam);
}

// No scroll bar: the main window's content box is one line of 19 pixels,
// where a bar would be squeezed to nothing; the keys still scroll the text.
TControl::Native* NewMemo(TWinControl* parent) {
  auto* native = new TControl::Native{};
  native->kind = NativeKind::kMemo;
  native->hwnd = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 0,
      0, parent->native()->hwnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(native->hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(win32::WindowFont(false, native->hwnd)), FALSE);
  ::SetWindowSubclass(native->hwnd, MemoProc, 1, reinterpret_cast<DWORD_PTR>(native));
  return native;
}

// "\n" between lines inside the program, "\r\n" in the EDIT.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

}  // namespace

TMemo::TMemo(TWinControl* parent) : TWinControl(parent, NewMemo(parent)) { win32::Attach(this); }

std::string TMemo::Text() const { return WithoutCr(win32::WindowText(native()->hwnd)); }

void TMemo::SetText(std::string_view text) {
  if (Text() == text) return;
  Wipe(native()->hwnd, native());
  ::SetWindowTextW(native()->hwnd, win32::Wide(WithCrLf(text)).c_str());
}

bool TMemo::ReadOnly() const {
  return (::GetWindowLongPtrW(native()->hwnd, GWL_STYLE) & ES_READONLY) != 0;
}

void TMemo::SetReadOnly(bool read_only) {
  ::SendMessageW(native()->hwnd, EM_SETREADONLY, read_only ? TRUE : FALSE, 0);
}

void TMemo::DrawBytes(std::string_view bytes) {
  native()->drawn_bytes = std::string(bytes);
  ::InvalidateRect(native()->hwnd, nullptr, FALSE);
  ::UpdateWindow(native()->hwnd);
}

void TMemo::WipeBytes() { Wipe(native()->hwnd, native()); }

std::string TMemo::DrawnBytes() const { return native()->drawn_bytes; }

}  // namespace zorvel::vcl
