// The keys in the program's own windows: Enter in a box or a list clicks
// nothing, Escape does not close the settings window, and the version
// window closes on Enter or Escape as soon as it opens. Pressed as the user presses them, through
// the control layer; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::Key;
using test::PressKey;

class WindowKeysTest : public test::WindowsTest {};

// Enter in a box or a list clicks nothing: no button is a default button.
TEST_F(WindowKeysTest, EnterElsewhereDoesNothing) {
  test::TempDir dir;
  test::WriteFile(dir.Join("a"));
  Form1->Show();
  Form1->Edit1->SetText(vcl::FileNameText(dir.path()));
  Form1->Edit1->SetFocus();
  PressKey(Form1, Key::kEnter);
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
  EXPECT_EQ(Form1->Edit2->Text(), "");

  const int items = Form2->ListBox1->Count();
  Form2->Edit3->SetText("jpg");
  Form2->Show();
  for (vcl::TWinControl* target :
       std::initializer_list<vcl::TWinControl*>{Form2->Edit3, Form2->Edit1, Form2->ListBox1}) {
    SCOPED_TRACE(target->Name());
    target->SetFocus();
    PressKey(Form2, Key::kEnter);
  }
  Form2->Close();
  EXPECT_EQ(Form2->ListBox1->Count(), items);
  EXPECT_EQ(Form2->Edit3->Text(), "jpg");
  EXPECT_TRUE(dialogs.shown().empty());
}

// Escape, wherever the focus is, does not close the settings window; its
// close box does.
TEST_F(WindowKeysTest, EscapeDoesNotCloseTheSettingsWindow) {
  const std::pair<vcl::TForm*, vcl::TWinControl*> cases[] = {
      {Form2, Form2->Edit3}, {Form2, Form2->ListBox2}, {Form2, Form2->Button1}};
  for (const auto& [dialog, target] : cases) {
    SCOPED_TRACE(target != nullptr ? target->Name() : dialog->Caption());
    bool open_after_escape = false;
    test::RunSoon([&, dialog = dialog, target = target] {
      if (target != nullptr) target->SetFocus();
      PressKey(dialog, Key::kEscape);
      open_after_escape = dialog->Visible();
      dialog->Close();
    });
    dialog->ShowModal();
    EXPECT_TRUE(open_after_escape);
    EXPECT_FALSE(dialog->Visible());
  }
}

// The version window opens with its OK button focused and default: Enter
// or Escape, pressed before anything else, closes it, each time it opens.
TEST_F(WindowKeysTest, TheVersionWindowClosesOnEnterOrEscapeAtOnce) {
  Form1->Show();
  for (const Key key : {Key::kEnter, Key::kEscape, Key::kEnter}) {
    SCOPED_TRACE(key == Key::kEnter ? "Enter" : "Escape");
    bool focused = false;
    bool open_after_key = true;
    test::RunSoon([&, key = key] {
      focused = Form3->Button1->Focused();
      PressKey(Form3, key);
      open_after_key = Form3->Visible();
      if (open_after_key) Form3->Close();
    });
    Form3->ShowModal();
#ifdef _WIN32
    // (Qt gives the focus to a window's control once the window is active,
    // which a window on the offscreen platform is only when a key comes.)
    EXPECT_TRUE(focused);
#else
    (void)focused;
#endif
    EXPECT_TRUE(Form3->Button1->Default());
    EXPECT_FALSE(open_after_key);
  }
  EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace
}  // namespace zorvel::ui
