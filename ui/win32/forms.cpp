// Forms as top-level windows of the container class, their modal loop, and
// the keys every form shares.
#include <algorithm>
#include <string_view>

#include "ui/win32/native.h"

namespace zorvel::vcl {

namespace {

bool terminated = false;

DWORD StyleOf(TBorderStyle border) {
  return border == TBorderStyle::bsDialog ? WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN
                                          : WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}

constexpr DWORD kExStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;

// `owner`: the owner window, none for a window of its own.
TControl::Native* NewForm(HWND owner) {
  auto* native = new TControl::Native{};
  native->kind = NativeKind::kForm;
  native->visible = false;
  native->hwnd = ::CreateWindowExW(kExStyle, win32::ContainerClass(), L"",
                                   StyleOf(TBorderStyle::bsDialog), CW_USEDEFAULT, CW_USEDEFAULT,
                                   200, 100, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  native->dpi = win32::SystemDpi(native->hwnd);
  ::SendMessageW(native->hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(win32::WindowFont(false, native->hwnd)), FALSE);
  return native;
}

// The form the window `hwnd` belongs to, or null.
TForm* FormOf(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  TControl* control = win32::ControlOf(::GetAncestor(hwnd, GA_ROOT));
  return control != nullptr && control->native()->kind == NativeKind::kForm
             ? static_cast<TForm*>(control)
             : nullptr;
}

void Dispatch(MSG* message) {
  if (win32::PreTranslate(message)) return;
  ::TranslateMessage(message);
  ::DispatchMessageW(message);
}

}  // namespace

namespace {

// Every control of `control` that can take the focus, in creation order,
// depth first.
void CollectFocusable(TWinControl* control, std::vector<TWinControl*>* out) {
  for (TControl* child : control->Controls()) {
    const NativeKind kind = child->native()->kind;
    if (kind == NativeKind::kLabel) continue;
    auto* win = static_cast<TWinControl*>(child);
    if (kind == NativeKind::kGroupBox) {
      CollectFocusable(win, out);
    } else {
      out->push_back(win);
    }
  }
}

// The form's tab chain: creation order, each pair of SetTabOrder then
// moving its second control right after its first, as the pairs were given.
std::vector<TWinControl*> TabChain(TForm* form) {
  std::vector<TWinControl*> chain;
  CollectFocusable(form, &chain);
  for (const auto& [first, second] : form->native()->tab_pairs) {
    const auto moved = std::find(chain.begin(), chain.end(), second);
    if (moved == chain.end() || first == second) continue;
    chain.erase(moved);
    const auto after = std::find(chain.begin(), chain.end(), first);
    chain.insert(after == chain.end() ? chain.end() : after + 1, second);
  }
  return chain;
}

// Of a group of radio buttons Tab stops at the checked one only (at each
// while none is checked); the arrow keys move within the group.
bool IsPassedOverRadioButton(TWinControl* control) {
  if (control->native()->kind != NativeKind::kRadioButton || control->Parent() == nullptr ||
      static_cast<TRadioButton*>(control)->Checked()) {
    return false;
  }
  for (TControl* sibling : control->Parent()->Controls()) {
    if (sibling->native()->kind == NativeKind::kRadioButton &&
        static_cast<TRadioButton*>(sibling)->Checked()) {
      return true;
    }
  }
  return false;
}

// The form's button marked so (TButton::SetDefault or SetCancel) that can
// be clicked now, or null.
TButton* MarkedButton(TForm* form, bool cancel) {
  std::vector<TWinControl*> controls;
  CollectFocusable(form, &controls);
  for (TWinControl* control : controls) {
    if (control->native()->kind != NativeKind::kButton) continue;
    const TControl::Native* native = control->native();
    if ((cancel ? native->cancel_button : native->default_button) &&
        ::IsWindowVisible(native->hwnd) && ::IsWindowEnabled(native->hwnd))
      return static_cast<TButton*>(control);
  }
  return nullptr;
}

bool TakesTab(TWinControl* control) {
  const HWND hwnd = control->native()->hwnd;
  return control->TabStop() && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd) &&
         !IsPassedOverRadioButton(control);
}

// Moves the focus along the form's tab chain, wrapping around.
void MoveFocus(TForm* form, bool backwards) {
  const std::vector<TWinControl*> chain = TabChain(form);
  if (chain.empty()) return;
  const HWND focus = ::GetFocus();
  std::size_t at = chain.size();
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const HWND hwnd = chain[i]->native()->hwnd;
    if (hwnd == focus || ::IsChild(hwnd, focus)) at = i;
  }
  const std::size_t n = chain.size();
  std::size_t next = at == n ? (backwards ? n - 1 : 0) : at;
  for (std::size_t step = 0; step < n; ++step) {
    if (at != n || step > 0) next = backwards ? (next + n - 1) % n : (next + 1) % n;
    if (TakesTab(chain[next])) {
      chain[next]->SetFocus();
      if (chain[next]->native()->kind == NativeKind::kEdit)
        ::SendMessageW(chain[next]->native()->hwnd, EM_SETSEL, 0, -1);
      return;
    }
  }
}

}  // namespace

namespace win32 {

bool PreTranslate(MSG* message) {
  TForm* form = FormOf(message->hwnd);
  if (form == nullptr) return false;
  if (message->message == WM_KEYDOWN &&
      (message->wParam == VK_RETURN || message->wParam == VK_ESCAPE)) {
    // Enter clicks the focused push button, elsewhere the default button;
    // Escape the cancel button. Either does nothing else.
    TButton* clicked = nullptr;
    if (message->wParam == VK_RETURN) {
      TControl* focused = ControlOf(::GetFocus());
      clicked = focused != nullptr && focused->native()->kind == NativeKind::kButton
                    ? static_cast<TButton*>(focused)
                    : MarkedButton(form, false);
    } else {
      clicked = MarkedButton(form, true);
    }
    if (clicked != nullptr) clicked->Click();
    return true;
  }
  if (message->message == WM_KEYDOWN && message->wParam == VK_TAB &&
      (::GetKeyState(VK_CONTROL) & 0x8000) == 0) {
    MoveFocus(form, (::GetKeyState(VK_SHIFT) & 0x8000) != 0);
    return true;
  }
  if (message->message == WM_CHAR &&
      (message->wParam == L'\r' || message->wParam == 27 || message->wParam == L'\t'))
    return true;
  return ::IsDialogMessageW(form->native()->hwnd, message) != FALSE;
}

}  // namespace win32

TForm::TForm(TForm* owner)
    : TWinControl(nullptr, NewForm(owner != nullptr ? owner->native()->hwnd : nullptr)) {
  win32::Attach(this);
  win32::MakeDropTarget(this);
}

TForm::~TForm() = default;

std::string TForm::Caption() const { return win32::WindowText(native()->hwnd); }
void TForm::SetCaption(std::string_view caption) {
  ::SetWindowTextW(native()->hwnd, win32::Wide(caption).c_str());
}

TBorderStyle TForm::BorderStyle() const { return native()->border; }

void TForm::SetBorderStyle(TBorderStyle style) {
  const int width = ClientWidth();
  const int height = ClientHeight();
  native()->border = style;
  ::SetWindowLongPtrW(native()->hwnd, GWL_STYLE, StyleOf(style));
  ::SetWindowPos(native()->hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
  SetClientSize(width, height);
}

int TForm::ClientWidth() const {
  RECT client;
  ::GetClientRect(native()->hwnd, &client);
  return win32::Designed(client.right, native()->dpi);
}

int TForm::ClientHeight() const {
  RECT client;
  ::GetClientRect(native()->hwnd, &client);
  return win32::Designed(client.bottom, native()->dpi);
}

// The frame as the system draws it now: on a monitor of more dots it may
// or may not grow with them.
void TForm::SetClientSize(int width, int height) {
  const int dpi = native()->dpi;
  const SIZE frame = win32::FrameSize(native()->hwnd);
  ::SetWindowPos(native()->hwnd, nullptr, 0, 0, win32::Scaled(width, dpi) + frame.cx,
                 win32::Scaled(height, dpi) + frame.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetMinClientSize(int width, int height) {
  native()->min_client_width = width;
  native()->min_client_height = height;
}

// The place is a point of the screen, as designed, not a length: it is not
// scaled (win32::Scaled); the size the window has is.
void TForm::SetDesignedPosition(int left, int top) {
  RECT outer;
  ::GetWindowRect(native()->hwnd, &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{left, top}, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcWork;
  // Moved as little as keeps all of it inside; the top-left corner (and the
  // caption) stays inside when it is larger than the area.
  int x = std::min<int>(left, area.right - width);
  int y = std::min<int>(top, area.bottom - height);
  x = std::max<int>(x, area.left);
  y = std::max<int>(y, area.top);
  ::SetWindowPos(native()->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetTabOrder(const std::vector<TWinControl*>& order) {
  for (std::size_t i = 1; i < order.size(); ++i)
    native()->tab_pairs.emplace_back(order[i - 1], order[i]);
}

void TForm::ShowModal() {
  const HWND self = native()->hwnd;
  // The program's other windows take no input while the form is up.
  std::vector<HWND> disabled;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND hwnd, LPARAM list) -> BOOL {
        if (::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd))
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&disabled));
  disabled.erase(std::remove(disabled.begin(), disabled.end(), self), disabled.end());
  for (HWND hwnd : disabled) ::EnableWindow(hwnd, FALSE);

  Show();
  native()->modal_running = true;
  MSG message;
  while (native()->visible && !terminated) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      terminated = true;
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    Dispatch(&message);
  }
  native()->modal_running = false;
  for (HWND hwnd : disabled) ::EnableWindow(hwnd, TRUE);
  ::ShowWindow(self, SW_HIDE);
  native()->visible = false;
}

void TForm::Show() {
  native()->visible = true;
  ::ShowWindow(native()->hwnd, SW_SHOW);
  ::SetForegroundWindow(native()->hwnd);
  // The control given the focus while the form was hidden, else its default
  // button: not the form itself, where no key reaches a control.
  TWinControl* focus = native()->pending_focus;
  native()->pending_focus = nullptr;
  if (focus == nullptr) focus = MarkedButton(this, false);
  if (focus != nullptr) focus->SetFocus();
}

void TForm::Close() {
  if (OnClose) {
    const TNotifyEvent event = OnClose;
    event();
    return;
  }
  native()->visible = false;
  ::ShowWindow(native()->hwnd, SW_HIDE);
}

void ProcessMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      terminated = true;
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Dispatch(&message);
  }
}

namespace win32 {

void RunMessageLoop() {
  MSG message;
  while (!terminated && ::GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(&message);
  terminated = true;
}

}  // namespace win32

void Terminate() {
  terminated = true;
  ::PostQuitMessage(0);
}

void EndModalLoops() {
  // A popup menu runs its own loop too; it closes without a choice.
  ::EndMenu();
  std::vector<HWND> windows;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND hwnd, LPARAM list) -> BOOL {
        if (::IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  for (HWND hwnd : windows) {
    wchar_t name[8] = {};
    ::GetClassNameW(hwnd, name, 8);
    // The system's dialogs (message box, task dialog, folder dialog) run
    // their own loops on this thread: ended as Cancel ends them.
    if (std::wstring_view(name) == L"#32770") {
      ::EndDialog(hwnd, IDCANCEL);
      continue;
    }
    TControl* control = win32::ControlOf(hwnd);
    if (control != nullptr && control->native()->kind == NativeKind::kForm &&
        control->native()->modal_running) {
      control->native()->visible = false;
      // Wakes its loop, which waits for a message.
      ::PostMessageW(hwnd, WM_NULL, 0, 0);
    }
  }
}

int TitleBarTextWidth(std::string_view text) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  metrics.lfCaptionFont.lfWeight = FW_BOLD;
  const HFONT font = ::CreateFontIndirectW(&metrics.lfCaptionFont);
  const HDC dc = ::GetDC(nullptr);
  const HGDIOBJ old = ::SelectObject(dc, font);
  const std::wstring wide = win32::Wide(text);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  ::DeleteObject(font);
  // The metrics are those of the system's DPI; the width, a designed one.
  return win32::Designed(size.cx, win32::SystemDpi(nullptr));
}

}  // namespace zorvel::vcl
