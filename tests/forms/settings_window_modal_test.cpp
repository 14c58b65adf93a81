// The settings window shown from the main window: its modal show ended by
// its close button or its close box, and Tab along its designed order.
// Driven through the control layer; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

class SettingsWindowModalTest : public test::WindowsTest {};

TEST_F(SettingsWindowModalTest, ButtonOneAndTheCloseBoxEndTheModalShow) {
  int shown = 0;
  test::RunSoon([&] {
    shown += Form2->Visible();
    Form2->Button1->Click();
  });
  Form1->Button3->Click();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(Form2->Visible());
  test::RunSoon([&] { Form2->Close(); });
  Form1->Button3->Click();
  EXPECT_FALSE(Form2->Visible());
}

TEST_F(SettingsWindowModalTest, TabOrder) {
  const TForm2* f = Form2;
  // Of the unit's radio buttons, the checked one.
  const std::vector<vcl::TWinControl*> expected = {
      f->Edit1,   f->ListBox1, f->CheckBox1, f->RadioButton1, f->Edit3,   f->Button3,
      f->Button4, f->ListBox2, f->Edit4,     f->Button5,      f->Button6, f->ListBox3,
      f->Edit5,   f->Button7,  f->Button8,   f->Button1,      f->Button2, f->Edit1};
  Form2->Show();
  Form2->Edit1->SetFocus();
  vcl::ProcessMessages();
  ASSERT_TRUE(Form2->Edit1->Focused());
  for (std::size_t i = 1; i < expected.size(); ++i) {
    test::PressKey(Form2, test::Key::kTab);
    EXPECT_TRUE(expected[i]->Focused()) << "after " << expected[i - 1]->Name();
    if (!expected[i]->Focused()) expected[i]->SetFocus();
  }
  Form2->Close();
}

}  // namespace
}  // namespace zorvel::ui
