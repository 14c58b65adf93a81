// What only Qt shows of the settings window: its frame and font, the group
// frames' style, and typing. Its handlers, its modal show and its tab order
// are tested through the control layer in tests/forms/.
#include <QStyle>
#include <QTest>

#include "tests/support/forms_fixture.h"
#include "ui/forms/Unit2.h"
#include "ui/qt/native.h"

namespace zorvel::ui {
namespace {

using qt::Widget;

class SettingsWindowOnQtTest : public test::FormsTest {};

TEST_F(SettingsWindowOnQtTest, AFixedDialogInTheWindowsFontWithFramedGroups) {
  QDialog* window = Widget(Form2);
  EXPECT_EQ(window->size(), QSize(600, 295));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(window->font().pixelSize(), 12);
  EXPECT_EQ(window->font().families().front(), Utf8("ＭＳ Ｐゴシック"));
  EXPECT_EQ(Widget(Form2->Button1)->font(), window->font());
  for (const vcl::TListBox* list : {Form2->ListBox1, Form2->ListBox2, Form2->ListBox3}) {
    EXPECT_EQ(Widget(list)->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(Widget(list)->textElideMode(), Qt::ElideNone);
  }
  // The group captions sit on their frame line: the frames, and only they,
  // take the style that draws them so.
  for (const vcl::TGroupBox* box :
       {Form2->GroupBox1, Form2->GroupBox3, Form2->GroupBox4, Form2->GroupBox5, Form2->GroupBox6}) {
    EXPECT_EQ(Widget(box)->style()->name(), "windows") << box->Name();
  }
  EXPECT_NE(Widget(Form2->Button1)->style(), Widget(Form2->GroupBox1)->style());
  EXPECT_TRUE(Widget(Form2->Label2)->alignment() & Qt::AlignTop);
}

// A click on a unit names it in the threshold's label.
TEST_F(SettingsWindowOnQtTest, AClickOnAUnitNamesItInTheThresholdsLabel) {
  Widget(Form2)->show();
  QTest::mouseClick(Widget(Form2->RadioButton2), Qt::LeftButton);
  EXPECT_EQ(Form2->Label1->Caption(), "文字以上の場合、");
  QTest::mouseClick(Widget(Form2->RadioButton1), Qt::LeftButton);
  EXPECT_EQ(Form2->Label1->Caption(), "バイト以上の場合、");
  Widget(Form2)->hide();
}

TEST_F(SettingsWindowOnQtTest, TypingStopsAtTheLimitTextSetByTheProgramStaysWhole) {
  LimitedEdit* threshold = Widget(Form2->Edit1);
  Form2->Edit1->SetText("1000");
  EXPECT_EQ(threshold->text(), "1000");
  threshold->setFocus();
  threshold->end(false);
  QTest::keyClick(threshold, Qt::Key_5);
  EXPECT_EQ(threshold->text(), "1000");  // typing stops at the limit
  QTest::keyClick(threshold, Qt::Key_Backspace);
  EXPECT_EQ(threshold->text(), "100");
  threshold->clear();
  QTest::keyClicks(threshold, "12345");
  EXPECT_EQ(threshold->text(), "123");

  // Six typed characters without a dot become a seven-character item.
  LimitedEdit* image = Widget(Form2->Edit3);
  image->clear();
  QTest::keyClicks(image, "abcdefgh");
  EXPECT_EQ(image->text(), "abcdef");
  QTest::mouseClick(Widget(Form2->Button3), Qt::LeftButton);
  EXPECT_EQ(image->text(), ".abcdef");
  EXPECT_EQ(Form2->ListBox1->Item(Form2->ListBox1->Count() - 1), ".abcdef");

  Form2->Edit4->SetText("");
  QTest::keyClicks(Widget(Form2->Edit4), "abcdefghij");
  EXPECT_EQ(Widget(Form2->Edit4)->text(), "abcdefghij");  // no limit
  // Only the emptied threshold box was reported.
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"'' は整数ではありません."});
}

// Every keystroke that leaves a text that is not an integer reports again.
TEST_F(SettingsWindowOnQtTest, EachTypedNonNumberIsReported) {
  Form2->Edit1->SetText("");
  dialogs.Clear();
  QTest::keyClicks(Widget(Form2->Edit1), "-");
  QTest::keyClick(Widget(Form2->Edit1), Qt::Key_Backspace);
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{"'-' は整数ではありません.", "'' は整数ではありません."}));
}

}  // namespace
}  // namespace zorvel::ui
