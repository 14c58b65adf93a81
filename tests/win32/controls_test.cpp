// What the Win32 controls are underneath the layer: the window styles and
// fonts the designed look depends on, which the layer's own calls cannot see.
#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <string>

#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"
#include "ui/win32/native.h"

namespace zorvel::vcl {
namespace {

class ControlsWin32Test : public ::testing::Test {
 protected:
  static LONG_PTR Style(const TControl* control) {
    return ::GetWindowLongPtrW(control->native()->hwnd, GWL_STYLE);
  }

  static HFONT FontOf(const TControl* control) {
    return reinterpret_cast<HFONT>(::SendMessageW(control->native()->hwnd, WM_GETFONT, 0, 0));
  }

  // The weight of the font the control's window draws its text with.
  static LONG FontWeight(const TControl* control) {
    const HFONT font = FontOf(control);
    LOGFONTW logfont{};
    if (font == nullptr || ::GetObjectW(font, sizeof logfont, &logfont) != sizeof logfont)
      return -1;
    return logfont.lfWeight;
  }

  // The pixels that `text` darkens, drawn black on white in `font`.
  static int InkOf(HFONT font, const wchar_t* text) {
    const HDC screen = ::GetDC(nullptr);
    const HDC dc = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 300, 40);
    ::ReleaseDC(nullptr, screen);
    const HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
    const HGDIOBJ old_font = ::SelectObject(dc, font);
    RECT all{0, 0, 300, 40};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    ::TextOutW(dc, 4, 4, text, static_cast<int>(::lstrlenW(text)));
    int ink = 0;
    for (int x = 0; x < all.right; ++x) {
      for (int y = 0; y < all.bottom; ++y) {
        const COLORREF pixel = ::GetPixel(dc, x, y);
        if (GetRValue(pixel) < 128 && GetGValue(pixel) < 128 && GetBValue(pixel) < 128) ++ink;
      }
    }
    ::SelectObject(dc, old_font);
    ::SelectObject(dc, old_bitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return ink;
  }

  // The control's window rectangle in its parent's client pixels.
  static RECT NativeRect(const TControl* control) {
    RECT rect;
    ::GetWindowRect(control->native()->hwnd, &rect);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control->native()->hwnd),
                      reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

  // The form moves to a monitor of `dpi` dots per inch, as the system tells
  // it: its client area `dpi` / 96 times the designed one, its frame kept.
  void MoveToDpi(int dpi) {
    const HWND hwnd = form->native()->hwnd;
    RECT outer;
    RECT client;
    ::GetWindowRect(hwnd, &outer);
    ::GetClientRect(hwnd, &client);
    const int frame_width = (outer.right - outer.left) - client.right;
    const int frame_height = (outer.bottom - outer.top) - client.bottom;
    RECT suggested{outer.left, outer.top,
                   outer.left + ::MulDiv(form->ClientWidth(), dpi, 96) + frame_width,
                   outer.top + ::MulDiv(form->ClientHeight(), dpi, 96) + frame_height};
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  }

  static LONG FontHeight(const TControl* control) {
    LOGFONTW logfont{};
    ::GetObjectW(FontOf(control), sizeof logfont, &logfont);
    return logfont.lfHeight;
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>();
};

// The one-line content box of the main window is 19 pixels high: a scroll
// bar there would be squeezed to nothing.
TEST_F(ControlsWin32Test, TheMemoIsAReadOnlyMultiLineEditWithoutAScrollBar) {
  auto* memo = new TMemo(form.get());
  memo->SetBounds(8, 8, 200, 19);
  memo->SetReadOnly(true);
  const LONG_PTR style = Style(memo);
  EXPECT_EQ(style & WS_VSCROLL, 0);
  EXPECT_EQ(style & WS_HSCROLL, 0);
  EXPECT_NE(style & ES_MULTILINE, 0);
  EXPECT_NE(style & ES_READONLY, 0);
}

// "選択したファイルを削除", the main window's bold button.
constexpr wchar_t kText[] = L"\x9078\x629E\x3057\x305F\x30D5\x30A1\x30A4\x30EB\x3092\x524A\x9664";

TEST_F(ControlsWin32Test, BoldControlsDrawWithABoldFontAndBackWhenUnset) {
  const struct {
    const char* name;
    TControl* control;
  } rows[] = {{"button", new TButton(form.get())},
              {"label", new TLabel(form.get())},
              {"check box", new TCheckBox(form.get())}};
  for (const auto& [name, control] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FontWeight(control), FW_NORMAL);
    const int plain_ink = InkOf(FontOf(control), kText);
    control->SetBold(true);
    EXPECT_EQ(FontWeight(control), FW_BOLD);
    // Bold as the eye sees it: every stroke wider, not the same strokes
    // spread apart or fringed with grey.
    EXPECT_GT(InkOf(FontOf(control), kText), plain_ink * 5 / 4);
    control->SetBold(false);
    EXPECT_EQ(FontWeight(control), FW_NORMAL);
  }
}

// At 150 % the windows are drawn half as large again, while the window logic
// keeps seeing the design: Bounds() and the client size give back what was
// set, on a form that moved to such a monitor and on one that came back.
TEST_F(ControlsWin32Test, AFormOnAMonitorOfMoreDotsIsDrawnLargerAndReadsAsDesigned) {
  form->SetClientSize(400, 300);
  auto* box = new TGroupBox(form.get());
  box->SetBounds(8, 8, 384, 200);
  auto* button = new TButton(box);
  button->SetBounds(10, 20, 100, 25);
  button->SetBold(true);
  auto* anchored = new TButton(form.get());
  anchored->SetBounds(300, 260, 90, 25);
  anchored->SetAnchors(akRight | akBottom);
  auto* label = new TLabel(form.get());
  label->SetBounds(8, 220, 0, 0);
  label->SetCaption("ファイルサイズ:");
  const TBounds label_designed = label->Bounds();

  const struct {
    int dpi;
    RECT button;  // in the group box's client pixels
    LONG font_height;
  } rows[] = {
      {144, {15, 30, 165, 68}, -18},
      {192, {20, 40, 220, 90}, -24},
      {96, {10, 20, 110, 45}, -12},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.dpi);
    MoveToDpi(row.dpi);
    const RECT drawn = NativeRect(button);
    EXPECT_EQ(drawn.left, row.button.left);
    EXPECT_EQ(drawn.top, row.button.top);
    EXPECT_EQ(drawn.right, row.button.right);
    EXPECT_EQ(drawn.bottom, row.button.bottom);
    EXPECT_EQ(FontHeight(button), row.font_height);
    EXPECT_EQ(FontWeight(button), FW_BOLD);
    EXPECT_EQ(FontHeight(label), row.font_height);
    EXPECT_EQ(button->Bounds(), (TBounds{10, 20, 100, 25}));
    EXPECT_EQ(box->Bounds(), (TBounds{8, 8, 384, 200}));
    EXPECT_EQ(anchored->Bounds(), (TBounds{300, 260, 90, 25}));
    EXPECT_EQ(form->ClientWidth(), 400);
    EXPECT_EQ(form->ClientHeight(), 300);
    // The label's size is its text's, a designed pixel or so either way.
    EXPECT_EQ(label->Bounds().left, 8);
    EXPECT_NEAR(label->Bounds().width, label_designed.width, row.dpi / 96);
  }

  MoveToDpi(144);
  // Controls made and sized after the move are drawn at its scale too.
  auto* later = new TEdit(form.get());
  later->SetBounds(8, 240, 200, 21);
  const RECT drawn = NativeRect(later);
  EXPECT_EQ(drawn.left, 12);
  EXPECT_EQ(drawn.right - drawn.left, 300);
  EXPECT_EQ(FontHeight(later), -18);
  EXPECT_EQ(later->Bounds(), (TBounds{8, 240, 200, 21}));
  // An anchored control keeps its designed distance to the edges.
  form->SetClientSize(500, 350);
  EXPECT_EQ(anchored->Bounds(), (TBounds{400, 310, 90, 25}));
  EXPECT_EQ(form->ClientWidth(), 500);
}

// The tests run with the program's manifest: the common controls of version
// 6, where the layer's task dialog lives, which the system keeps side by side
// with the older ones (their version number is not told apart under Wine).
TEST(Win32ManifestTest, TheCommonControlsAreThoseOfVersionSix) {
  const HMODULE controls = ::GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(controls, nullptr);
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(controls, path, MAX_PATH);
  std::wstring lower = path;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(::towlower(c));
  EXPECT_NE(lower.find(L"microsoft.windows.common-controls_6595b64144ccf1df_6.0."),
            std::wstring::npos)
      << win32::Utf8(lower);
  EXPECT_NE(::GetProcAddress(controls, "TaskDialogIndirect"), nullptr);
}

}  // namespace
}  // namespace zorvel::vcl
