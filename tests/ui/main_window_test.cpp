/*
 * Checks how the main form is built on Qt. Covered here are designed geometry and how anchors move
 * controls on resize, captions and initial states, and the tab order. Also covered are the busy
 * state set by SetOperationState and BusyScope, and the cancel flag polled by YieldAndTakeCancel.
 * kPlacements pairs each control's object name and designed rectangle with its expected change
 * when the window grows.
 */
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "core/errors.h"
#include "tests/support/forms_fixture.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"
#include "ui/qt/native.h"

namespace zorvel::ui {
namespace {

class MainWindowTest : public test::FormsTest {};

// Designed rectangles (left, top, width, height) and how each one moves when
// the window grows by 200 x 100: dx, dy, dw, dh.
struct Placement {
  const char* name;
  QRect design;
  int dx, dy, dw, dh;
};

// Rectangles are geometry() values, which Qt gives relative to the parent widget. After the
// resize, ListBox1 at 8,64 sized 561 by 153 keeps its corner and becomes 761 by 253.
const Placement kPlacements[] = {
    {"Edit1", {88, 8, 409, 20}, 0, 0, 200, 0},
    {"Button1", {494, 8, 75, 20}, 200, 0, 0, 0},
    {"CheckBox1", {88, 40, 169, 17}, 0, 0, 0, 0},
    {"Button2", {328, 40, 105, 25}, 0, 0, 0, 0},
    {"Button3", {448, 40, 73, 25}, 0, 0, 0, 0},
    {"Button11", {536, 40, 35, 25}, 0, 0, 0, 0},
    {"ListBox1", {8, 64, 561, 153}, 0, 0, 200, 100},
    {"GroupBox2", {8, 224, 561, 57}, 0, 100, 200, 0},
    {"Edit2", {80, 30, 473, 19}, 0, 0, 200, 0},
    {"GroupBox1", {8, 286, 561, 81}, 0, 100, 0, 0},
    {"Button4", {8, 16, 129, 25}, 0, 0, 0, 0},
    {"Button6", {144, 16, 129, 25}, 0, 0, 0, 0},
    {"Button7", {280, 16, 129, 25}, 0, 0, 0, 0},
    {"Button8", {416, 16, 129, 25}, 0, 0, 0, 0},
    {"Button5", {392, 48, 153, 25}, 0, 0, 0, 0},
    {"Button9", {8, 48, 129, 25}, 0, 0, 0, 0},
    {"Button10", {296, 48, 83, 25}, 0, 0, 0, 0},
};

TEST_F(MainWindowTest, ControlsStandWhereDesignedAndFollowTheirAnchors) {
  Form1->Show();
  for (const Placement& p : kPlacements) {
    auto* w = qt::Widget(Form1)->findChild<QWidget*>(p.name);
    ASSERT_NE(w, nullptr) << p.name;
    EXPECT_EQ(w->geometry(), p.design) << p.name;
  }
  qt::Widget(Form1)->resize(TForm1::kDesignWidth + 200, TForm1::kDesignHeight + 100);
  QApplication::processEvents();
  for (const Placement& p : kPlacements) {
    auto* w = qt::Widget(Form1)->findChild<QWidget*>(p.name);
    // translated moves the corner and adjusted adds to the size: Button1 at 494,8 goes to 694,8
    // with its width unchanged.
    const QRect expected = p.design.translated(p.dx, p.dy).adjusted(0, 0, p.dw, p.dh);
    EXPECT_EQ(w->geometry(), expected) << p.name;
  }
  EXPECT_EQ(qt::Widget(Form1)->minimumSize(), QSize(TForm1::kMinimumWidth, TForm1::kMinimumHeight));
}

TEST_F(MainWindowTest, CaptionsStatesAndProperties) {
  // The window title and the application name differ; the deletion tests see the application name
  // as the caption of error boxes.
  EXPECT_EQ(qt::Widget(Form1)->windowTitle(), "Zorvel");
  EXPECT_EQ(QApplication::applicationName(), "Zorve FD");
  const std::pair<QAbstractButton*, const char*> captions[] = {
      // The Qt buttons behind the layer's controls.
      {qt::Widget(Form1->Button1), "フォルダ選択"},
      {qt::Widget(Form1->Button2), "ファイル検索"},
      {qt::Widget(Form1->Button3), "設定"},
      {qt::Widget(Form1->Button4), "長いファイル名のみ選択"},
      {qt::Widget(Form1->Button5), "選択したファイルを削除"},
      {qt::Widget(Form1->Button6), "画像ファイルのみ選択"},
      {qt::Widget(Form1->Button7), "音楽ファイルのみ選択"},
      {qt::Widget(Form1->Button8), "動画ファイルのみ選択"},
      {qt::Widget(Form1->Button9), "全てのファイルを選択"},
      {qt::Widget(Form1->Button10), "キャンセル"},
      {qt::Widget(Form1->Button11), "Ver"},
      {qt::Widget(Form1->CheckBox1), "サブフォルダ以下も検索"},
  };
  for (const auto& [button, caption] : captions) EXPECT_EQ(button->text(), Utf8(caption));
  EXPECT_EQ(Shown(Form1->GroupBox1->Caption()), Utf8("ファイル操作"));
  EXPECT_EQ(Shown(Form1->GroupBox2->Caption()), Utf8("ファイル情報"));
  for (vcl::TLabel* value :
       {Form1->Label_FileSize, Form1->Label_CreateDate, Form1->Label_UpdateDate}) {
    EXPECT_EQ(Shown(value->Caption()), Utf8("－"));
  }
  EXPECT_FALSE(Form1->CheckBox1->Checked());
  EXPECT_TRUE(Shown(Form1->Edit1->Text()).isEmpty());
  EXPECT_TRUE(Shown(Form1->Edit2->Text()).isEmpty());
  EXPECT_TRUE(Form1->Edit2->ReadOnly());
  // Edit2 is read-only and skipped by Tab.
  EXPECT_EQ(qt::Widget(Form1->Edit2)->focusPolicy() & Qt::TabFocus, 0);
  EXPECT_TRUE(qt::Widget(Form1->Button5)->font().bold());
  EXPECT_FALSE(Form1->Button10->Enabled());
  EXPECT_EQ(qt::Widget(Form1->ListBox1)->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(Shown(Form1->Edit1->AccessibleName()), Utf8("検索フォルダ"));
  EXPECT_EQ(Shown(Form1->ListBox1->AccessibleName()), Utf8("ファイルリスト"));
  EXPECT_EQ(Shown(Form1->Edit2->AccessibleName()), Utf8("ファイル内容"));
  EXPECT_EQ(qt::Widget(Form1)->font().pixelSize(), 12);
  EXPECT_EQ(qt::Widget(Form1)->font().families().front(), Utf8("ＭＳ Ｐゴシック"));
  EXPECT_EQ(qt::Widget(Form2)->windowTitle(), Utf8("Zorvel - 設定画面"));
  EXPECT_EQ(qt::Widget(Form3)->windowTitle(), Utf8("Zorvel - バージョン情報"));
  EXPECT_FALSE(qt::Widget(Form2)->isVisible());
  EXPECT_FALSE(qt::Widget(Form3)->isVisible());
}

// Walks Qt's focus chain from each control, skipping widgets that take no Tab focus, and expects
// the next control in the designed order.
TEST_F(MainWindowTest, TabOrderFollowsTheDesign) {
  const vcl::TWinControl* order[] = {
      Form1->Edit1,   Form1->Button1,  Form1->CheckBox1, Form1->Button2, Form1->Button3,
      Form1->Button4, Form1->Button6,  Form1->Button7,   Form1->Button8, Form1->Button5,
      Form1->Button9, Form1->Button10, Form1->ListBox1,  Form1->Button11};
  std::vector<const QWidget*> expected;
  for (const vcl::TWinControl* control : order) expected.push_back(qt::Widget(control));
  for (std::size_t i = 1; i < expected.size(); ++i) {
    const QWidget* next = expected[i - 1]->nextInFocusChain();
    while ((next->focusPolicy() & Qt::TabFocus) == 0) next = next->nextInFocusChain();
    EXPECT_EQ(next, expected[i]) << "after " << expected[i - 1]->objectName().toStdString();
  }
}

// For each operation button, busy sets its busy caption, disables every operation button including
// itself, and enables cancel. The folder box, check box, list and Ver button stay usable, and
// another button's caption is untouched. Idle then sets the caption listed here and enables them
// all again.
TEST_F(MainWindowTest, BusyStateDisablesOperationButtonsAndSetsCaptions) {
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
    // The compared caption is Button4's when Button2 is under test, so it never belongs to the
    // button being switched.
    const QString before_other =
        Shown((c.button == Form1->Button2 ? Form1->Button4 : Form1->Button2)->Caption());
    Form1->SetOperationState(c.button, false);
    EXPECT_EQ(Shown(c.button->Caption()), Utf8(c.busy));
    for (vcl::TButton* b : operations) EXPECT_FALSE(b->Enabled()) << b->Name();
    EXPECT_TRUE(Form1->Button10->Enabled());
    EXPECT_TRUE(Form1->Edit1->Enabled() && Form1->CheckBox1->Enabled() &&
                Form1->ListBox1->Enabled() && Form1->Button11->Enabled());
    EXPECT_EQ(Shown((c.button == Form1->Button2 ? Form1->Button4 : Form1->Button2)->Caption()),
              before_other);
    Form1->SetOperationState(c.button, true);
    EXPECT_EQ(Shown(c.button->Caption()), Utf8(c.idle));
    for (vcl::TButton* b : operations) EXPECT_TRUE(b->Enabled());
    EXPECT_FALSE(Form1->Button10->Enabled());
  }
}

TEST_F(MainWindowTest, AnErrorInsideABusyOperationReturnsToIdleBeforeTheReport) {
  bool idle_when_reported = false;
  dialogs.OnShow([&](const MessageRequest&) {
    idle_when_reported = Form1->Button2->Enabled() && !Form1->Button10->Enabled();
  });
  // Unwinding destroys BusyScope before Guarded shows the report, and the callback checks that the
  // window is already idle then.
  Guarded([] {
    BusyScope busy(Form1, Form1->Button4);
    throw ConvertError("");
  });
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  // ConvertError with an empty string is reported with that string quoted.
  EXPECT_EQ(dialogs.Texts()[0], Utf8("'' は整数ではありません."));
  EXPECT_TRUE(idle_when_reported);
  EXPECT_EQ(Shown(Form1->Button4->Caption()), Utf8("長いファイル名を選択"));
}

// Clicking cancel only sets FCancelRequested. YieldAndTakeCancel returns true once and clears the
// flag, so a second poll gives false.
TEST_F(MainWindowTest, CancelButtonOnlySetsTheFlagWhichThePollConsumes) {
  Form1->SetOperationState(Form1->Button2, false);
  QTest::mouseClick(qt::Widget(Form1->Button10), Qt::LeftButton);
  EXPECT_TRUE(Form1->FCancelRequested);
  EXPECT_TRUE(Form1->YieldAndTakeCancel());
  EXPECT_FALSE(Form1->FCancelRequested);
  EXPECT_FALSE(Form1->YieldAndTakeCancel());
  Form1->SetOperationState(Form1->Button2, true);
}

}  // namespace
}  // namespace zorvel::ui
