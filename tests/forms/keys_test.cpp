// The keys every form shares, pressed as the user presses them: Tab along
// the form's tab order (across group boxes, past controls that take no
// focus), Enter clicking only the focused push button, Escape closing
// nothing. The same cases run on every toolkit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/toolkit.h"
#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"

namespace zorvel::vcl {
namespace {

using test::Key;
using test::PressKey;

// A form like the settings window: two group boxes, the tab order crossing
// between them, a check box given the focus out of its creation order.
class KeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form->SetClientSize(300, 200);
    left = new TGroupBox(form.get());
    left->SetBounds(8, 8, 140, 150);
    right = new TGroupBox(form.get());
    right->SetBounds(152, 8, 140, 150);
    edit = new TEdit(left);
    edit->SetBounds(8, 20, 100, 20);
    list = new TListBox(right);
    list->SetBounds(8, 20, 100, 60);
    check = new TCheckBox(left);
    check->SetBounds(8, 50, 100, 20);
    disabled = new TButton(right);
    disabled->SetBounds(8, 90, 60, 24);
    disabled->SetEnabled(false);
    button = new TButton(form.get());
    button->SetCaption("&OK");
    button->SetBounds(200, 165, 75, 25);
    button->OnClick = [this] { ++clicks; };
    form->OnClose = [this] { ++close_requests; };
    form->SetTabOrder({edit, list, check, disabled, button});
    form->Show();
    edit->SetFocus();
    ProcessMessages();
  }
  void TearDown() override { form.reset(); }

  std::unique_ptr<TForm> form = std::make_unique<TForm>();
  TGroupBox* left = nullptr;
  TGroupBox* right = nullptr;
  TEdit* edit = nullptr;
  TListBox* list = nullptr;
  TCheckBox* check = nullptr;
  TButton* disabled = nullptr;
  TButton* button = nullptr;
  int clicks = 0;
  int close_requests = 0;
};

TEST_F(KeysTest, TabFollowsTheTabOrderAcrossGroupBoxesAndWrapsAround) {
  ASSERT_TRUE(edit->Focused());
  const std::vector<TWinControl*> expected = {list, check, button, edit, list};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    PressKey(form.get(), Key::kTab);
    EXPECT_TRUE(expected[i]->Focused()) << "after Tab " << i + 1;
  }
  EXPECT_EQ(clicks, 0);
}

TEST_F(KeysTest, EnterClicksOnlyTheFocusedButtonAndEscapeClosesNothing) {
  // Enter in the entry box and the list does nothing: no button is a default
  // button.
  PressKey(form.get(), Key::kEnter);
  list->SetFocus();
  PressKey(form.get(), Key::kEnter);
  EXPECT_EQ(clicks, 0);
  button->SetFocus();
  PressKey(form.get(), Key::kEnter);
  EXPECT_EQ(clicks, 1);
  PressKey(form.get(), Key::kEscape);
  EXPECT_EQ(close_requests, 0);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace zorvel::vcl
