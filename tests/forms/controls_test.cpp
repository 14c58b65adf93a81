// The control layer's promises, checked through the layer alone on a form of
// the test's own: what the window logic relies on from every toolkit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"

namespace zorvel::vcl {
namespace {

class ControlsTest : public ::testing::Test {
 protected:
  std::unique_ptr<TForm> form = std::make_unique<TForm>();
};

TEST_F(ControlsTest, AnEditsChangeEventFiresForEveryChangedTextAndOnlyThen) {
  auto* edit = new TEdit(form.get());
  std::vector<std::string> seen;
  edit->OnChange = [&] { seen.push_back(edit->Text()); };
  for (const char* text : {"a", "a", "日本語", "", ""}) edit->SetText(text);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "日本語", ""}));
}

TEST_F(ControlsTest, TheTypingLimitNeverCutsTextTheProgramSets) {
  auto* edit = new TEdit(form.get());
  EXPECT_EQ(edit->MaxLength(), 0);
  edit->SetMaxLength(3);
  edit->SetText("123456789");
  EXPECT_EQ(edit->Text(), "123456789");
  EXPECT_EQ(edit->MaxLength(), 3);
  edit->SetReadOnly(true);
  EXPECT_TRUE(edit->ReadOnly());
  edit->SetText("ro");  // the program still sets a read-only box's text
  EXPECT_EQ(edit->Text(), "ro");
}

TEST_F(ControlsTest, AButtonClickFiresOnlyWhileEnabled) {
  auto* button = new TButton(form.get());
  button->SetCaption("追加");
  int clicks = 0;
  button->OnClick = [&] { ++clicks; };
  button->Click();
  button->SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
  button->Click();
  button->SetEnabled(true);
  button->Click();
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(button->Caption(), "追加");
}

// A disabled or hidden parent leaves its children's own flags as they are.
TEST_F(ControlsTest, EnabledAndVisibleAreEachControlsOwnFlags) {
  auto* box = new TGroupBox(form.get());
  auto* check = new TCheckBox(box);
  box->SetEnabled(false);
  box->SetVisible(false);
  EXPECT_TRUE(check->Enabled());
  EXPECT_TRUE(check->Visible());
  EXPECT_FALSE(box->Enabled());
  EXPECT_FALSE(box->Visible());
  EXPECT_FALSE(form->Visible());  // a form is created hidden
}

TEST_F(ControlsTest, ACheckBoxSetByTheProgramFiresNothing) {
  auto* check = new TCheckBox(form.get());
  int clicks = 0;
  check->OnClick = [&] { ++clicks; };
  EXPECT_FALSE(check->Checked());
  check->SetChecked(true);
  EXPECT_TRUE(check->Checked());
  EXPECT_EQ(clicks, 0);
}

TEST_F(ControlsTest, AListBoxKeepsItsItemsInOrderAndItsSelectionPerItem) {
  auto* list = new TListBox(form.get());
  int clicks = 0;
  list->OnClick = [&] { ++clicks; };
  EXPECT_FALSE(list->MultiSelect());
  list->SetMultiSelect(true);
  for (const char* item : {".a", ".b", "", ".日本", ".e"}) list->Add(item);
  ASSERT_EQ(list->Count(), 5);
  EXPECT_EQ(list->Item(2), "");
  EXPECT_EQ(list->Item(3), ".日本");
  list->SetSelected(1, true);
  list->SetSelected(3, true);
  list->SetSelected(4, true);
  list->SetSelected(4, false);
  EXPECT_EQ(list->SelCount(), 2);
  EXPECT_TRUE(list->Selected(3));
  list->Delete(1);  // a selected item: the items after it move up
  EXPECT_EQ(list->Count(), 4);
  EXPECT_EQ(list->Item(1), "");
  EXPECT_TRUE(list->Selected(2));
  EXPECT_EQ(list->SelCount(), 1);
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(clicks, 0);  // none of it was the user's
}

TEST_F(ControlsTest, ALabelFitsItsSizeToItsText) {
  auto* label = new TLabel(form.get());
  label->SetCaption("文字以上の場合、");
  label->SetBounds(56, 28, 1, 1);
  const TBounds one_line = label->Bounds();
  EXPECT_EQ(one_line.left, 56);
  EXPECT_EQ(one_line.top, 28);
  EXPECT_GT(one_line.width, 1);
  EXPECT_GT(one_line.height, 1);
  label->SetCaption("文字以上の場合、文字以上の場合、");
  EXPECT_GT(label->Bounds().width, one_line.width);

  auto* wrapped = new TLabel(form.get());
  wrapped->SetWordWrap(true);
  wrapped->SetCaption("このリストの拡張子を持つファイルを、画像ファイルとします。");
  wrapped->SetBounds(64, 24, 108, 1);
  EXPECT_EQ(wrapped->Bounds().width, 108);
  EXPECT_GE(wrapped->Bounds().height, 2 * one_line.height);  // more than one line
}

TEST_F(ControlsTest, AnchoredControlsFollowTheEdgesTheyAreAnchoredTo) {
  form->SetBorderStyle(TBorderStyle::bsSizeable);
  form->SetClientSize(300, 200);
  EXPECT_EQ(form->BorderStyle(), TBorderStyle::bsSizeable);
  auto* fixed = new TButton(form.get());
  auto* right = new TButton(form.get());
  auto* stretched = new TListBox(form.get());
  fixed->SetBounds(10, 10, 50, 20);
  right->SetBounds(240, 170, 50, 20);
  stretched->SetBounds(10, 40, 280, 120);
  right->SetAnchors(akRight | akBottom);
  stretched->SetAnchors(akLeft | akTop | akRight | akBottom);
  form->SetClientSize(400, 260);
  EXPECT_EQ(fixed->Bounds(), (TBounds{10, 10, 50, 20}));
  EXPECT_EQ(right->Bounds(), (TBounds{340, 230, 50, 20}));
  EXPECT_EQ(stretched->Bounds(), (TBounds{10, 40, 380, 180}));
}

// A font wider than the designed one must not cut an item short (".jpeg"
// read as ".jpe"): an item wider than the list widens it, and what stands
// right of it moves over; without such an item the list is as set.
TEST_F(ControlsTest, AListBoxShowsEachItemWholeAndPushesWhatFollowsIt) {
  auto* list = new TListBox(form.get());
  auto* after = new TButton(form.get());
  list->SetBounds(8, 16, 49, 105);
  after->SetBounds(64, 16, 41, 20);
  after->SetFollows(list, 4);
  for (const char* item : {".bmp", ".jpg", ".ico"}) list->Add(item);
  EXPECT_EQ(list->Bounds(), (TBounds{8, 16, 49, 105}));
  EXPECT_EQ(after->Bounds().left, 64);

  list->Add(".extension-of-many-letters");
  const TBounds widened = list->Bounds();
  EXPECT_GT(widened.width, 100);
  EXPECT_EQ(widened.left, 8);
  EXPECT_EQ(widened.height, 105);
  EXPECT_GE(after->Bounds().left, widened.left + widened.width + 4);

  list->Delete(3);
  EXPECT_EQ(list->Bounds(), (TBounds{8, 16, 49, 105}));
  EXPECT_EQ(after->Bounds().left, 64);
  list->Add(".extension-of-many-letters");
  list->Clear();
  EXPECT_EQ(list->Bounds().width, 49);
}

// A wrapped explanation that needs more lines than its designed room (a font
// wider than the designed one) must not cover the entry box and the buttons
// under it: they move down below it, in a chain, and a control that follows
// one leader to its left and another above it keeps to both. With the room
// it was designed for, nothing moves.
TEST_F(ControlsTest, AWrappedLabelTallerThanItsRoomPushesWhatStandsBelowIt) {
  auto* label = new TLabel(form.get());
  auto* edit = new TEdit(form.get());
  auto* add = new TButton(form.get());
  auto* remove = new TButton(form.get());
  label->SetWordWrap(true);
  label->SetCaption("短い説明。");
  label->SetBounds(64, 24, 108, 36);
  edit->SetBounds(64, 67, 41, 20);
  add->SetBounds(112, 67, 41, 20);
  remove->SetBounds(64, 96, 41, 20);
  add->SetFollows(edit, 4);
  edit->SetFollowsBelow(label, 7);
  add->SetFollowsBelow(label, 7);
  remove->SetFollowsBelow(edit, 9);
  EXPECT_EQ(label->Bounds(), (TBounds{64, 24, 108, 36}));
  EXPECT_EQ(edit->Bounds(), (TBounds{64, 67, 41, 20}));
  EXPECT_EQ(add->Bounds(), (TBounds{112, 67, 41, 20}));
  EXPECT_EQ(remove->Bounds(), (TBounds{64, 96, 41, 20}));

  std::string long_caption;
  for (int i = 0; i < 4; ++i)
    long_caption += "このリストの拡張子を持つファイルを、画像ファイルとします。";
  label->SetCaption(long_caption);
  const TBounds tall = label->Bounds();
  EXPECT_EQ(tall.left, 64);
  EXPECT_EQ(tall.top, 24);
  EXPECT_EQ(tall.width, 108);
  ASSERT_GT(tall.height, 2 * 36);
  const int below_label = tall.top + tall.height + 7;
  EXPECT_EQ(edit->Bounds(), (TBounds{64, below_label, 41, 20}));
  EXPECT_EQ(add->Bounds(), (TBounds{112, below_label, 41, 20}));
  EXPECT_EQ(remove->Bounds(), (TBounds{64, below_label + 20 + 9, 41, 20}));

  // Placed again by the program while the label is tall: the new width
  // pushes the button to its right, and both stay below the label.
  edit->SetBounds(64, 67, 80, 20);
  EXPECT_EQ(edit->Bounds(), (TBounds{64, below_label, 80, 20}));
  EXPECT_EQ(add->Bounds(), (TBounds{64 + 80 + 4, below_label, 41, 20}));
  EXPECT_EQ(remove->Bounds(), (TBounds{64, below_label + 20 + 9, 41, 20}));

  // The label back in its designed room: everything at its designed place.
  label->SetCaption("短い説明。");
  label->SetBounds(64, 24, 108, 36);
  edit->SetBounds(64, 67, 41, 20);
  EXPECT_EQ(label->Bounds(), (TBounds{64, 24, 108, 36}));
  EXPECT_EQ(edit->Bounds(), (TBounds{64, 67, 41, 20}));
  EXPECT_EQ(add->Bounds(), (TBounds{112, 67, 41, 20}));
  EXPECT_EQ(remove->Bounds(), (TBounds{64, 96, 41, 20}));
}

TEST_F(ControlsTest, AFormWithACloseHandlerStaysOpenAndLetsItDecide) {
  form->SetCaption("Zorvel - 設定画面");
  form->SetClientSize(600, 295);
  EXPECT_EQ(form->BorderStyle(), TBorderStyle::bsDialog);
  EXPECT_EQ(form->ClientWidth(), 600);
  EXPECT_EQ(form->ClientHeight(), 295);
  EXPECT_EQ(form->Caption(), "Zorvel - 設定画面");
  form->Show();
  int asked = 0;
  form->OnClose = [&] { ++asked; };
  form->Close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(form->Visible());
  form->OnClose = nullptr;
  form->Close();
  EXPECT_FALSE(form->Visible());
}

TEST_F(ControlsTest, AParentHoldsItsChildrenAndDestroysThem) {
  auto* box = new TGroupBox(form.get());
  box->SetName("GroupBox1");
  box->SetCaption("ファイル操作設定");
  auto* first = new TEdit(box);
  auto* second = new TButton(box);
  EXPECT_EQ(box->Controls(), (std::vector<TControl*>{first, second}));
  EXPECT_EQ(first->Parent(), box);
  EXPECT_EQ(box->Parent(), form.get());
  delete first;
  EXPECT_EQ(box->Controls(), std::vector<TControl*>{second});
  EXPECT_EQ(box->Name(), "GroupBox1");
  EXPECT_EQ(box->Caption(), "ファイル操作設定");
  second->SetAccessibleName("画像ファイルの拡張子を追加");
  EXPECT_EQ(second->AccessibleName(), "画像ファイルの拡張子を追加");
  second->SetBold(true);
  EXPECT_TRUE(second->Bold());
  form.reset();  // the rest goes with the form (the sanitizers see a leak)
}

}  // namespace
}  // namespace zorvel::vcl
