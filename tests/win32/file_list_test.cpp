// The file list on Win32 under the user's own clicks and keys while a
// selection pass runs: the rows the pass marked so far are shown before the
// input is handled, so what the user changes holds when the pass ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/listed_rows.h"
#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"
#include "ui/win32/native.h"
// After windows.h (native.h):
#include <commctrl.h>

namespace zorvel::vcl {
namespace {

enum class Input { kClick, kCtrlClick, kShiftClick, kDownKey };

class FileListInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form->SetClientSize(300, 240);
    list->SetBounds(0, 0, 300, 240);
    for (int i = 0; i < 8; ++i) rows.rows.push_back(std::string("C:\\f\\") + std::to_string(i));
    list->SetSource(&rows);
    list->RowsInserted({});
    // The rows are as wide as their text: a click beside it hits no row.
    list->SetLongestEntry(rows.rows.back());
    list->OnClick = [this] { ++user_changes; };
    form->Show();
    ProcessMessages();
  }
  void TearDown() override { form->Close(); }

  std::vector<int> SelectedRows() const {
    std::vector<int> selected;
    for (int row = 0; row < list->Count(); ++row)
      if (list->Selected(row)) selected.push_back(row);
    return selected;
  }

  // The user clicks `row` (holding Ctrl, Shift or neither), or presses the
  // down arrow in the list; the messages are handled before this returns.
  void Act(Input input, int row) {
    const HWND hwnd = list->native()->hwnd;
    if (input == Input::kDownKey) {
      list->SetFocus();
      ::PostMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 1);
      ::PostMessageW(hwnd, WM_KEYUP, VK_DOWN, 0xC0000001);
    } else {
      RECT rect{};
      rect.left = LVIR_BOUNDS;
      ASSERT_NE(::SendMessageW(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                               reinterpret_cast<LPARAM>(&rect)),
                0);
      const LPARAM at = MAKELPARAM(rect.left + 4, (rect.top + rect.bottom) / 2);
      const WPARAM keys = input == Input::kCtrlClick    ? MK_CONTROL
                          : input == Input::kShiftClick ? MK_SHIFT
                                                        : 0;
      ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
      ::PostMessageW(hwnd, WM_LBUTTONUP, keys, at);
    }
    ProcessMessages();
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>();
  TFileListBox* list = new TFileListBox(form.get());
  test::ListedRows rows;
  int user_changes = 0;
};

// Rows 1 and 2 marked by a pass but not shown yet, then the user acts.
TEST_F(FileListInputTest, TheUsersInputDuringAPassActsOnTheRowsItMarked) {
  const struct {
    const char* what;
    Input input;
    int row;
    std::vector<int> after;
  } cases[] = {
      // A click selects its row alone: the marked rows go with the others.
      {"a click on row 5", Input::kClick, 5, {5}},
      // Ctrl+click toggles the row as the user sees it: marked, so cleared.
      {"Ctrl+click on marked row 2", Input::kCtrlClick, 2, {1}},
      {"Ctrl+click on row 6", Input::kCtrlClick, 6, {1, 2, 6}},
      // Shift+click selects from the current row (3) alone.
      {"Shift+click on row 5", Input::kShiftClick, 5, {3, 4, 5}},
      // The arrow moves from the current row (3) to the next, selected alone.
      {"the down arrow from row 3", Input::kDownKey, 3, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    list->ClearSelection();
    list->SetItemIndex(3);
    user_changes = 0;
    {
      TSelectionPass pass(list, true);
      pass.Add(1);
      pass.Add(2);
      Act(c.input, c.row);
      EXPECT_GT(user_changes, 0);
    }
    EXPECT_EQ(SelectedRows(), c.after);
  }
}

// A pass clearing rows 1, 2, 6 and 7: they stay cleared under a Ctrl+click
// elsewhere, and a Ctrl+click on one of them selects it again.
TEST_F(FileListInputTest, TheUsersInputDuringAClearingPassKeepsWhatItCleared) {
  const struct {
    int row;
    std::vector<int> after;
  } cases[] = {{4, {0, 3, 5}}, {1, {0, 1, 3, 4, 5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    list->SelectAll();
    {
      TSelectionPass pass(list, false);
      pass.Add(1);
      pass.Add(2);
      pass.Add(6);
      pass.Add(7);
      Act(Input::kCtrlClick, c.row);
    }
    EXPECT_EQ(SelectedRows(), c.after);
  }
}

// A pass shows its rows at its first ApplyIfDue(), and every row when it
// ends; none of it counts as the user's change.
TEST_F(FileListInputTest, APassShowsAtItsFirstDueShowingAndAtItsEnd) {
  {
    TSelectionPass pass(list, true);
    pass.Add(0);
    pass.ApplyIfDue();
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
    pass.Add(4);
    pass.Add(5);
  }
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 4, 5}));
  EXPECT_EQ(user_changes, 0);
}

// Selected rows show in the highlight colours whether the list has the
// focus or a button has it (a rule was just clicked).
TEST_F(FileListInputTest, TheSelectionShowsInTheHighlightColoursWithOrWithoutTheFocus) {
  auto* button = new TButton(form.get());
  button->SetBounds(0, 200, 80, 25);
  list->SetBounds(0, 0, 300, 190);
  list->SetRunsSelected({{1, 2}}, true);
  const HWND hwnd = list->native()->hwnd;
  // The pixels of `row` drawn in the highlight colour, the list painted into
  // a bitmap of its own.
  auto highlighted = [&](int row) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    const HDC screen = ::GetDC(nullptr);
    const HDC dc = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    ::ReleaseDC(nullptr, screen);
    const HGDIOBJ old = ::SelectObject(dc, bitmap);
    ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    ::SendMessageW(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&rect));
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = std::max(0L, rect.left); x < std::min(client.right, rect.right); ++x)
        if (::GetPixel(dc, x, y) == highlight) ++count;
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return count;
  };
  for (const bool list_focused : {true, false}) {
    SCOPED_TRACE(list_focused ? "the list has the focus" : "a button has the focus");
    if (list_focused) {
      list->SetFocus();
    } else {
      button->SetFocus();
    }
    ProcessMessages();
    EXPECT_GT(highlighted(1), 20);
    EXPECT_GT(highlighted(2), 20);
    EXPECT_EQ(highlighted(4), 0);
  }
}

// Rows added after the shown ones, as a search adds them, repaint only
// themselves: the rows shown before are not painted again at each showing.
// Rows sorted in among the shown ones move them, and the list repaints.
TEST_F(FileListInputTest, RowsAddedAfterTheShownOnesRepaintOnlyThemselves) {
  const HWND hwnd = list->native()->hwnd;
  auto row_rect = [&](int row) {
    RECT rect{};
    rect.left = LVIR_BOUNDS;
    ::SendMessageW(hwnd, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&rect));
    return rect;
  };
  auto to_repaint = [&] {
    RECT rect{};
    ::GetUpdateRect(hwnd, &rect, FALSE);
    return rect;
  };
  ProcessMessages();
  const RECT shown = to_repaint();
  ASSERT_TRUE(::IsRectEmpty(&shown));

  // Each new row has the 8 old ones before it.
  rows.rows.push_back("C:\\f\\8");
  rows.rows.push_back("C:\\f\\9");
  list->RowsInserted({8, 8});
  const RECT appended = to_repaint();
  EXPECT_GE(appended.top, row_rect(7).bottom);
  EXPECT_LE(appended.top, row_rect(8).top);
  EXPECT_GE(appended.bottom, row_rect(9).bottom);
  ProcessMessages();

  // "C:\f\0a" sorts before the row of "C:\f\1": rows 1 to 9 move down.
  rows.rows.insert(rows.rows.begin() + 1, "C:\\f\\0a");
  list->RowsInserted({1});
  const RECT moved = to_repaint();
  EXPECT_LE(moved.top, row_rect(1).top);
  EXPECT_GE(moved.bottom, row_rect(10).bottom);
}

// Rows added below the rows in view wait to be counted by the list view
// (each new count redraws the scroll bar), at most for the count interval:
// they are counted when it has passed, when the user acts on the list, when
// the window logic reads the count or asks where the rows are, and at once
// when they would be in view.
TEST_F(FileListInputTest, RowsAddedBelowTheViewWaitToBeCounted) {
  struct Interval {
    Interval() { win32::SetFileListCountIntervalMs(600000); }
    ~Interval() { win32::SetFileListCountIntervalMs(1000); }
  } long_interval;
  const HWND hwnd = list->native()->hwnd;
  auto counted = [&] { return static_cast<int>(::SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)); };
  auto add = [&](int more) {
    const auto old_rows = static_cast<std::uint32_t>(rows.rows.size());
    for (int i = 0; i < more; ++i)
      rows.rows.push_back(std::string("C:\\g\\").append(std::to_string(rows.rows.size())));
    list->RowsInserted(std::vector<std::uint32_t>(static_cast<std::size_t>(more), old_rows));
  };
  add(100);  // row 8 would be in view
  ASSERT_EQ(counted(), 108);
  add(100);
  EXPECT_EQ(counted(), 108);
  EXPECT_EQ(list->Count(), 208);
  EXPECT_EQ(counted(), 208);

  list->SetItemIndex(0);
  add(100);
  EXPECT_EQ(counted(), 208);
  // The user goes from the first row to the last: the last of all.
  list->SetFocus();
  ::PostMessageW(hwnd, WM_KEYDOWN, VK_END, 1);
  ::PostMessageW(hwnd, WM_KEYUP, VK_END, 0xC0000001);
  ProcessMessages();
  EXPECT_EQ(counted(), 308);
  EXPECT_EQ(list->ItemIndex(), 307);

  list->SetTopIndex(0);
  add(100);
  EXPECT_EQ(counted(), 308);
  EXPECT_EQ(list->TopIndex(), 0);
  EXPECT_EQ(counted(), 408);

  // With nothing else happening, once the interval has passed.
  win32::SetFileListCountIntervalMs(50);
  add(100);
  for (int wait = 0; wait < 500 && counted() != 508; ++wait) {
    ::Sleep(10);
    ProcessMessages();
  }
  EXPECT_EQ(counted(), 508);
}

// The text a row hands to the list view is what its buffer holds, taken
// from the start of the entry without converting the rest (a path of
// megabytes), and never ends in half a character.
TEST_F(FileListInputTest, ARowHandsOutTheStartOfItsEntryAsFarAsTheBufferHolds) {
  std::string deep = "C:\\d";
  for (int level = 0; level < 17000; ++level)
    deep += "\\" + std::string(254, static_cast<char>('a' + level % 26));
  rows.rows = {deep,
               "C:\\" +
                   [] {
                     std::string japanese;
                     for (int i = 0; i < 100; ++i) japanese += "日本";
                     return japanese;
                   }(),
               "C:\\\xF0\x9F\x93\x81\xF0\x9F\x93\x81\xF0\x9F\x93\x81"};
  list->RowsCleared();
  list->RowsInserted({});
  list->SetLongestEntry(rows.rows[0]);
  const HWND hwnd = list->native()->hwnd;
  auto text = [&](int row, int room) {
    std::wstring buffer(static_cast<std::size_t>(room), L'#');
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = buffer.data();
    item.cchTextMax = room;
    const auto n = ::SendMessageW(hwnd, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                                  reinterpret_cast<LPARAM>(&item));
    return std::wstring(item.pszText, static_cast<std::size_t>(n));
  };
  // The same whole or in two parts: after the last separator, as the store
  // splits, or anywhere else, even within a character.
  enum Split { kWhole, kAfterLastSeparator, kHalfway };
  for (const Split split : {kWhole, kAfterLastSeparator, kHalfway}) {
    SCOPED_TRACE(static_cast<int>(split));
    rows.splits.clear();
    if (split != kWhole) {
      for (const std::string& row : rows.rows) {
        rows.splits.push_back(split == kHalfway ? row.size() / 2 : row.rfind('\\') + 1);
      }
    }
    EXPECT_EQ(text(0, 300), win32::Wide(deep.substr(0, 299)));
    EXPECT_EQ(text(1, 11), L"C:\\日本日本日本日");
    EXPECT_EQ(text(1, 1000), win32::Wide(rows.rows[1]));
    // Three units, then a pair of two: the next pair does not fit in 6.
    EXPECT_EQ(text(2, 7), L"C:\\\U0001F4C1");
    EXPECT_EQ(text(2, 8), L"C:\\\U0001F4C1\U0001F4C1");
  }
}

}  // namespace
}  // namespace zorvel::vcl
