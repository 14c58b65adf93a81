// The file list as an owner-data list view: the list holds no strings and
// asks the window logic's store for the rows it paints. The selection and the
// current row are ours, kept as ranges, and the list view asks for them (its
// callback mask): selecting a million rows is one change of a range, not a
// million calls.
#include "ui/win32/native.h"
// After windows.h (native.h):
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace zorvel::vcl {

namespace {

HWND ListOf(const TFileListBox* list) { return list->native()->hwnd; }

using Ranges = std::vector<std::pair<int, int>>;

// More than the list view ever asks for a row's text (its buffer holds a few
// hundred characters): what a row can show, and what its width is measured on.
constexpr std::size_t kMostShownUnits = 4096;

// Sets every row of `runs` (sorted, disjoint, inclusive) in `ranges` to
// `selected`, keeping them sorted, disjoint and merged: one pass over both,
// so a showing costs the number of ranges, never of rows.
void MergeRuns(Ranges* ranges, const Ranges& runs, bool selected) {
  if (runs.empty()) return;
  Ranges out;
  out.reserve(ranges->size() + runs.size());
  if (selected) {
    Ranges all;
    all.reserve(ranges->size() + runs.size());
    std::merge(ranges->begin(), ranges->end(), runs.begin(), runs.end(), std::back_inserter(all));
    for (const auto& [a, b] : all) {
      if (!out.empty() && a <= out.back().second + 1) {
        out.back().second = std::max(out.back().second, b);
      } else {
        out.emplace_back(a, b);
      }
    }
  } else {
    auto run = runs.begin();
    for (const auto& [a, b] : *ranges) {
      while (run != runs.end() && run->second < a) ++run;
      int start = a;
      // A run reaching past this range stays for the next one.
      for (auto cut = run; cut != runs.end() && cut->first <= b; ++cut) {
        if (cut->first > start) out.emplace_back(start, cut->first - 1);
        start = std::max(start, cut->second + 1);
        if (cut->second > b) break;
        run = std::next(cut);
      }
      if (start <= b) out.emplace_back(start, b);
    }
  }
  *ranges = std::move(out);
}

void SetRange(Ranges* ranges, int first, int last, bool selected) {
  if (first <= last) MergeRuns(ranges, {{first, last}}, selected);
}

bool Contains(const Ranges& ranges, int row) {
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), std::make_pair(row, INT_MAX));
  return after != ranges.begin() && std::prev(after)->second >= row;
}

// The first `units` UTF-16 units of the UTF-8 `text` (all of it when
// shorter), never half a surrogate pair, converting only the bytes they take:
// a row of megabytes costs what its buffer holds.
std::wstring WidePrefix(std::string_view text, std::size_t units) {
  // A unit takes at most 3 bytes (a character of 4 bytes gives 2 units).
  std::size_t bytes = std::min(text.size(), (units + 1) * 3);
  while (bytes > 0 && bytes < text.size() &&
         (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
    --bytes;
  std::wstring wide = win32::Wide(text.substr(0, bytes));
  if (wide.size() > units) {
    wide.resize(units);
    if (!wide.empty() && IS_HIGH_SURROGATE(wide.back())) wide.pop_back();
  }
  return wide;
}

// The same of an entry in two parts: only the bytes the units can take are
// put together, and one character more, so the cut is made as above.
std::wstring WidePrefix(const EntryView& entry, std::size_t units) {
  if (entry.folder.empty()) return WidePrefix(entry.name, units);
  std::string head;
  entry.AppendPrefixTo(&head, (units + 1) * 3 + 4);
  return WidePrefix(head, units);
}

// Repaints the list's visible rows, later.
void Repaint(HWND list) { ::InvalidateRect(list, nullptr, FALSE); }

// How long rows added below the rows in view may wait before the list view
// counts them. A new count redraws the scroll bar, twice (the list view
// lays itself out in two passes); under Wine's default theme a redraw of a
// scroll bar costs some 8 ms, and a search showing new rows four times a
// second paid that more than its listing of them.
ULONGLONG count_interval_ms = 1000;
// The timer that counts rows that waited.
constexpr UINT_PTR kCountTimer = 0x7A6F;

// Runs `change` as the program's own: it fires no OnClick.
template <typename Change>
void AsProgram(TControl::Native* native, Change change) {
  const bool was = native->program_change;
  native->program_change = true;
  change();
  native->program_change = was;
}

void SetState(HWND list, int row, UINT state, UINT mask) {
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

int RowHeight(HWND list) {
  RECT rect{};
  rect.left = LVIR_BOUNDS;
  if (::SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect)) == 0) return 0;
  return rect.bottom - rect.top;
}

void ScrollTo(HWND list, int row) {
  const int height = RowHeight(list);
  if (height <= 0) return;
  const int top = static_cast<int>(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  ::SendMessageW(list, LVM_SCROLL, 0, static_cast<LPARAM>((row - top) * height));
}

TShiftState ShiftState() {
  TShiftState shift = 0;
  if (::GetKeyState(VK_SHIFT) & 0x8000) shift |= ssShift;
  if (::GetKeyState(VK_CONTROL) & 0x8000) shift |= ssCtrl;
  if (::GetKeyState(VK_MENU) & 0x8000) shift |= ssAlt;
  return shift;
}

void ShowRunningPasses(TControl::Native* native);

// Gives the list view the row count, now.
void CountRows(TControl::Native* native) {
  ::KillTimer(native->hwnd, kCountTimer);
  native->counted_at = ::GetTickCount64();
  if (native->counted_rows == native->rows) return;
  native->counted_rows = native->rows;
  AsProgram(native, [&] {
    ::SendMessageW(native->hwnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(native->rows),
                   LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  });
}

// Counts the rows that wait to be counted: before anything acts on the rows
// or asks where they are.
void CountWaitingRows(TControl::Native* native) {
  if (native->counted_rows != native->rows) CountRows(native);
}

// True when every row past the list view's count would be below the rows in
// view (the last of which may show in part).
bool RowsPastCountAreBelowView(const TControl::Native* native) {
  const int top = static_cast<int>(::SendMessageW(native->hwnd, LVM_GETTOPINDEX, 0, 0));
  const int page = static_cast<int>(::SendMessageW(native->hwnd, LVM_GETCOUNTPERPAGE, 0, 0));
  return native->counted_rows > top + page;
}

// The user's input and the scroll bar's: the rows that wait are counted
// first, so that the input acts on every row.
bool IsInput(UINT message) {
  return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_KEYFIRST && message <= WM_KEYLAST) || message == WM_NCLBUTTONDOWN ||
         message == WM_NCLBUTTONDBLCLK || message == WM_NCRBUTTONDOWN || message == WM_VSCROLL ||
         message == WM_HSCROLL;
}

// The row under the point (x, y) of the list's client area, -1 when none:
// anywhere along a row's line, also right of its text.
int RowAt(HWND list, int rows, int y) {
  const int top = static_cast<int>(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  RECT first{};
  first.left = LVIR_BOUNDS;
  if (rows == 0 ||
      ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(top),
                     reinterpret_cast<LPARAM>(&first)) == 0 ||
      first.bottom <= first.top || y < first.top) {
    return -1;
  }
  const int row = top + (y - static_cast<int>(first.top)) / (first.bottom - first.top);
  return row < rows ? row : -1;
}

// The user's change of the selection or the current row: `change` runs on
// our ranges, and OnClick follows when the selection changed.
template <typename Change>
void UserChange(TControl::Native* native, Change change) {
  const Ranges before = native->selection;
  change();
  Repaint(native->hwnd);
  if (native->selection == before) return;
  auto* list = static_cast<TFileListBox*>(native->owner);
  // A copy runs: the handler may replace the list's event.
  const TNotifyEvent event = list->OnClick;
  if (event) event();
}

// Makes `row` the current row and the only one selected, the start of the
// next range a Shift selects.
void SelectOnly(TControl::Native* native, int row) {
  native->selection.assign(1, {row, row});
  native->focused = native->anchor = row;
}

// Shift (with Ctrl: added to the selection) from the anchor to `row`.
void SelectFromAnchor(TControl::Native* native, int row, bool add) {
  if (native->anchor < 0) native->anchor = native->focused >= 0 ? native->focused : row;
  if (!add) native->selection.clear();
  SetRange(&native->selection, std::min(native->anchor, row), std::max(native->anchor, row), true);
  native->focused = row;
}

// A click: alone it selects its row; with Ctrl it toggles it, with Shift it
// selects the rows from the last one clicked. A click below the rows clears
// the selection.
void Click(TControl::Native* native, int row, bool ctrl, bool shift) {
  UserChange(native, [&] {
    if (row < 0) {
      if (!ctrl && !shift) native->selection.clear();
    } else if (shift) {
      SelectFromAnchor(native, row, ctrl);
    } else if (ctrl) {
      SetRange(&native->selection, row, row, !Contains(native->selection, row));
      native->focused = native->anchor = row;
    } else {
      SelectOnly(native, row);
    }
  });
}

bool IsMoveKey(WPARAM key) {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_SPACE:
      return true;
    default:
      return false;
  }
}

// A key that moves the current row (and Space): alone it selects the row it
// moves to; with Shift the rows from the anchor; with Ctrl it moves the
// current row only (Ctrl+Space toggles it).
void MoveKey(TControl::Native* native, WPARAM key) {
  const HWND list = native->hwnd;
  const int rows = native->rows;
  const int current = native->focused;
  const int page =
      std::max(1, static_cast<int>(::SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)) - 1);
  int target;
  switch (key) {
    case VK_UP:
      target = current - 1;
      break;
    case VK_DOWN:
      target = current + 1;
      break;
    case VK_PRIOR:
      target = current - page;
      break;
    case VK_NEXT:
      target = current + page;
      break;
    case VK_HOME:
      target = 0;
      break;
    case VK_END:
      target = rows - 1;
      break;
    case VK_SPACE:
      target = current;
      break;
    default:
      return;
  }
  if (rows == 0) return;
  // Without a current row, the first key lands on the first row.
  if (current < 0) target = 0;
  target = std::clamp(target, 0, rows - 1);
  const TShiftState shift = ShiftState();
  UserChange(native, [&] {
    if ((shift & ssShift) != 0) {
      SelectFromAnchor(native, target, (shift & ssCtrl) != 0);
    } else if ((shift & ssCtrl) != 0) {
      if (key == VK_SPACE) {
        SetRange(&native->selection, target, target, !Contains(native->selection, target));
        native->anchor = target;
      }
      native->focused = target;
    } else {
      SelectOnly(native, target);
    }
  });
  ::SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(target), FALSE);
}

// Shows the list's menu, if it has one, at `at` in the list's client area.
void ShowMenu(TControl::Native* native, POINT at) {
  auto* list = static_cast<TFileListBox*>(native->owner);
  if (list->PopupMenu() == nullptr) return;
  const int dpi = win32::DpiOf(native->hwnd);
  list->PopupMenu()->Popup(list, win32::Designed(at.x, dpi), win32::Designed(at.y, dpi));
}

// Where the menu shown from the keyboard goes: under the current row, or the
// list's top-left corner when no row is current or it is out of view.
POINT KeyboardMenuPoint(TControl::Native* native) {
  RECT row{};
  row.left = LVIR_BOUNDS;
  RECT client{};
  ::GetClientRect(native->hwnd, &client);
  if (native->focused >= 0 && native->focused < native->rows &&
      ::SendMessageW(native->hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(native->focused),
                     reinterpret_cast<LPARAM>(&row)) != 0 &&
      row.bottom > client.top && row.top < client.bottom) {
    return {std::max<LONG>(row.left, 0) + 8, row.bottom};
  }
  return {0, 0};
}

// The selection is ours (the list view's callback mask), so the list view
// never selects: the clicks and keys that select are handled here, on our
// ranges. Before any of the user's input, the rows of the running selection
// pass are shown: the input acts on the selection as the user sees it, and
// what it changes is never undone by the pass afterwards.
LRESULT CALLBACK FileListProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                              DWORD_PTR data) {
  auto* native = reinterpret_cast<TControl::Native*>(data);
  if (IsInput(message) || message == WM_SIZE) CountWaitingRows(native);
  switch (message) {
    case WM_TIMER:
      if (wparam != kCountTimer) break;
      CountRows(native);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ShowRunningPasses(native);
      ::SetFocus(hwnd);
      Click(native, RowAt(hwnd, native->rows, GET_Y_LPARAM(lparam)), (wparam & MK_CONTROL) != 0,
            (wparam & MK_SHIFT) != 0);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      ShowRunningPasses(native);
      ::SetFocus(hwnd);
      // A right click on a row outside the selection makes it the
      // selection, so the menu acts on what was clicked.
      if (const int row = RowAt(hwnd, native->rows, GET_Y_LPARAM(lparam));
          row >= 0 && !Contains(native->selection, row)) {
        Click(native, row, false, false);
      }
      return 0;
    case WM_RBUTTONUP: {
      POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ShowMenu(native, at);
      return 0;
    }
    case WM_CONTEXTMENU: {
      POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (at.x == -1 && at.y == -1) {
        at = KeyboardMenuPoint(native);
      } else {
        ::ScreenToClient(hwnd, &at);
      }
      ShowMenu(native, at);
      return 0;
    }
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      ShowRunningPasses(native);
      ::SetFocus(hwnd);
      return 0;
    case WM_KEYUP:
      // The system's own menu key handling would show the menu again.
      if (wparam == VK_APPS) return 0;
      break;
    case WM_KEYDOWN: {
      ShowRunningPasses(native);
      if (wparam == VK_APPS || (wparam == VK_F10 && ShiftState() == ssShift)) {
        ShowMenu(native, KeyboardMenuPoint(native));
        return 0;
      }
      if (!IsMoveKey(wparam)) break;
      // The keys handled here reach the window logic first, as every other
      // key does through the list view's notification.
      auto* list = static_cast<TFileListBox*>(native->owner);
      if (list->OnKeyDown) list->OnKeyDown(static_cast<int>(wparam), ShiftState());
      MoveKey(native, wparam);
      return 0;
    }
    case WM_SYSKEYDOWN:
      ShowRunningPasses(native);
      // Shift+F10 comes as a system key (F10 opens the window's menu bar).
      if (wparam == VK_F10 && ShiftState() == ssShift) {
        ShowMenu(native, KeyboardMenuPoint(native));
        return 0;
      }
      break;
    case WM_CHAR:
      // No selection by typed letters: every entry starts with the same
      // folder.
      ShowRunningPasses(native);
      return 0;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, FileListProc, 1);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, message, wparam, lparam);
}

TControl::Native* NewFileList(TWinControl* parent) {
  static const bool initialized = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    return ::InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)initialized;
  auto* native = new TControl::Native{};
  native->kind = NativeKind::kFileList;
  native->hwnd = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
          LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
      0, 0, 0, 0, parent->native()->hwnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(native->hwnd, WM_SETFONT,
                 reinterpret_cast<WPARAM>(win32::WindowFont(false, native->hwnd)), FALSE);
  ::SendMessageW(native->hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  ::SendMessageW(native->hwnd, LVM_SETCALLBACKMASK, LVIS_SELECTED | LVIS_FOCUSED, 0);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 0;
  ::SendMessageW(native->hwnd, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  ::SetWindowSubclass(native->hwnd, FileListProc, 1, reinterpret_cast<DWORD_PTR>(native));
  return native;
}

}  // namespace

namespace win32 {

void SetFileListCountIntervalMs(unsigned ms) { count_interval_ms = ms; }

bool FileListNotify(TControl* control, NMHDR* header, LRESULT* result) {
  auto* list = static_cast<TFileListBox*>(control);
  TControl::Native* native = control->native();
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      if ((info->item.mask & LVIF_STATE) != 0) {
        const int row = info->item.iItem;
        info->item.state = (Contains(native->selection, row) ? LVIS_SELECTED : 0) |
                           (row == native->focused ? LVIS_FOCUSED : 0);
        info->item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      }
      if ((info->item.mask & LVIF_TEXT) != 0 && info->item.cchTextMax > 0) {
        const std::size_t room = static_cast<std::size_t>(info->item.cchTextMax) - 1;
        std::wstring text;
        if (native->source != nullptr && info->item.iItem >= 0 && info->item.iItem < native->rows) {
          text = WidePrefix(native->source->RowText(info->item.iItem), room);
        }
        std::copy_n(text.data(), text.size(), info->item.pszText);
        info->item.pszText[text.size()] = L'\0';
      }
      *result = 0;
      return true;
    }
    case LVN_ITEMCHANGED: {
      // The user (or the list view on the user's behalf) changed a row, or
      // every row (-1): the change is ours to keep.
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      if ((change->uChanged & LVIF_STATE) == 0) break;
      const UINT changed = change->uNewState ^ change->uOldState;
      const int first = change->iItem < 0 ? 0 : change->iItem;
      const int last = change->iItem < 0 ? native->rows - 1 : change->iItem;
      if ((change->uNewState & LVIS_FOCUSED) != 0 && change->iItem >= 0) {
        native->focused = change->iItem;
      } else if ((changed & LVIS_FOCUSED) != 0 &&
                 (change->iItem < 0 || native->focused == change->iItem)) {
        native->focused = -1;
      }
      if ((changed & LVIS_SELECTED) != 0) {
        SetRange(&native->selection, first, last, (change->uNewState & LVIS_SELECTED) != 0);
        Repaint(header->hwndFrom);
        if (!native->program_change && list->OnClick) list->OnClick();
      }
      *result = 0;
      return true;
    }
    case LVN_ODSTATECHANGED: {
      const auto* change = reinterpret_cast<NMLVODSTATECHANGE*>(header);
      if (((change->uNewState ^ change->uOldState) & LVIS_SELECTED) != 0) {
        SetRange(&native->selection, change->iFrom, change->iTo,
                 (change->uNewState & LVIS_SELECTED) != 0);
        Repaint(header->hwndFrom);
        if (!native->program_change && list->OnClick) list->OnClick();
      }
      *result = 0;
      return true;
    }
    case NM_CUSTOMDRAW: {
      // The selection shows in the highlight colours also while another
      // control has the focus, as in a list box: the rules are buttons, and
      // the list view's own colours for an unfocused selection are a grey
      // next to the white, so the rows a rule selected could not be seen
      // before the deletion is clicked.
      auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
      if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
        *result = CDRF_NOTIFYITEMDRAW;
        return true;
      }
      if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        if (::GetFocus() != header->hwndFrom && Contains(native->selection, row)) {
          draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
          draw->clrText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
          draw->clrTextBk = ::GetSysColor(COLOR_HIGHLIGHT);
        }
        *result = CDRF_DODEFAULT;
        return true;
      }
      break;
    }
    case LVN_KEYDOWN: {
      const auto* key = reinterpret_cast<NMLVKEYDOWN*>(header);
      if (list->OnKeyDown) list->OnKeyDown(key->wVKey, ShiftState());
      *result = 0;
      return true;
    }
    default:
      break;
  }
  return false;
}

}  // namespace win32

TFileListBox::TFileListBox(TWinControl* parent) : TWinControl(parent, NewFileList(parent)) {
  win32::Attach(this);
}

void TFileListBox::SetSource(const TFileListSource* source) { native()->source = source; }

int TFileListBox::Count() const {
  // The window logic reads the count when a search or a change of the list
  // ends: the list view counts every row from then on.
  CountWaitingRows(native());
  return native()->rows;
}

void TFileListBox::RowsInserted(const std::vector<std::uint32_t>& insert_before) {
  TControl::Native* n = native();
  const HWND list = ListOf(this);
  const int new_rows = n->source != nullptr ? n->source->RowCount() : 0;
  // An old row r moves to r + the number of new rows sorted before it; a run
  // of selected rows splits where new rows come between them.
  auto moved = [&](int row) {
    const auto before = std::upper_bound(insert_before.begin(), insert_before.end(),
                                         static_cast<std::uint32_t>(row));
    return row + static_cast<int>(before - insert_before.begin());
  };
  // New rows sorted before shown ones move those; rows added after the last
  // one (a search, which lists in the list's order) move none: each of them
  // has every old row before it.
  const bool rows_move = n->rows > 0 && !insert_before.empty() &&
                         insert_before.front() < static_cast<std::uint32_t>(n->rows);
  const int top = rows_move ? TopIndex() : 0;
  if (rows_move) {
    Ranges remapped;
    for (const auto& [a, b] : n->selection) {
      int start = a;
      auto split = std::upper_bound(insert_before.begin(), insert_before.end(),
                                    static_cast<std::uint32_t>(a));
      for (; split != insert_before.end() && static_cast<int>(*split) <= b; ++split) {
        const int before = static_cast<int>(*split);
        if (before > start) {
          remapped.emplace_back(moved(start), moved(before - 1));
          start = before;
        }
      }
      remapped.emplace_back(moved(start), moved(b));
    }
    n->selection = std::move(remapped);
    if (n->focused >= 0) n->focused = moved(n->focused);
    if (n->anchor >= 0) n->anchor = moved(n->anchor);
  }
  n->rows = new_rows;
  // Rows added below the view wait to be counted until a second has passed
  // since the last count: nothing in view changes but the scroll bar.
  const ULONGLONG since = ::GetTickCount64() - n->counted_at;
  if (!rows_move && n->counted_rows > 0 && since < count_interval_ms &&
      RowsPastCountAreBelowView(n)) {
    ::SetTimer(list, kCountTimer, static_cast<UINT>(count_interval_ms - since), nullptr);
    return;
  }
  // The list view repaints the new rows that are in view; the rows shown
  // before stay as they were unless they moved. Under Wine a repaint of the
  // whole list at every showing during a search cost more than the
  // showing's rows.
  CountRows(n);
  if (rows_move) {
    ScrollTo(list, moved(top));
    Repaint(list);
  }
}

void TFileListBox::RowsCleared() {
  TControl::Native* n = native();
  n->selection.clear();
  n->focused = -1;
  n->anchor = -1;
  AsProgram(n, [&] {
    n->rows = 0;
    n->counted_rows = 0;
    ::KillTimer(ListOf(this), kCountTimer);
    ::SendMessageW(ListOf(this), LVM_SETITEMCOUNT, 0, 0);
    ::SendMessageW(ListOf(this), LVM_DELETEALLITEMS, 0, 0);
  });
  n->extent = 0;
  ::SendMessageW(ListOf(this), LVM_SETCOLUMNWIDTH, 0, 0);
}

void TFileListBox::SetLongestEntry(std::string_view entry) {
  const HWND list = ListOf(this);
  // A row shows no more than the list view's text buffer holds.
  const std::wstring text = WidePrefix(entry, kMostShownUnits);
  const HDC dc = ::GetDC(list);
  const HGDIOBJ old = ::SelectObject(dc, win32::WindowFont(native()->bold, list));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(list, dc);
  // The text's cell has a margin on each side.
  const int width = static_cast<int>(size.cx) + win32::Scaled(12, win32::DpiOf(list));
  if (width <= native()->extent) return;
  native()->extent = width;
  ::SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(width, 0));
}

int TFileListBox::SelCount() const {
  long long count = 0;
  for (const auto& [a, b] : native()->selection) count += b - a + 1;
  return static_cast<int>(count);
}

bool TFileListBox::Selected(int row) const { return Contains(native()->selection, row); }

int TFileListBox::FirstSelected() const {
  return native()->selection.empty() ? -1 : native()->selection.front().first;
}

void TFileListBox::SetRunsSelected(const std::vector<std::pair<int, int>>& runs, bool selected) {
  Ranges& ranges = native()->selection;
  if (selected && ranges.empty()) {
    // The common case, a rule's runs on a cleared list: taken as they are.
    ranges = runs;
  } else {
    MergeRuns(&ranges, runs, selected);
  }
  Repaint(ListOf(this));
}

void TFileListBox::SelectAll() {
  native()->selection.clear();
  if (native()->rows > 0) native()->selection.emplace_back(0, native()->rows - 1);
  Repaint(ListOf(this));
}

void TFileListBox::ClearSelection() {
  native()->selection.clear();
  Repaint(ListOf(this));
}

int TFileListBox::ItemIndex() const { return native()->focused; }

void TFileListBox::SetItemIndex(int row) {
  TControl::Native* n = native();
  CountWaitingRows(n);
  n->focused = row >= 0 && row < n->rows ? row : -1;
  // The list view's own idea of the current row, where the keys start from.
  AsProgram(n, [&] {
    if (n->focused >= 0) SetState(ListOf(this), n->focused, LVIS_FOCUSED, LVIS_FOCUSED);
  });
  n->focused = row >= 0 && row < n->rows ? row : -1;
  n->anchor = n->focused;
  Repaint(ListOf(this));
}

int TFileListBox::TopIndex() const {
  CountWaitingRows(native());
  return native()->rows == 0
             ? 0
             : static_cast<int>(::SendMessageW(ListOf(this), LVM_GETTOPINDEX, 0, 0));
}

void TFileListBox::SetTopIndex(int row) {
  if (native()->rows == 0) return;
  CountWaitingRows(native());
  ScrollTo(ListOf(this), std::clamp(row, 0, native()->rows - 1));
}

// ---- TSelectionPass ----

struct TSelectionPass::Impl {
  Impl(TFileListBox* list, bool selected, Impl* outer)
      : list(list), selected(selected), outer(outer) {}

  TFileListBox* list;
  bool selected;
  Impl* outer;     // the pass this one interrupted, null when none
  Ranges runs;     // closed runs not shown yet
  int first = -1;  // the open run
  int last = -1;
  std::chrono::steady_clock::time_point last_showing{};
  bool shown_once = false;

  void CloseRun() {
    if (first < 0) return;
    runs.emplace_back(first, last);
    first = last = -1;
  }

  void Apply() {
    last_showing = std::chrono::steady_clock::now();
    shown_once = true;
    CloseRun();
    if (runs.empty()) return;
    // Merged into the selection as it is now, the user's changes included.
    MergeRuns(&list->native()->selection, runs, selected);
    runs.clear();
    Repaint(ListOf(list));
  }
};

namespace {

// How long a pass waits between two showings it is asked for with
// ApplyIfDue(): a few times a second, as the list shows new entries.
constexpr auto kShowingInterval = std::chrono::milliseconds(150);

// The outer passes first: an inner pass's changes hold over theirs.
void ShowPasses(TSelectionPass::Impl* pass) {
  if (pass == nullptr) return;
  ShowPasses(pass->outer);
  pass->Apply();
}

void ShowRunningPasses(TControl::Native* native) { ShowPasses(native->pass); }

}  // namespace

TSelectionPass::TSelectionPass(TFileListBox* list, bool selected)
    : impl_(std::make_unique<Impl>(list, selected, list->native()->pass)) {
  // A pass begun while another runs shows the other's rows first, so that
  // this one's changes hold over them.
  ShowRunningPasses(list->native());
  list->native()->pass = impl_.get();
}

TSelectionPass::~TSelectionPass() {
  impl_->Apply();
  impl_->list->native()->pass = impl_->outer;
}

void TSelectionPass::Add(int row) {
  if (impl_->first >= 0 && row == impl_->last + 1) {
    impl_->last = row;
    return;
  }
  impl_->CloseRun();
  impl_->first = impl_->last = row;
}

void TSelectionPass::Apply() { impl_->Apply(); }

void TSelectionPass::ApplyIfDue() {
  if (impl_->shown_once &&
      std::chrono::steady_clock::now() - impl_->last_showing < kShowingInterval) {
    return;
  }
  impl_->Apply();
}

}  // namespace zorvel::vcl
