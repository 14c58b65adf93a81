// The keys in the program's own windows: Enter in a box or a list clicks
// nothing, and Escape closes neither the settings window nor the version
// window. Pressed as the user presses them, through the control layer; the
// same cases run on every toolkit.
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

// Escape, wherever the focus is, closes neither the settings window nor the
// version window; their close box does.
TEST_F(WindowKeysTest, EscapeClosesNeitherDialog) {
  const std::pair<vcl::TForm*, vcl::TWinControl*> cases[] = {{Form2, Form2->Edit3},
                                                             {Form2, Form2->ListBox2},
                                                             {Form2, Form2->Button1},
                                                             {Form3, Form3->Button1},
                                                             {Form3, nullptr}};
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

}  // namespace
}  // namespace zorvel::ui
