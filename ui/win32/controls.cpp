// The controls of the control layer as Win32 controls: EDIT, BUTTON,
// LISTBOX and STATIC windows, and a container window of our own for forms and
// group boxes, which routes its children's notifications to their events.
#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "ui/win32/native.h"
// After windows.h (native.h):
#include <commctrl.h>

namespace zorvel::vcl {

namespace win32 {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int units =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(units, 0)), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), units);
  return out;
}

std::string Utf8(const wchar_t* text, std::size_t length) {
  if (length == 0) return {};
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                          nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), bytes, nullptr,
                        nullptr);
  return out;
}

std::string Utf8(const std::wstring& text) { return Utf8(text.data(), text.size()); }

int Scaled(int designed, int dpi) { return ::MulDiv(designed, dpi, 96); }
int Designed(int pixels, int dpi) { return ::MulDiv(pixels, 96, dpi); }

namespace {

// A function of user32 that older systems lack, or null.
template <typename Function>
Function User32(const char* name) {
  const FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name);
  // Through the generic function type, which every function type converts to.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

int SystemDpi(HWND hwnd) {
  static const auto get_dpi = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  if (get_dpi != nullptr && hwnd != nullptr) {
    const UINT dpi = get_dpi(hwnd);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  const HDC dc = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSX);
  ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

int DpiOf(HWND hwnd) {
  const HWND root = ::GetAncestor(hwnd, GA_ROOT);
  const TControl* form = ControlOf(root);
  if (form != nullptr && form->native()->kind == NativeKind::kForm) return form->native()->dpi;
  return SystemDpi(root != nullptr ? root : hwnd);
}

SIZE FrameSize(HWND hwnd) {
  RECT outer;
  RECT client;
  ::GetWindowRect(hwnd, &outer);
  ::GetClientRect(hwnd, &client);
  return {(outer.right - outer.left) - client.right, (outer.bottom - outer.top) - client.bottom};
}

HFONT JapaneseFont(const wchar_t* face, bool bold, BYTE pitch, int dpi) {
  static std::map<std::tuple<std::wstring, bool, BYTE, int>, HFONT> made;
  HFONT& font = made[{face, bold, pitch, dpi}];
  if (font != nullptr) return font;
  LOGFONTW logfont{};
  logfont.lfHeight = -Scaled(12, dpi);
  logfont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  logfont.lfCharSet = SHIFTJIS_CHARSET;
  // The designed fonts draw their small sizes from bitmaps, without
  // smoothing, and make bold by striking each stroke twice. Smoothed, a bold
  // without a bold face of its own (Wine's replacements) only spreads its
  // strokes into grey, and reads as plain.
  logfont.lfQuality = bold ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY;
  logfont.lfPitchAndFamily = pitch;
  ::lstrcpynW(logfont.lfFaceName, face, LF_FACESIZE);
  font = ::CreateFontIndirectW(&logfont);
  return font;
}

namespace {

std::wstring& WindowFontFace() {
  // "ＭＳ Ｐゴシック"
  static std::wstring face = L"\xFF2D\xFF33 \xFF30\x30B4\x30B7\x30C3\x30AF";
  return face;
}

}  // namespace

HFONT WindowFont(bool bold, HWND hwnd) {
  return JapaneseFont(WindowFontFace().c_str(), bold, DEFAULT_PITCH, DpiOf(hwnd));
}

std::wstring SetWindowFontFace(std::wstring face) {
  std::swap(WindowFontFace(), face);
  return face;
}

void Attach(TControl* control) {
  control->native()->owner = control;
  ::SetWindowLongPtrW(control->native()->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
}

TControl* ControlOf(HWND hwnd) {
  return hwnd == nullptr ? nullptr
                         : reinterpret_cast<TControl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

std::string WindowText(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = ::GetWindowTextW(hwnd, text.data(), length + 1);
  return Utf8(text.data(), static_cast<std::size_t>(std::max(got, 0)));
}

namespace {

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

// A notification of a child: its control's event.
void Notify(HWND child, WORD code) {
  TControl* control = ControlOf(child);
  if (control == nullptr) return;
  TNotifyEvent event;
  switch (control->native()->kind) {
    case NativeKind::kButton:
      if (code == BN_CLICKED) event = static_cast<TButton*>(control)->OnClick;
      break;
    case NativeKind::kCheckBox:
      if (code == BN_CLICKED) event = static_cast<TCheckBox*>(control)->OnClick;
      break;
    case NativeKind::kRadioButton:
      if (code == BN_CLICKED) event = static_cast<TRadioButton*>(control)->OnClick;
      break;
    case NativeKind::kEdit:
      if (code == EN_CHANGE) event = static_cast<TEdit*>(control)->OnChange;
      break;
    case NativeKind::kListBox:
      if (code == LBN_SELCHANGE) event = static_cast<TListBox*>(control)->OnClick;
      break;
    default:
      break;
  }
  // A copy runs: the handler may replace the control's event.
  if (event) event();
}

// A group box's etched frame, its caption on the frame line at the left.
void PaintGroupBox(HWND hwnd, bool bold) {
  PAINTSTRUCT paint;
  const HDC dc = ::BeginPaint(hwnd, &paint);
  RECT client;
  ::GetClientRect(hwnd, &client);
  const HGDIOBJ old = ::SelectObject(dc, WindowFont(bold, hwnd));
  const int dpi = DpiOf(hwnd);
  const std::wstring caption = Wide(WindowText(hwnd));
  SIZE text{};
  ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
  RECT frame = client;
  frame.top += text.cy / 2;
  ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (!caption.empty()) {
    RECT room{Scaled(8, dpi), 0, Scaled(12, dpi) + text.cx, text.cy};
    ::FillRect(dc, &room, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    ::TextOutW(dc, Scaled(10, dpi), 0, caption.c_str(), static_cast<int>(caption.size()));
  }
  ::SelectObject(dc, old);
  ::EndPaint(hwnd, &paint);
}

LRESULT CALLBACK ContainerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  TControl* self = ControlOf(hwnd);
  switch (message) {
    case WM_COMMAND:
      if (lparam != 0) Notify(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      TControl* from = ControlOf(header->hwndFrom);
      LRESULT result = 0;
      if (from != nullptr && from->native()->kind == NativeKind::kFileList &&
          FileListNotify(from, header, &result)) {
        return result;
      }
      break;
    }
    case WM_SIZE:
      if (self != nullptr) ApplyAnchors(static_cast<TWinControl*>(self));
      break;
    case kDroppedFilesMessage:
      if (self != nullptr && self->native()->kind == NativeKind::kForm) {
        const std::vector<std::string> paths = std::move(self->native()->dropped);
        self->native()->dropped.clear();
        static_cast<TForm*>(self)->DropFiles(paths);
        return 0;
      }
      break;
    case WM_CLOSE:
      if (self != nullptr && self->native()->kind == NativeKind::kForm) {
        static_cast<TForm*>(self)->Close();
        return 0;
      }
      break;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
      // The session ends (a logout, a shutdown) and the program with it once
      // this returns: the program is asked to end (its running operation
      // stops, the settings are saved), or else the form that decides its
      // own closing (the main window) closes as by its close box. The
      // question is answered yes: the program never holds the session up.
      if ((message == WM_QUERYENDSESSION || wparam != FALSE) && self != nullptr &&
          self->native()->kind == NativeKind::kForm && static_cast<TForm*>(self)->OnClose) {
        if (OnEndRequest) {
          const TNotifyEvent request = OnEndRequest;
          request();
        } else {
          static_cast<TForm*>(self)->Close();
        }
        return message == WM_QUERYENDSESSION ? TRUE : 0;
      }
      break;
    case WM_GETMINMAXINFO:
      if (self != nullptr && self->native()->kind == NativeKind::kForm &&
          self->native()->min_client_width > 0) {
        const int dpi = self->native()->dpi;
        const SIZE frame = FrameSize(hwnd);
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = {Scaled(self->native()->min_client_width, dpi) + frame.cx,
                                Scaled(self->native()->min_client_height, dpi) + frame.cy};
        return 0;
      }
      break;
    case WM_DPICHANGED:
      if (self != nullptr && self->native()->kind == NativeKind::kForm) {
        ChangeDpi(static_cast<TForm*>(self), LOWORD(wparam), *reinterpret_cast<RECT*>(lparam));
        return 0;
      }
      break;
    case WM_PAINT:
      if (self != nullptr && self->native()->kind == NativeKind::kGroupBox) {
        PaintGroupBox(hwnd, self->native()->bold);
        return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Labels, check boxes and group frames on the window's background.
      const HDC dc = reinterpret_cast<HDC>(wparam);
      ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
      ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wparam, lparam);
}

int next_id = 100;

// A child window of `parent`'s container, in the windows' font.
HWND CreateChild(TWinControl* parent, const wchar_t* window_class, DWORD style, DWORD ex_style) {
  const HWND owner = parent->native()->hwnd;
  const HWND hwnd = ::CreateWindowExW(
      ex_style, window_class, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
      owner, reinterpret_cast<HMENU>(static_cast<INT_PTR>(next_id++)), Instance(), nullptr);
  ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(false, owner)), FALSE);
  return hwnd;
}

TControl::Native* MakeNative(NativeKind kind, HWND hwnd) {
  auto* native = new TControl::Native{};
  native->kind = kind;
  native->hwnd = hwnd;
  return native;
}

TControl::Native* NewChild(NativeKind kind, TWinControl* parent, const wchar_t* window_class,
                           DWORD style, DWORD ex_style = 0) {
  return MakeNative(kind, CreateChild(parent, window_class, style, ex_style));
}

// The size `text` takes in the label's font: one line, or wrapped at `width`.
SIZE MeasureText(HWND hwnd, const std::wstring& text, bool bold, int width) {
  const HDC dc = ::GetDC(hwnd);
  const HGDIOBJ old = ::SelectObject(dc, WindowFont(bold, hwnd));
  RECT rect{0, 0, width > 0 ? width : 0, 0};
  UINT format = DT_CALCRECT | DT_NOPREFIX | DT_LEFT | DT_TOP;
  format |= width > 0 ? DT_WORDBREAK : DT_SINGLELINE;
  ::DrawTextW(dc, text.empty() ? L" " : text.c_str(), -1, &rect, format);
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  if (text.empty()) rect.right = 0;
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// Places the control's window at designed bounds, in its form's pixels.
void PlaceWindow(const TControl* control, const TBounds& b, UINT flags) {
  const HWND hwnd = control->native()->hwnd;
  const int dpi = DpiOf(hwnd);
  ::SetWindowPos(hwnd, nullptr, Scaled(b.left, dpi), Scaled(b.top, dpi), Scaled(b.width, dpi),
                 Scaled(b.height, dpi), flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A label sized to its text, its left and top kept. The text is measured in
// the font's pixels, which size the window as they are.
void FitLabel(TControl* label, int designed_width, int designed_height) {
  TControl::Native* native = label->native();
  const int dpi = DpiOf(native->hwnd);
  const std::wstring text = Wide(WindowText(native->hwnd));
  const TBounds now = label->Bounds();
  SIZE size;
  if (native->word_wrap) {
    const int width = Scaled(designed_width > 0 ? designed_width : now.width, dpi);
    size = MeasureText(native->hwnd, text, native->bold, std::max(width, 1));
    size.cx = width;
    size.cy =
        std::max<LONG>(size.cy, Scaled(designed_height > 0 ? designed_height : now.height, dpi));
  } else {
    size = MeasureText(native->hwnd, text, native->bold, 0);
  }
  ::SetWindowPos(native->hwnd, nullptr, Scaled(now.left, dpi), Scaled(now.top, dpi), size.cx,
                 size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  PlaceFollowers(label);
}

}  // namespace

// A push button as wide as its caption needs in the font it is drawn in, at
// least as wide as placed; its left edge kept, what follows it pushed.
void FitButton(TControl* button) {
  TControl::Native* n = button->native();
  const int dpi = DpiOf(n->hwnd);
  const std::wstring caption = Wide(WindowText(n->hwnd));
  if (caption.empty()) return;
  const HDC dc = ::GetDC(n->hwnd);
  const HGDIOBJ old = ::SelectObject(dc, WindowFont(n->bold, n->hwnd));
  RECT rect{0, 0, 0, 0};
  // The caption as drawn: an access key's "&" takes no room.
  ::DrawTextW(dc, caption.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_LEFT | DT_TOP);
  ::SelectObject(dc, old);
  ::ReleaseDC(n->hwnd, dc);
  // The button's frame and the room the system keeps inside it.
  const int needed = (rect.right - rect.left) + 2 * ::GetSystemMetrics(SM_CXEDGE) + Scaled(2, dpi);
  // In designed pixels, rounded up: a pixel short cuts the last letter.
  const int designed_needed = (needed * 96 + dpi - 1) / dpi;
  const TBounds b = button->Bounds();
  const int width = std::max(n->placed_width, designed_needed);
  if (width == b.width) return;
  PlaceWindow(button, {b.left, b.top, width, b.height}, SWP_NOMOVE);
  PlaceFollowers(button);
}

namespace {

// Every control `container` holds, depth first, each before its own.
void CollectAll(TWinControl* container, std::vector<TControl*>* out) {
  for (TControl* child : container->Controls()) {
    out->push_back(child);
    const NativeKind kind = child->native()->kind;
    if (kind == NativeKind::kGroupBox) CollectAll(static_cast<TWinControl*>(child), out);
  }
}

}  // namespace

const wchar_t* ContainerClass() {
  static const wchar_t* name = [] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // A resized group box draws its frame anew, not only the strip it gained.
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = ContainerProc;
    window_class.hInstance = Instance();
    window_class.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    // The program's icon (zorvel.rc), in the task bar and Alt+Tab; none in a
    // test program, which has no such resource.
    window_class.hIcon = ::LoadIconW(Instance(), MAKEINTRESOURCEW(1));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = L"ZorvelContainer";
    ::RegisterClassExW(&window_class);
    return L"ZorvelContainer";
  }();
  return name;
}

void PlaceFollowers(TControl* control) {
  const TBounds lead = control->Bounds();
  for (TControl* follower : control->native()->followers) {
    TControl::Native* n = follower->native();
    TBounds b = follower->Bounds();
    const int left = std::max(n->placed_left, lead.left + lead.width + n->follow_gap);
    if (left == b.left) continue;
    // A control anchored to both sides keeps its right edge where its
    // anchor holds it: pushed, it gives up width rather than run under what
    // stands right of it.
    if ((n->anchors & (akLeft | akRight)) == (akLeft | akRight))
      b.width = std::max(0, b.left + b.width - left);
    b.left = left;
    PlaceWindow(follower, b, SWP_NOCOPYBITS);
    PlaceFollowers(follower);
  }
  for (TControl* follower : control->native()->followers_below) {
    TControl::Native* n = follower->native();
    TBounds b = follower->Bounds();
    const int top = std::max(n->placed_top, lead.top + lead.height + n->below_gap);
    if (top == b.top) continue;
    // Anchored to the top and the bottom, it keeps its bottom edge.
    if ((n->anchors & (akTop | akBottom)) == (akTop | akBottom))
      b.height = std::max(0, b.top + b.height - top);
    b.top = top;
    PlaceWindow(follower, b, SWP_NOCOPYBITS);
    PlaceFollowers(follower);
  }
}

namespace {

// The widest of the items first..end-1 of the list box `hwnd`, in pixels.
int WidestItem(HWND hwnd, int first, int end) {
  const HDC dc = ::GetDC(hwnd);
  const HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  int widest = 0;
  std::wstring text;
  for (int i = first; i < end; ++i) {
    const LRESULT length = ::SendMessageW(hwnd, LB_GETTEXTLEN, i, 0);
    if (length == LB_ERR) continue;
    text.assign(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got = ::SendMessageW(hwnd, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    SIZE size{};
    if (got != LB_ERR) ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(got), &size);
    widest = std::max<int>(widest, size.cx);
  }
  ::SelectObject(dc, old);
  ::ReleaseDC(hwnd, dc);
  return widest;
}

}  // namespace

void FitListBox(TControl* list, int added) {
  TControl::Native* n = list->native();
  const HWND hwnd = n->hwnd;
  const int count = static_cast<int>(::SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
  // An added item is measured alone: a list filled item by item is measured
  // once per item, not once per item for every item before it.
  if (added >= 0 && n->widest_item >= 0) {
    n->widest_item = std::max(n->widest_item, WidestItem(hwnd, added, added + 1));
  } else {
    n->widest_item = WidestItem(hwnd, 0, count);
  }
  const int widest = n->widest_item;
  // The list draws its items a pixel or two in from its edge; its frame and
  // its scroll bar (while the items overflow) take the rest.
  RECT outer;
  ::GetWindowRect(hwnd, &outer);
  const int edge = ::GetSystemMetrics(SM_CXEDGE);
  const int item_height = static_cast<int>(::SendMessageW(hwnd, LB_GETITEMHEIGHT, 0, 0));
  const bool scrolls = item_height > 0 && count * item_height > outer.bottom - outer.top - 2 * edge;
  const int needed = widest + 2 + 2 * edge + (scrolls ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
  const int dpi = DpiOf(hwnd);
  // In designed pixels, rounded up: a pixel short cuts the last letter.
  const int designed_needed = (needed * 96 + dpi - 1) / dpi;
  const int width = std::max(n->placed_width, count == 0 ? 0 : designed_needed);
  const TBounds b = list->Bounds();
  if (width == b.width) return;
  PlaceWindow(list, {b.left, b.top, width, b.height}, SWP_NOMOVE);
  PlaceFollowers(list);
}

void ApplyAnchors(TWinControl* container) {
  RECT pixels;
  ::GetClientRect(container->native()->hwnd, &pixels);
  const int dpi = DpiOf(container->native()->hwnd);
  const RECT client{0, 0, Designed(pixels.right, dpi), Designed(pixels.bottom, dpi)};
  for (TControl* child : container->Controls()) {
    const TControl::Native* n = child->native();
    if ((n->anchors & (akRight | akBottom)) == 0) continue;
    TBounds b = child->Bounds();
    // A label's size is its text's: anchors move it, never stretch it.
    const bool sized_by_text = n->kind == NativeKind::kLabel;
    if (n->anchors & akRight) {
      if (sized_by_text && (n->anchors & akLeft)) {
        // Its left edge holds it.
      } else if (n->anchors & akLeft) {
        b.width = std::max(0, static_cast<int>(client.right) - b.left - n->right_gap);
      } else {
        b.left = static_cast<int>(client.right) - b.width - n->right_gap;
      }
    }
    if (n->anchors & akBottom) {
      if (sized_by_text && (n->anchors & akTop)) {
        // Its top edge holds it.
      } else if (n->anchors & akTop) {
        b.height = std::max(0, static_cast<int>(client.bottom) - b.top - n->bottom_gap);
      } else {
        b.top = static_cast<int>(client.bottom) - b.height - n->bottom_gap;
      }
    }
    // Drawn anew where it now stands: the pixels of its old place may hold
    // what a sibling drew there meanwhile.
    PlaceWindow(child, b, SWP_NOCOPYBITS);
    PlaceFollowers(child);
  }
}

void ChangeDpi(TForm* form, int dpi, const RECT& suggested) {
  std::vector<TControl*> controls;
  CollectAll(form, &controls);
  std::vector<TBounds> designed;
  for (const TControl* control : controls) designed.push_back(control->Bounds());
  const int old_dpi = form->native()->dpi;
  form->native()->dpi = dpi;
  ::SendMessageW(form->native()->hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(WindowFont(false, form->native()->hwnd)), FALSE);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    TControl* control = controls[i];
    TControl::Native* n = control->native();
    ::SendMessageW(n->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(n->bold, n->hwnd)),
                   FALSE);
    PlaceWindow(control, designed[i], 0);
    if (n->kind == NativeKind::kLabel) FitLabel(control, designed[i].width, designed[i].height);
    if (n->kind == NativeKind::kListBox) FitListBox(control);
    if (n->kind == NativeKind::kButton) FitButton(control);
    if (n->kind == NativeKind::kFileList && n->extent > 0) {
      n->extent = ::MulDiv(n->extent, dpi, old_dpi);
      ::SendMessageW(n->hwnd, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(n->extent, 0));
    }
  }
  for (TControl* control : controls) PlaceFollowers(control);
  ::SetWindowPos(form->native()->hwnd, nullptr, suggested.left, suggested.top,
                 suggested.right - suggested.left, suggested.bottom - suggested.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(form->native()->hwnd, nullptr, TRUE);
}

namespace {

// The tool entry of the control `native` in its form's tooltip window.
TTTOOLINFOW ToolOf(TControl::Native* native, const std::wstring& text) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  const HWND parent = ::GetParent(native->hwnd);
  tool.hwnd = parent != nullptr && native->kind != NativeKind::kForm ? parent : native->hwnd;
  tool.uId = reinterpret_cast<UINT_PTR>(native->hwnd);
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  return tool;
}

// The tooltip window of the form `hwnd` belongs to; made when `make`.
HWND ToolTipWindow(HWND hwnd, bool make) {
  TControl* form = ControlOf(::GetAncestor(hwnd, GA_ROOT));
  if (form == nullptr || form->native()->kind != NativeKind::kForm) return nullptr;
  TControl::Native* n = form->native();
  if (n->tooltip == nullptr && make) {
    // Owned by the form, it goes with it.
    n->tooltip =
        ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                          WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, n->hwnd, nullptr, Instance(), nullptr);
    // Long texts wrap instead of running off the screen.
    ::SendMessageW(n->tooltip, TTM_SETMAXTIPWIDTH, 0, Scaled(400, n->dpi));
  }
  return n->tooltip;
}

}  // namespace

void RemoveHint(TControl::Native* native) {
  const HWND tip = ToolTipWindow(native->hwnd, false);
  if (tip == nullptr) return;
  const std::wstring none;
  TTTOOLINFOW tool = ToolOf(native, none);
  ::SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ShowHint(TControl::Native* native) {
  RemoveHint(native);
  if (native->hint.empty()) return;
  const HWND tip = ToolTipWindow(native->hwnd, true);
  if (tip == nullptr) return;
  const std::wstring text = Wide(native->hint);
  TTTOOLINFOW tool = ToolOf(native, text);
  ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace win32

using win32::Wide;
using win32::WindowText;

// ---- TControl ----

void TControl::ReleaseNative(Native* native) {
  if (native == nullptr) return;
  // A control that goes follows no other, and none follows it.
  if (native->leader != nullptr) std::erase(native->leader->native()->followers, native->owner);
  for (TControl* follower : native->followers) follower->native()->leader = nullptr;
  if (native->leader_above != nullptr)
    std::erase(native->leader_above->native()->followers_below, native->owner);
  for (TControl* follower : native->followers_below) follower->native()->leader_above = nullptr;
  // A control that goes leaves its form's tab order.
  if (native->owner != nullptr && native->kind != NativeKind::kForm) {
    if (TControl* root = win32::ControlOf(::GetAncestor(native->hwnd, GA_ROOT));
        root != nullptr && root->native()->kind == NativeKind::kForm) {
      std::erase_if(root->native()->tab_pairs, [&](const auto& pair) {
        return pair.first == native->owner || pair.second == native->owner;
      });
    }
  }
  if (!native->hint.empty()) win32::RemoveHint(native);
  if (native->kind == NativeKind::kForm) win32::ReleaseDropTarget(native);
  if (native->hwnd != nullptr) {
    ::SetWindowLongPtrW(native->hwnd, GWLP_USERDATA, 0);
    ::DestroyWindow(native->hwnd);
  }
  delete native;
}

void TControl::SetName(std::string_view name) { name_ = std::string(name); }

void TControl::SetBounds(int left, int top, int width, int height) {
  native_->placed_left = left;
  if (native_->leader != nullptr) {
    const TBounds lead = native_->leader->Bounds();
    left = std::max(left, lead.left + lead.width + native_->follow_gap);
  }
  native_->placed_top = top;
  if (native_->leader_above != nullptr) {
    const TBounds lead = native_->leader_above->Bounds();
    top = std::max(top, lead.top + lead.height + native_->below_gap);
  }
  native_->placed_width = width;
  win32::PlaceWindow(this, {left, top, width, height}, 0);
  if (native_->kind == NativeKind::kLabel) win32::FitLabel(this, width, height);
  if (native_->kind == NativeKind::kListBox) win32::FitListBox(this);
  if (native_->kind == NativeKind::kButton) win32::FitButton(this);
  win32::PlaceFollowers(this);
}

TBounds TControl::Bounds() const {
  RECT rect;
  ::GetWindowRect(native_->hwnd, &rect);
  const HWND parent = ::GetParent(native_->hwnd);
  if (parent != nullptr && native_->kind != NativeKind::kForm) {
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  }
  // Each designed length of SetBounds comes back as it was given.
  const int dpi = win32::DpiOf(native_->hwnd);
  return {win32::Designed(rect.left, dpi), win32::Designed(rect.top, dpi),
          win32::Designed(rect.right - rect.left, dpi),
          win32::Designed(rect.bottom - rect.top, dpi)};
}

void TControl::SetAnchors(TAnchors anchors) {
  native_->anchors = anchors;
  if (parent_ == nullptr) return;
  RECT client;
  ::GetClientRect(parent_->native()->hwnd, &client);
  const int dpi = win32::DpiOf(native_->hwnd);
  const TBounds b = Bounds();
  native_->right_gap = win32::Designed(client.right, dpi) - (b.left + b.width);
  native_->bottom_gap = win32::Designed(client.bottom, dpi) - (b.top + b.height);
}

bool TControl::Enabled() const { return ::IsWindowEnabled(native_->hwnd) != FALSE; }
void TControl::SetEnabled(bool enabled) { ::EnableWindow(native_->hwnd, enabled ? TRUE : FALSE); }

bool TControl::Visible() const { return native_->visible; }
void TControl::SetVisible(bool visible) {
  native_->visible = visible;
  ::ShowWindow(native_->hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

std::string TControl::AccessibleName() const { return native_->accessible_name; }
void TControl::SetAccessibleName(std::string_view name) {
  native_->accessible_name = std::string(name);
}

bool TControl::Bold() const { return native_->bold; }
void TControl::SetBold(bool bold) {
  native_->bold = bold;
  ::SendMessageW(native_->hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(win32::WindowFont(bold, native_->hwnd)), TRUE);
  ::InvalidateRect(native_->hwnd, nullptr, TRUE);
  if (native_->kind == NativeKind::kLabel) win32::FitLabel(this, 0, 0);
  if (native_->kind == NativeKind::kButton) win32::FitButton(this);
}

void TControl::SetFollows(TControl* leader, int gap) {
  if (native_->leader != nullptr) std::erase(native_->leader->native()->followers, this);
  native_->leader = leader;
  native_->follow_gap = gap;
  native_->placed_left = Bounds().left;
  if (leader != nullptr) {
    leader->native()->followers.push_back(this);
    win32::PlaceFollowers(leader);
  }
}

void TControl::SetFollowsBelow(TControl* leader, int gap) {
  if (native_->leader_above != nullptr)
    std::erase(native_->leader_above->native()->followers_below, this);
  native_->leader_above = leader;
  native_->below_gap = gap;
  native_->placed_top = Bounds().top;
  if (leader != nullptr) {
    leader->native()->followers_below.push_back(this);
    win32::PlaceFollowers(leader);
  }
}

// On top of its siblings where they overlap. (Screen readers here read the
// children in the windows' order, topmost first.)
void TControl::BringToFront() {
  ::SetWindowPos(native_->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

std::string TControl::Hint() const { return native_->hint; }
void TControl::SetHint(std::string_view hint) {
  if (native_->hint == hint) return;
  win32::RemoveHint(native_);
  native_->hint = std::string(hint);
  win32::ShowHint(native_);
}

// ---- TWinControl ----

void TWinControl::SetFocus() {
  // A hidden form's control takes the focus when the form is shown.
  const HWND root = ::GetAncestor(native()->hwnd, GA_ROOT);
  if (root != nullptr && !::IsWindowVisible(root)) {
    if (TControl* form = win32::ControlOf(root); form != nullptr && form != this) {
      form->native()->pending_focus = this;
      return;
    }
  }
  ::SetFocus(native()->hwnd);
}
bool TWinControl::Focused() const { return ::GetFocus() == native()->hwnd; }

bool TWinControl::TabStop() const {
  return (::GetWindowLongPtrW(native()->hwnd, GWL_STYLE) & WS_TABSTOP) != 0;
}
void TWinControl::SetTabStop(bool stop) {
  LONG_PTR style = ::GetWindowLongPtrW(native()->hwnd, GWL_STYLE);
  style = stop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
  ::SetWindowLongPtrW(native()->hwnd, GWL_STYLE, style);
}

// ---- TEdit ----

TEdit::TEdit(TWinControl* parent)
    : TWinControl(parent,
                  win32::NewChild(NativeKind::kEdit, parent, L"EDIT",
                                  WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, WS_EX_CLIENTEDGE)) {
  win32::Attach(this);
}

std::string TEdit::Text() const { return WindowText(native()->hwnd); }

void TEdit::SetText(std::string_view text) {
  if (Text() == text) return;
  // The typing limit binds typing only: the system's limit is lifted while
  // the program sets a longer text, then put back at the larger of the two.
  const std::wstring wide = Wide(text);
  ::SendMessageW(native()->hwnd, EM_SETLIMITTEXT, 0, 0);
  ::SetWindowTextW(native()->hwnd, wide.c_str());
  SetMaxLength(native()->max_length);
}

int TEdit::MaxLength() const { return native()->max_length; }

void TEdit::SetMaxLength(int limit) {
  native()->max_length = std::max(limit, 0);
  const int length = ::GetWindowTextLengthW(native()->hwnd);
  const WPARAM system_limit =
      limit <= 0 ? 0 : static_cast<WPARAM>(std::max(limit, length));  // 0: the system's maximum
  ::SendMessageW(native()->hwnd, EM_SETLIMITTEXT, system_limit, 0);
}

bool TEdit::ReadOnly() const {
  return (::GetWindowLongPtrW(native()->hwnd, GWL_STYLE) & ES_READONLY) != 0;
}
void TEdit::SetReadOnly(bool read_only) {
  ::SendMessageW(native()->hwnd, EM_SETREADONLY, read_only ? TRUE : FALSE, 0);
}

// ---- TButton ----

TButton::TButton(TWinControl* parent)
    : TWinControl(parent, win32::NewChild(NativeKind::kButton, parent, L"BUTTON",
                                          WS_TABSTOP | BS_PUSHBUTTON)) {
  win32::Attach(this);
}

std::string TButton::Caption() const { return WindowText(native()->hwnd); }
void TButton::SetCaption(std::string_view caption) {
  ::SetWindowTextW(native()->hwnd, Wide(caption).c_str());
  win32::FitButton(this);
}

bool TButton::Default() const { return native()->default_button; }
void TButton::SetDefault(bool is_default) {
  native()->default_button = is_default;
  ::SendMessageW(native()->hwnd, BM_SETSTYLE, is_default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

bool TButton::Cancel() const { return native()->cancel_button; }
void TButton::SetCancel(bool is_cancel) { native()->cancel_button = is_cancel; }

void TButton::Click() {
  if (!Enabled()) return;
  const TNotifyEvent event = OnClick;
  if (event) event();
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TWinControl* parent)
    : TWinControl(parent, win32::NewChild(NativeKind::kCheckBox, parent, L"BUTTON",
                                          WS_TABSTOP | BS_AUTOCHECKBOX)) {
  win32::Attach(this);
}

std::string TCheckBox::Caption() const { return WindowText(native()->hwnd); }
void TCheckBox::SetCaption(std::string_view caption) {
  ::SetWindowTextW(native()->hwnd, Wide(caption).c_str());
}
bool TCheckBox::Checked() const {
  return ::SendMessageW(native()->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void TCheckBox::SetChecked(bool checked) {
  ::SendMessageW(native()->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---- TListBox ----

namespace {
constexpr DWORD kListStyle = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
}

TListBox::TListBox(TWinControl* parent)
    : TWinControl(parent, win32::NewChild(NativeKind::kListBox, parent, L"LISTBOX", kListStyle,
                                          WS_EX_CLIENTEDGE)) {
  win32::Attach(this);
}

int TListBox::Count() const {
  return static_cast<int>(::SendMessageW(native()->hwnd, LB_GETCOUNT, 0, 0));
}

std::string TListBox::Item(int index) const {
  const LRESULT length = ::SendMessageW(native()->hwnd, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got =
      ::SendMessageW(native()->hwnd, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  return win32::Utf8(text.data(), got == LB_ERR ? 0 : static_cast<std::size_t>(got));
}

void TListBox::Add(std::string_view item) {
  const std::wstring wide = Wide(item);
  const LRESULT index =
      ::SendMessageW(native()->hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  win32::FitListBox(this, index >= 0 ? static_cast<int>(index) : -1);
}

void TListBox::AddItems(const std::vector<std::string>& items) {
  if (items.empty()) return;
  const HWND hwnd = native()->hwnd;
  std::size_t bytes = 0;
  for (const std::string& item : items) bytes += (item.size() + 1) * sizeof(wchar_t);
  ::SendMessageW(hwnd, LB_INITSTORAGE, items.size(), static_cast<LPARAM>(bytes));
  ::SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
  for (const std::string& item : items) {
    const std::wstring wide = Wide(item);
    ::SendMessageW(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
  ::SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(hwnd, nullptr, TRUE);
  // Measured once, all items together.
  win32::FitListBox(this);
}

void TListBox::Delete(int index) {
  ::SendMessageW(native()->hwnd, LB_DELETESTRING, index, 0);
  win32::FitListBox(this);
}

void TListBox::Clear() {
  ::SendMessageW(native()->hwnd, LB_RESETCONTENT, 0, 0);
  win32::FitListBox(this);
}

bool TListBox::MultiSelect() const { return native()->multi_select; }

void TListBox::SetMultiSelect(bool multi) {
  if (multi == native()->multi_select) return;
  // A list box takes its selection style only when it is made: a new one
  // takes the old one's place, items, bounds and tab position.
  std::vector<std::wstring> items;
  for (int i = 0; i < Count(); ++i) items.push_back(Wide(Item(i)));
  const TBounds bounds = Bounds();
  const HWND old = native()->hwnd;
  const HWND parent = ::GetParent(old);
  const int dpi = win32::DpiOf(old);
  const HWND created =
      ::CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                        WS_CHILD | WS_CLIPSIBLINGS | (native()->visible ? WS_VISIBLE : 0) |
                            kListStyle | (multi ? LBS_EXTENDEDSEL : 0),
                        win32::Scaled(bounds.left, dpi), win32::Scaled(bounds.top, dpi),
                        win32::Scaled(bounds.width, dpi), win32::Scaled(bounds.height, dpi), parent,
                        reinterpret_cast<HMENU>(::GetWindowLongPtrW(old, GWLP_ID)),
                        ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(created, WM_SETFONT,
                 reinterpret_cast<WPARAM>(win32::WindowFont(native()->bold, parent)), FALSE);
  ::SetWindowPos(created, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::EnableWindow(created, ::IsWindowEnabled(old));
  ::SetWindowLongPtrW(created, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(old, GWLP_USERDATA, 0);
  ::DestroyWindow(old);
  native()->hwnd = created;
  native()->multi_select = multi;
  for (const std::wstring& item : items)
    ::SendMessageW(created, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  win32::FitListBox(this);
}

bool TListBox::Selected(int index) const {
  return ::SendMessageW(native()->hwnd, LB_GETSEL, index, 0) > 0;
}

void TListBox::SetSelected(int index, bool selected) {
  if (native()->multi_select) {
    ::SendMessageW(native()->hwnd, LB_SETSEL, selected ? TRUE : FALSE, index);
  } else if (selected) {
    ::SendMessageW(native()->hwnd, LB_SETCURSEL, index, 0);
  } else if (ItemIndex() == index) {
    ::SendMessageW(native()->hwnd, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

int TListBox::SelCount() const {
  if (native()->multi_select)
    return static_cast<int>(::SendMessageW(native()->hwnd, LB_GETSELCOUNT, 0, 0));
  return ::SendMessageW(native()->hwnd, LB_GETCURSEL, 0, 0) == LB_ERR ? 0 : 1;
}

int TListBox::ItemIndex() const {
  const UINT message = native()->multi_select ? LB_GETCARETINDEX : LB_GETCURSEL;
  const LRESULT index = ::SendMessageW(native()->hwnd, message, 0, 0);
  return index == LB_ERR || index >= Count() ? -1 : static_cast<int>(index);
}

void TListBox::SetItemIndex(int index) {
  if (native()->multi_select) {
    ::SendMessageW(native()->hwnd, LB_SETCARETINDEX, index, FALSE);
  } else {
    ::SendMessageW(native()->hwnd, LB_SETCURSEL, index, 0);
  }
}

// ---- TLabel ----

TLabel::TLabel(TWinControl* parent)
    : TControl(parent, win32::NewChild(NativeKind::kLabel, parent, L"STATIC",
                                       SS_LEFT | SS_NOPREFIX | SS_LEFTNOWORDWRAP)) {
  win32::Attach(this);
}

std::string TLabel::Caption() const { return WindowText(native()->hwnd); }

void TLabel::SetCaption(std::string_view caption) {
  if (Caption() == caption) return;
  ::SetWindowTextW(native()->hwnd, Wide(caption).c_str());
  win32::FitLabel(this, 0, 0);
}

bool TLabel::WordWrap() const { return native()->word_wrap; }

void TLabel::SetWordWrap(bool wrap) {
  native()->word_wrap = wrap;
  LONG_PTR style = ::GetWindowLongPtrW(native()->hwnd, GWL_STYLE);
  style &= ~static_cast<LONG_PTR>(SS_LEFTNOWORDWRAP | SS_LEFT);
  style |= wrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
  ::SetWindowLongPtrW(native()->hwnd, GWL_STYLE, style);
  win32::FitLabel(this, 0, 0);
}

// ---- TGroupBox ----

// A container of our own, so that the notifications of the controls it holds
// reach their events; it draws its frame and caption itself (ContainerProc).
TGroupBox::TGroupBox(TWinControl* parent)
    : TWinControl(parent, win32::NewChild(NativeKind::kGroupBox, parent, win32::ContainerClass(),
                                          WS_CLIPCHILDREN, WS_EX_CONTROLPARENT)) {
  win32::Attach(this);
}

std::string TGroupBox::Caption() const { return WindowText(native()->hwnd); }
void TGroupBox::SetCaption(std::string_view caption) {
  ::SetWindowTextW(native()->hwnd, Wide(caption).c_str());
  ::InvalidateRect(native()->hwnd, nullptr, TRUE);
}

// ---- TRadioButton ----

// The system's group of a radio button runs to the next WS_GROUP: each
// button starts none, so the buttons of one parent are one group.
TRadioButton::TRadioButton(TWinControl* parent)
    : TWinControl(parent, win32::NewChild(NativeKind::kRadioButton, parent, L"BUTTON",
                                          WS_TABSTOP | BS_AUTORADIOBUTTON)) {
  win32::Attach(this);
}

std::string TRadioButton::Caption() const { return WindowText(native()->hwnd); }
void TRadioButton::SetCaption(std::string_view caption) {
  ::SetWindowTextW(native()->hwnd, Wide(caption).c_str());
}
bool TRadioButton::Checked() const {
  return ::SendMessageW(native()->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void TRadioButton::SetChecked(bool checked) {
  // The system unchecks the others for a click only.
  if (checked && Parent() != nullptr) {
    for (TControl* sibling : Parent()->Controls()) {
      if (sibling != this && sibling->native()->kind == NativeKind::kRadioButton)
        ::SendMessageW(sibling->native()->hwnd, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  ::SendMessageW(native()->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace zorvel::vcl
