#include <QAccessible>
#include <QApplication>

#include "tests/support/forms_fixture.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"
#include "ui/qt/native.h"

namespace zorvel::ui {
namespace {

// What only Qt shows of the main window: the Qt objects named as the
// designed controls, the smallest size, the program's name, fonts, focus
// policies and the list's selection mode. Where the controls stand, their
// captions, states, names and tab order, and the busy state, are tested
// through the control layer (tests/forms/main_window_controls_test.cpp).
class MainWindowTest : public test::FormsTest {};

TEST_F(MainWindowTest, QtObjectsCarryTheDesignedNamesAndTheSmallestSize) {
  for (const char* name : {"Edit1", "Button1", "CheckBox1", "Button2", "Button3", "Button11",
                           "ListBox1", "GroupBox2", "Edit2", "GroupBox1", "Button4", "Button6",
                           "Button7", "Button8", "Button5", "Button9", "Button10"}) {
    EXPECT_NE(qt::Widget(Form1)->findChild<QWidget*>(name), nullptr) << name;
  }
  EXPECT_EQ(qt::Widget(Form1)->minimumSize(), QSize(TForm1::kMinimumWidth, TForm1::kMinimumHeight));
}

TEST_F(MainWindowTest, QtPropertiesOfTheMainWindow) {
  EXPECT_EQ(qt::Widget(Form1)->windowTitle(), "Zorvel");
  EXPECT_EQ(QApplication::applicationName(), "Zorve FD");
  EXPECT_EQ(qt::Widget(Form1->Button10)->text(), Utf8("キャンセル"));
  EXPECT_EQ(qt::Widget(Form1->Edit2)->focusPolicy() & Qt::TabFocus, 0);
  EXPECT_TRUE(qt::Widget(Form1->Button5)->font().bold());
  EXPECT_EQ(qt::Widget(Form1->ListBox1)->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(qt::Widget(Form1)->font().pixelSize(), 12);
  EXPECT_EQ(qt::Widget(Form1)->font().families().front(), Utf8("ＭＳ Ｐゴシック"));
  EXPECT_EQ(qt::Widget(Form2)->windowTitle(), Utf8("Zorvel - 設定画面"));
  EXPECT_EQ(qt::Widget(Form3)->windowTitle(), Utf8("Zorvel - バージョン情報"));
  EXPECT_FALSE(qt::Widget(Form2)->isVisible());
  EXPECT_FALSE(qt::Widget(Form3)->isVisible());
}

}  // namespace
}  // namespace zorvel::ui
