// The settings window driven through the control layer alone: the same cases
// run on every toolkit.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/extension_list.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scripted_vcl_dialogs.h"
#include "tests/support/toolkit.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/messages.h"

namespace zorvel::ui {
namespace {

using Items = std::vector<std::string>;

// The windows are built directly, with no start-up or settings-file handling. They are made fresh
// for each test and destroyed after it.
class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { test::CreateWindows(settings_dir.Join("zorvel")); }
  void TearDown() override { test::DestroyWindows(); }

  static Items ItemsOf(const vcl::TListBox* list) { return ExtensionItems(list); }
  // Adds each text exactly as given (no dot put in front, duplicates kept), unlike the window's
  // add buttons.
  static void SetItems(vcl::TListBox* list, const Items& items) {
    list->Clear();
    for (const std::string& item : items) list->Add(item);
  }

  test::TempDir settings_dir;
  // Records every message box the windows show and supplies the answers queued with
  // AnswerQuestions, in order.
  test::ScriptedVclDialogs dialogs;
};

TEST_F(SettingsWindowTest, DesignedLayoutCaptionsAndStart) {
  TForm2* f = Form2;
  EXPECT_EQ(f->Caption(), "Zorvel - 設定画面");
  EXPECT_EQ(f->BorderStyle(), vcl::TBorderStyle::bsDialog);
  EXPECT_EQ(f->ClientWidth(), 600);
  EXPECT_EQ(f->ClientHeight(), 295);
  EXPECT_FALSE(f->Visible());

  // Designed bounds as left, top, width, height, for the controls whose size does not depend on
  // the font.
  const struct {
    const vcl::TControl* control;
    vcl::TBounds bounds;
  } placed[] = {
      {f->GroupBox1, {8, 8, 585, 249}},     {f->GroupBox3, {8, 16, 161, 89}},
      {f->Edit1, {8, 24, 41, 20}},          {f->CheckBox1, {184, 24, 240, 17}},
      {f->GroupBox4, {8, 112, 185, 129}},   {f->GroupBox5, {200, 112, 185, 129}},
      {f->GroupBox6, {392, 112, 185, 129}}, {f->Button2, {360, 264, 75, 25}},
      {f->Button1, {520, 264, 75, 25}},
  };
  for (const auto& [control, bounds] : placed) {
    SCOPED_TRACE(control->Name());
    EXPECT_EQ(control->Bounds(), bounds);
  }
  // Each extension list is as designed, or wider where the font makes an
  // item wider than its room; what stands right of it keeps clear of it.
  // The explanation is as designed, or taller where the font needs more
  // lines; what stands below it keeps clear of it.
  const struct {
    const vcl::TListBox* list;
    const vcl::TLabel* label;
    const vcl::TControl* edit;
    const vcl::TControl* add;
    const vcl::TControl* remove;
  } groups[] = {{f->ListBox1, f->Label5, f->Edit3, f->Button3, f->Button4},
                {f->ListBox2, f->Label6, f->Edit4, f->Button5, f->Button6},
                {f->ListBox3, f->Label7, f->Edit5, f->Button7, f->Button8}};
  for (const auto& [list, label, edit, add, remove] : groups) {
    SCOPED_TRACE(list->Name());
    const vcl::TBounds b = list->Bounds();
    EXPECT_EQ(b.left, 8);
    EXPECT_EQ(b.top, 16);
    EXPECT_EQ(b.height, 105);
    EXPECT_GE(b.width, 49);
    // The designed list is 49 wide: 8 + 49 + 4 = 61 < 64, so the label stays at 64. A list widened
    // to 60 moves it to 72.
    const int right_of_list = std::max(64, b.left + b.width + 4);
    const vcl::TBounds l = label->Bounds();
    EXPECT_EQ(l.left, right_of_list);
    EXPECT_EQ(l.top, 24);
    EXPECT_EQ(l.width, 108);
    EXPECT_GE(l.height, 36);
    // At the designed label height of 36: 24 + 36 + 4 = 64 < 67, so the entry box stays at 67. A
    // label 48 tall moves it to 76.
    const int below_label = std::max(67, l.top + l.height + 4);
    EXPECT_EQ(edit->Bounds(), (vcl::TBounds{right_of_list, below_label, 41, 20}));
    // Designed: 64 + 41 + 4 = 109 < 112, so the add button stays at 112.
    EXPECT_EQ(add->Bounds(),
              (vcl::TBounds{std::max(112, right_of_list + 41 + 4), below_label, 41, 20}));
    // Designed: 67 + 20 + 4 = 91 < 96, so the remove button stays at 96.
    EXPECT_EQ(remove->Bounds(),
              (vcl::TBounds{right_of_list, std::max(96, below_label + 20 + 4), 41, 20}));
  }
  // Labels keep their designed corner and fit their size to their text.
  EXPECT_EQ(f->Label1->Bounds().left, 56);
  EXPECT_EQ(f->Label1->Bounds().top, 28);
  // Label2 keeps its width and wraps, so only its height grows with the font.
  EXPECT_EQ(f->Label2->Bounds().width, 125);
  EXPECT_GE(f->Label2->Bounds().height, 24);

  EXPECT_EQ(f->Button1->Caption(), "設定完了");
  EXPECT_EQ(f->Button2->Caption(), "初期化");
  EXPECT_EQ(f->CheckBox1->Caption(), "空になったフォルダも削除する");
  EXPECT_FALSE(f->CheckBox1->Checked());
  EXPECT_EQ(f->Edit1->Text(), "256");
  // Without wrapping, Label1 widens to its text instead.
  EXPECT_FALSE(f->Label1->WordWrap());
  for (const vcl::TLabel* label : {f->Label2, f->Label5, f->Label6, f->Label7}) {
    EXPECT_TRUE(label->WordWrap()) << label->Name();
  }
  for (const vcl::TListBox* list : {f->ListBox1, f->ListBox2, f->ListBox3}) {
    EXPECT_TRUE(list->MultiSelect()) << list->Name();
  }
  // MaxLength limits only what is typed; a value set in code may be longer (see "1000" below). A
  // limit of 0 means no limit.
  const std::pair<const vcl::TEdit*, int> limits[] = {
      {f->Edit1, 3}, {f->Edit3, 6}, {f->Edit4, 0}, {f->Edit5, 0}};
  for (const auto& [edit, limit] : limits) EXPECT_EQ(edit->MaxLength(), limit) << edit->Name();
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SettingsWindowTest, AddingPutsADotInFrontAndKeepsTheEntryText) {
  const struct {
    vcl::TEdit* edit;
    vcl::TButton* add;
    vcl::TListBox* list;
  } groups[] = {{Form2->Edit3, Form2->Button3, Form2->ListBox1},
                {Form2->Edit4, Form2->Button5, Form2->ListBox2},
                {Form2->Edit5, Form2->Button7, Form2->ListBox3}};
  for (const auto& [edit, add, list] : groups) {
    SCOPED_TRACE(add->Name());
    SetItems(list, {});
    edit->SetText("jpg");
    add->Click();
    // The dot is also put into the entry box, which keeps the text after adding.
    EXPECT_EQ(edit->Text(), ".jpg");
    add->Click();  // the same text again
    edit->SetText("JPG");
    // Duplicates and a different case are added as new items, and a text that already starts with
    // a dot is taken as it is.
    add->Click();
    edit->SetText(".tar.gz");
    add->Click();
    EXPECT_EQ(edit->Text(), ".tar.gz");
    EXPECT_EQ(ItemsOf(list), (Items{".jpg", ".jpg", ".JPG", ".tar.gz"}));
  }
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SettingsWindowTest, AddingFromAnEmptyEntryBoxReportsTheRangeError) {
  SetItems(Form2->ListBox2, {".a"});
  // With Edit4 empty, Button5 reports this error and changes neither the list nor the box.
  Form2->Button5->Click();
  ASSERT_EQ(dialogs.Texts(), Items{"範囲チェックエラー."});
  EXPECT_EQ(dialogs.shown()[0].caption, kApplicationTitle);
  EXPECT_EQ(dialogs.shown()[0].icon, BoxIcon::kStop);
  EXPECT_EQ(ItemsOf(Form2->ListBox2), Items{".a"});
  EXPECT_EQ(Form2->Edit4->Text(), "");
}

TEST_F(SettingsWindowTest, RemovingTakesEverySelectedItemAndWarnsWhenNoneIs) {
  const std::pair<vcl::TListBox*, vcl::TButton*> lists[] = {{Form2->ListBox1, Form2->Button4},
                                                            {Form2->ListBox2, Form2->Button6},
                                                            {Form2->ListBox3, Form2->Button8}};
  for (const auto& [list, remove] : lists) {
    SCOPED_TRACE(remove->Name());
    SetItems(list, {".a", ".b", ".c", ".d", ".e"});
    // Nothing is selected, so this click only warns; each list gives one of the three warnings.
    remove->Click();
    EXPECT_EQ(ItemsOf(list).size(), 5u);
    // Rows 2 and 3 are adjacent and row 0 is apart from them. All three are removed, and the
    // selection is cleared.
    for (int row : {0, 2, 3}) list->SetSelected(row, true);  // adjacent and not
    EXPECT_EQ(list->SelCount(), 3);
    remove->Click();
    EXPECT_EQ(ItemsOf(list), (Items{".b", ".e"}));
    EXPECT_EQ(list->SelCount(), 0);
  }
  const std::string warning =
      "拡張子が登録されていません。設定画面で該当する拡張子を登録してください。";
  EXPECT_EQ(dialogs.Texts(), Items(3, warning));
  for (const vcl::MessageRequest& r : dialogs.shown()) {
    // Warnings carry kProgramCaption, while the range error above carries kApplicationTitle.
    EXPECT_EQ(r.caption, kProgramCaption);
    EXPECT_EQ(r.icon, BoxIcon::kWarning);
    EXPECT_FALSE(r.yes_no);
  }
}

// Only Yes resets: No and a question dismissed without an answer keep every
// setting; the entry boxes are never reset.
TEST_F(SettingsWindowTest, ResetOnYesOnly) {
  SetItems(Form2->ListBox1, {".x"});
  SetItems(Form2->ListBox2, {});
  SetItems(Form2->ListBox3, {".y", ".z"});
  Form2->Edit1->SetText("12");
  Form2->Edit3->SetText(".keep");
  // The answers are used in order: No for the first click, Cancel for the second, Yes for the
  // third.
  dialogs.AnswerQuestions({kIdNo, kIdCancel, kIdYes});
  for (int declined = 0; declined < 2; ++declined) {
    Form2->Button2->Click();
    EXPECT_EQ(Form2->Edit1->Text(), "12");
    EXPECT_EQ(ItemsOf(Form2->ListBox1), Items{".x"});
    EXPECT_EQ(ItemsOf(Form2->ListBox2), Items{});
  }
  Form2->Button2->Click();
  ASSERT_EQ(dialogs.shown().size(), 3u);
  for (const vcl::MessageRequest& r : dialogs.shown()) {
    EXPECT_EQ(r.text, "設定画面に表示されている全ての設定を初期化します。よろしいですか？");
    EXPECT_EQ(r.caption, kProgramCaption);
    EXPECT_EQ(r.icon, BoxIcon::kQuestion);
    EXPECT_TRUE(r.yes_no);
    EXPECT_FALSE(r.yes_to_all);
  }
  EXPECT_EQ(Form2->Edit1->Text(), "256");
  EXPECT_EQ(ItemsOf(Form2->ListBox1), SplitExtensionList(kDefaultImageExtensions));
  EXPECT_EQ(ItemsOf(Form2->ListBox2), SplitExtensionList(kDefaultMusicExtensions));
  EXPECT_EQ(ItemsOf(Form2->ListBox3), SplitExtensionList(kDefaultVideoExtensions));
  EXPECT_EQ(Form2->Edit3->Text(), ".keep");
}

TEST_F(SettingsWindowTest, TheThresholdStaysANonNegativeInteger) {
  const struct {
    const char* set;
    const char* shown;
    // Reports appear only when the text changes to a non-integer. The cases run in order, so the
    // second "abc" is no change.
    const char* report;  // the general error report, if any
  } cases[] = {
      {"-5", "0", nullptr},
      {"12", "12", nullptr},
      {"$FF", "$FF", nullptr},    // a hexadecimal integer
      {"1000", "1000", nullptr},  // longer than the typing limit: kept whole
      {"abc", "abc", "'abc' は整数ではありません."},
      {"abc", "abc", nullptr},  // unchanged: no change event, no report
      {"", "", "'' は整数ではありません."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    const std::size_t before = dialogs.shown().size();
    Form2->Edit1->SetText(c.set);
    EXPECT_EQ(Form2->Edit1->Text(), c.shown);
    if (c.report == nullptr) {
      EXPECT_EQ(dialogs.shown().size(), before);
    } else {
      ASSERT_EQ(dialogs.shown().size(), before + 1);
      EXPECT_EQ(dialogs.shown().back().text, c.report);
      EXPECT_EQ(dialogs.shown().back().icon, BoxIcon::kStop);
    }
  }
}

TEST_F(SettingsWindowTest, ButtonOneClosesTheWindow) {
  Form2->Show();
  ASSERT_TRUE(Form2->Visible());
  // Button1 also hides a window shown without a modal loop, and shows no message.
  Form2->Button1->Click();
  EXPECT_FALSE(Form2->Visible());
  EXPECT_TRUE(dialogs.shown().empty());
}

// The list items are the settings' texts as they are, both ways.
TEST_F(SettingsWindowTest, ExtensionItemsAreTheListsTextsBothWays) {
  vcl::TListBox* list = Form2->ListBox2;
  list->Clear();
  // Splitting at each dot keeps spaces and non-ASCII text inside an item.
  AppendExtensionItems(list, ".mp3.日本.a b");
  EXPECT_EQ(ExtensionItems(list), (Items{".mp3", ".日本", ".a b"}));
  AppendExtensionItems(list, ".ogg");  // appends, never replaces
  EXPECT_EQ(ExtensionItems(list), (Items{".mp3", ".日本", ".a b", ".ogg"}));
  // Joining just concatenates the items, each keeping its own leading dot.
  EXPECT_EQ(JoinExtensionList(ExtensionItems(list)), ".mp3.日本.a b.ogg");
}

}  // namespace
}  // namespace zorvel::ui
