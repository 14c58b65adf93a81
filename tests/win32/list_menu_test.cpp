// The file list's context menu as Win32 shows it: the menu key, Shift+F10 and
// a right click (which first selects the row clicked) bring up a menu of the
// layer's items; the copied paths are on the clipboard as CF_UNICODETEXT
// with CR LF between lines.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/windows_fixture.h"
#include "ui/vcl/shell.h"
#include "ui/win32/native.h"
// After windows.h (native.h).
#include <commctrl.h>

namespace zorvel::ui {
namespace {

using test::WriteFile;

class Win32ListMenuTest : public test::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    for (const char* name : {"a", "b", "c"}) WriteFile(root.Join(name));
    Search(root.path());
    Form1->Show();
    ::SetFocus(list());
    vcl::ProcessMessages();
  }
  static HWND list() { return Form1->ListBox1->native()->hwnd; }

  // What the menu up showed, read while it is up, then closed without a
  // choice: `act` brings it up (and returns once it has closed).
  struct ShownMenu {
    bool up = false;
    Texts captions;
    std::vector<bool> enabled;
  };
  template <typename Act>
  static ShownMenu MenuShownBy(Act act) {
    ShownMenu shown;
    test::RunSoon([&] {
      HWND window = ::FindWindowW(L"#32768", nullptr);
      shown.up = window != nullptr && ::IsWindowVisible(window);
      const auto menu = reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0));
      for (int i = 0; menu != nullptr && i < ::GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        shown.captions.push_back(vcl::win32::Utf8(text, ::wcslen(text)));
        shown.enabled.push_back((::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) &
                                 (MF_GRAYED | MF_DISABLED)) == 0);
      }
      ::EndMenu();
    });
    act();
    return shown;
  }
  static void SetShift(bool down) {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    ::SetKeyboardState(keys);
  }
  static const Texts& AllItems() {
    static const Texts items{"パスをコピー(&C)", "一覧を保存(&S)...",
                             "選択したファイルの一覧を保存(&L)...", "フォルダを開く(&O)",
                             "選択したファイルを移動(&M)..."};
    return items;
  }
  test::TempDir root;
};

TEST_F(Win32ListMenuTest, CopyPutsUnicodeTextWithCrLfBetweenTheLines) {
  SelectOnly({root.Join("a"), root.Join("c")});
  PressInList(vcl::vkC, vcl::ssCtrl);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
  std::wstring text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(::GlobalLock(data));
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  EXPECT_EQ(text, vcl::win32::Wide(root.Join("a") + "\r\n" + root.Join("c")));
}

TEST_F(Win32ListMenuTest, TheMenuKeyAndShiftF10ShowTheMenu) {
  const ShownMenu by_menu_key = MenuShownBy([] {
    ::SendMessageW(list(), WM_KEYDOWN, VK_APPS, 1);
    ::SendMessageW(list(), WM_KEYUP, VK_APPS, 0xC0000001);
  });
  EXPECT_TRUE(by_menu_key.up);
  EXPECT_EQ(by_menu_key.captions, AllItems());
  EXPECT_EQ(by_menu_key.enabled, std::vector<bool>(5, true));

  SetShift(true);
  const ShownMenu by_shift_f10 =
      MenuShownBy([] { ::SendMessageW(list(), WM_SYSKEYDOWN, VK_F10, 1); });
  SetShift(false);
  EXPECT_TRUE(by_shift_f10.up);
  EXPECT_EQ(by_shift_f10.captions, AllItems());
}

TEST_F(Win32ListMenuTest, ARightClickSelectsTheRowClickedAndShowsTheMenu) {
  SelectOnly({root.Join("a")});
  RECT row{};
  row.left = LVIR_BOUNDS;
  ::SendMessageW(list(), LVM_GETITEMRECT, static_cast<WPARAM>(RowOf(root.Join("c"))),
                 reinterpret_cast<LPARAM>(&row));
  const LPARAM at = MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2);
  const ShownMenu shown = MenuShownBy([&] {
    ::SendMessageW(list(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    ::SendMessageW(list(), WM_RBUTTONUP, 0, at);
  });
  EXPECT_TRUE(shown.up);
  EXPECT_EQ(shown.captions, AllItems());
  EXPECT_EQ(Selected(), (Paths{root.Join("c")}));
}

TEST_F(Win32ListMenuTest, TheMenuShowsItsItemsDisabledWhileBusy) {
  BusyScope busy(Form1, nullptr);
  const ShownMenu shown = MenuShownBy([] { ::SendMessageW(list(), WM_KEYDOWN, VK_APPS, 1); });
  EXPECT_TRUE(shown.up);
  EXPECT_EQ(shown.enabled, std::vector<bool>(5, false));
}

// フォルダを開く for a path Explorer cannot show (MAX_PATH characters or
// more): the deepest folder of it that Explorer shows, and the rest named;
// never a path cut inside a name.
TEST(OpenFolderWin32Test, ALongPathOpensItsDeepestShowableFolder) {
  const std::wstring first = L"C:\\" + std::wstring(120, L'a');
  const std::wstring second = first + L"\\" + std::wstring(120, L'b');
  const std::wstring third = second + L"\\" + std::wstring(60, L'c');
  const std::wstring share = L"\\\\server\\" + std::wstring(270, L's') + L"\\f.txt";
  const struct {
    const wchar_t* what;
    std::wstring path;
    std::wstring shown;
    std::wstring rest;
  } cases[] = {
      {L"short", L"C:\\data\\a.txt", L"C:\\data\\a.txt", L""},
      {L"259 characters", std::wstring(L"C:\\") + std::wstring(256, L'x'),
       std::wstring(L"C:\\") + std::wstring(256, L'x'), L""},
      {L"315 characters", third + L"\\file.txt", second, std::wstring(60, L'c') + L"\\file.txt"},
      {L"a name across the limit", second + L"\\" + std::wstring(200, L'd'), second,
       std::wstring(200, L'd')},
      {L"no share root short enough", share, L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(vcl::win32::Utf8(c.what));
    const auto [shown, rest] = vcl::win32::ShowablePart(c.path);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(rest, c.rest);
    EXPECT_LT(shown.size(), static_cast<std::size_t>(MAX_PATH));
    if (!shown.empty() && !rest.empty()) {
      EXPECT_EQ(shown + L"\\" + rest, c.path);
    }
  }
}

}  // namespace
}  // namespace zorvel::ui
