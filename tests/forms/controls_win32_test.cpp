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

}  // namespace
}  // namespace zorvel::vcl
