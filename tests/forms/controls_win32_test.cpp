// What the Win32 controls are underneath the layer: the window styles and
// fonts the designed look depends on, which the layer's own calls cannot see.
#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace zorvel::vcl
