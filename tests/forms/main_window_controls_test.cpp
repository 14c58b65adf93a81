// The main window's controls: where they stand and how they follow the
// window's edges, their captions, states and names, the tab order, and the
// busy state of the long operations with its cancel button. Driven through
// the control layer alone; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

// Adds nothing to test::WindowsTest, so each case here runs on that fixture's own set-up and
// tear-down.
class MainWindowControlsTest : public test::WindowsTest {};

// Designed rectangles (left, top, width, height) and how each one moves when
// the window grows by 200 x 100: dx, dy, dw, dh.
struct Placement {
  vcl::TControl* control;
  vcl::TBounds design;
  // Offsets added to left, top, width and height after the window grows by 200 x 100. For example,
  // Button1 has dx 200, so its left moves from 494 to 694 while its width stays 75: it is held by
  // the right edge, while Edit1 (dw 200) stretches.
  int dx, dy, dw, dh;
};

// Built afresh on each call, so each entry holds the Form1 control pointers as they are when the
// test runs, not when some earlier test ran.
std::vector<Placement> Placements() {
  return {
      {Form1->Edit1, {88, 8, 409, 20}, 0, 0, 200, 0},
      {Form1->Button1, {494, 8, 75, 20}, 200, 0, 0, 0},
      {Form1->CheckBox1, {88, 40, 169, 17}, 0, 0, 0, 0},
      {Form1->Button2, {328, 40, 105, 25}, 0, 0, 0, 0},
      {Form1->Button3, {448, 40, 73, 25}, 0, 0, 0, 0},
      {Form1->Button11, {536, 40, 35, 25}, 0, 0, 0, 0},
      {Form1->ListBox1, {8, 64, 561, 153}, 0, 0, 200, 100},
      {Form1->GroupBox2, {8, 224, 561, 57}, 0, 100, 200, 0},
      {Form1->Edit2, {80, 30, 473, 19}, 0, 0, 200, 0},
      {Form1->GroupBox1, {8, 286, 561, 81}, 0, 100, 0, 0},
      {Form1->Button4, {8, 16, 129, 25}, 0, 0, 0, 0},
      {Form1->Button6, {144, 16, 129, 25}, 0, 0, 0, 0},
      {Form1->Button7, {280, 16, 129, 25}, 0, 0, 0, 0},
      {Form1->Button8, {416, 16, 129, 25}, 0, 0, 0, 0},
      {Form1->Button5, {392, 48, 153, 25}, 0, 0, 0, 0},
      {Form1->Button9, {8, 48, 129, 25}, 0, 0, 0, 0},
      {Form1->Button10, {296, 48, 83, 25}, 0, 0, 0, 0},
  };
}

TEST_F(MainWindowControlsTest, ControlsStandWhereDesignedAndFollowTheirAnchors) {
  Form1->Show();
  // The first pass checks the window just shown, still at its designed client size.
  for (const Placement& p : Placements())
    EXPECT_EQ(p.control->Bounds(), p.design) << p.control->Name();
  // Grows the client area by exactly the 200 x 100 the table's deltas assume. For example,
  // ListBox1 must become {8, 64, 761, 253}, and GroupBox2 must become {8, 324, 761, 57}.
  Form1->SetClientSize(TForm1::kDesignWidth + 200, TForm1::kDesignHeight + 100);
  // Lets the resize be handled before the bounds are read again, so the anchored controls have
  // been moved by the time of the second pass.
  vcl::ProcessMessages();
  for (const Placement& p : Placements()) {
    // Adds each delta to its designed field. A control with all four deltas zero must stay exactly
    // where it was designed.
    const vcl::TBounds expected = {p.design.left + p.dx, p.design.top + p.dy, p.design.width + p.dw,
                                   p.design.height + p.dh};
    EXPECT_EQ(p.control->Bounds(), expected) << p.control->Name();
  }
}

TEST_F(MainWindowControlsTest, CaptionsStatesAndNames) {
  EXPECT_EQ(Form1->Caption(), "Zorvel");
  // Each actual caption is read when the array is built, next to its expected literal, so the loop
  // below only compares pairs.
  const std::pair<const char*, std::string> captions[] = {
      {"フォルダ選択", Form1->Button1->Caption()},
      {"ファイル検索", Form1->Button2->Caption()},
      {"設定", Form1->Button3->Caption()},
      {"長いファイル名のみ選択", Form1->Button4->Caption()},
      {"選択したファイルを削除", Form1->Button5->Caption()},
      {"画像ファイルのみ選択", Form1->Button6->Caption()},
      {"音楽ファイルのみ選択", Form1->Button7->Caption()},
      {"動画ファイルのみ選択", Form1->Button8->Caption()},
      {"全てのファイルを選択", Form1->Button9->Caption()},
      {"キャンセル", Form1->Button10->Caption()},
      {"Ver", Form1->Button11->Caption()},
      {"サブフォルダ以下も検索", Form1->CheckBox1->Caption()},
      {"ファイル操作", Form1->GroupBox1->Caption()},
      {"ファイル情報", Form1->GroupBox2->Caption()},
  };
  for (const auto& [expected, caption] : captions) EXPECT_EQ(caption, expected);
  for (vcl::TLabel* value :
       {Form1->Label_FileSize, Form1->Label_CreateDate, Form1->Label_UpdateDate}) {
    // Each of the three value labels starts with the placeholder "－" instead of an empty caption.
    EXPECT_EQ(value->Caption(), "－") << value->Name();
  }
  EXPECT_FALSE(Form1->CheckBox1->Checked());
  EXPECT_TRUE(Form1->Edit1->Text().empty());
  EXPECT_TRUE(Form1->Edit2->Text().empty());
  // The content box is read-only and starts empty, like the folder box.
  EXPECT_TRUE(Form1->Edit2->ReadOnly());
  EXPECT_TRUE(Form1->Button5->Bold());
  EXPECT_FALSE(Form1->Button10->Enabled());
  EXPECT_EQ(Form1->Edit1->AccessibleName(), "検索フォルダ");
  EXPECT_EQ(Form1->ListBox1->AccessibleName(), "ファイルリスト");
  EXPECT_EQ(Form1->Edit2->AccessibleName(), "ファイル内容");
  EXPECT_EQ(Form2->Caption(), "Zorvel - 設定画面");
  EXPECT_EQ(Form3->Caption(), "Zorvel - バージョン情報");
  // The settings and version windows already exist with their captions, but stay hidden until
  // asked for.
  EXPECT_FALSE(Form2->Visible());
  EXPECT_FALSE(Form3->Visible());
}

// Tab moves the focus along the designed order, the content box passed over;
// the cancel button is enabled for the walk, as while an operation runs.
TEST_F(MainWindowControlsTest, TabOrderFollowsTheDesign) {
  // The list ends with Edit1 again, so the last press checks that focus wraps from Button11 back
  // to the first control.
  const std::vector<vcl::TWinControl*> order = {
      Form1->Edit1,   Form1->Button1,  Form1->CheckBox1, Form1->Button2,  Form1->Button3,
      Form1->Button4, Form1->Button6,  Form1->Button7,   Form1->Button8,  Form1->Button5,
      Form1->Button9, Form1->Button10, Form1->ListBox1,  Form1->Button11, Form1->Edit1};
  // While disabled, Button10 could not take focus, so the walk would skip it. It is disabled again
  // at the end to leave the idle state behind.
  Form1->Button10->SetEnabled(true);
  Form1->Show();
  Form1->Edit1->SetFocus();
  vcl::ProcessMessages();
  ASSERT_TRUE(Form1->Edit1->Focused());
  for (std::size_t i = 1; i < order.size(); ++i) {
    test::PressKey(Form1, test::Key::kTab);
    // The message names the control the Tab was pressed from, so a failure shows which step of the
    // order broke.
    EXPECT_TRUE(order[i]->Focused()) << "after " << order[i - 1]->Name();
    // Puts focus back on the expected control after a miss, so one wrong step fails only its own
    // expectation instead of shifting every later one.
    if (!order[i]->Focused()) order[i]->SetFocus();
  }
  Form1->Button10->SetEnabled(false);
}

TEST_F(MainWindowControlsTest, BusyStateDisablesOperationButtonsAndSetsCaptions) {
  // Button, busy caption, caption on the return to idle.
  const struct {
    vcl::TButton* button;
    const char* busy;
    const char* idle;
  } cases[] = {
      {Form1->Button2, "検索中...", "ファイル検索"},
      {Form1->Button4, "選択中...", "長いファイル名を選択"},
      {Form1->Button5, "削除中...", "選択したファイルを削除"},
      {Form1->Button6, "選択中...", "画像ファイルを選択"},
      {Form1->Button7, "選択中...", "音楽ファイルを選択"},
      {Form1->Button8, "選択中...", "動画ファイルを選択"},
      {Form1->Button9, "選択中...", "全てのファイルを選択"},
  };
  vcl::TButton* operations[] = {Form1->Button1, Form1->Button2, Form1->Button3,
                                Form1->Button4, Form1->Button5, Form1->Button6,
                                Form1->Button7, Form1->Button8, Form1->Button9};
  for (const auto& c : cases) {
    // Picks a second operation button whose caption must stay untouched: Button4 when the case is
    // Button2 itself, otherwise Button2.
    vcl::TButton* other = c.button == Form1->Button2 ? Form1->Button4 : Form1->Button2;
    const std::string before_other = other->Caption();
    // false enters the busy state for c.button, and true at the end of the loop returns to idle.
    Form1->SetOperationState(c.button, false);
    EXPECT_EQ(c.button->Caption(), c.busy);
    // All nine operation buttons are disabled while busy, including Button1 and Button3, which
    // never get a busy caption.
    for (vcl::TButton* b : operations) EXPECT_FALSE(b->Enabled()) << b->Name();
    EXPECT_TRUE(Form1->Button10->Enabled());
    // The folder box, the check box, the list and the version button stay usable while an
    // operation runs.
    EXPECT_TRUE(Form1->Edit1->Enabled() && Form1->CheckBox1->Enabled() &&
                Form1->ListBox1->Enabled() && Form1->Button11->Enabled());
    EXPECT_EQ(other->Caption(), before_other);
    Form1->SetOperationState(c.button, true);
    // Each case is left idle again, so the next one starts from a clean state.
    EXPECT_EQ(c.button->Caption(), c.idle);
    for (vcl::TButton* b : operations) EXPECT_TRUE(b->Enabled());
    EXPECT_FALSE(Form1->Button10->Enabled());
  }
}

TEST_F(MainWindowControlsTest, AnErrorInsideABusyOperationReturnsToIdleBeforeTheReport) {
  bool idle_when_reported = false;
  // The callback records the controls' states at the moment the error message is shown, not after
  // Guarded returns.
  dialogs.OnShow([&](const vcl::MessageRequest&) {
    idle_when_reported = Form1->Button2->Enabled() && !Form1->Button10->Enabled();
  });
  // busy is destroyed while the exception unwinds out of the lambda, so its end of the busy state
  // comes before any handler in Guarded can show the report.
  Guarded([] {
    BusyScope busy(Form1, Form1->Button4);
    throw ConvertError("");
  });
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  // The empty string given to ConvertError appears as '' in the reported text.
  EXPECT_EQ(dialogs.Texts()[0], "'' は整数ではありません.");
  EXPECT_TRUE(idle_when_reported);
  EXPECT_EQ(Form1->Button4->Caption(), "長いファイル名を選択");
}

TEST_F(MainWindowControlsTest, CancelButtonOnlySetsTheFlagWhichThePollConsumes) {
  Form1->SetOperationState(Form1->Button2, false);
  Form1->Button10->Click();
  // Clicking cancel only raises the flag; nothing else is checked as a result of it.
  EXPECT_TRUE(Form1->FCancelRequested);
  // The first poll returns the raised flag and clears it, so the second poll sees no request.
  EXPECT_TRUE(Form1->YieldAndTakeCancel());
  EXPECT_FALSE(Form1->FCancelRequested);
  EXPECT_FALSE(Form1->YieldAndTakeCancel());
  // Returns to idle so the next test does not start busy.
  Form1->SetOperationState(Form1->Button2, true);
}

}  // namespace
}  // namespace zorvel::ui
