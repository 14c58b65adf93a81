/*
 * Tests the settings window Form2 through the FormsTest fixture, which supplies Form1, Form2 and a
 * `dialogs` recorder that stores each message box shown and can answer questions in a queued
 * order. The tests cover the designed layout, adding extensions to the three lists through their
 * entry boxes, removing selected items, resetting to the default extension lists, checking the
 * threshold field, typing limits, and the modal show opened from Form1. Each test acts on the
 * widgets with QTest clicks and keystrokes. It then checks widget text, list contents and the
 * boxes recorded.
 */
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "core/extension_list.h"
#include "tests/support/forms_fixture.h"
#include "ui/Unit2.h"

namespace zorvel::ui {
namespace {

class SettingsWindowTest : public test::FormsTest {
 protected:
};

TEST_F(SettingsWindowTest, LayoutCaptionsAndStart) {
  EXPECT_EQ(Form2->size(), QSize(600, 295));
  EXPECT_EQ(Form2->Edit1->text(), "256");
  EXPECT_EQ(Form2->Edit1->geometry(), QRect(8, 24, 41, 20));
  EXPECT_EQ(Form2->GroupBox5->geometry(), QRect(200, 112, 185, 129));
  EXPECT_EQ(Form2->ListBox3->geometry(), QRect(8, 16, 49, 105));
  EXPECT_EQ(Form2->Button1->geometry(), QRect(520, 264, 75, 25));
  EXPECT_EQ(Form2->Button1->text(), Utf8("設定完了"));
  EXPECT_EQ(Form2->Button2->text(), Utf8("初期化"));
  EXPECT_TRUE(Form2->Label2->wordWrap());
  for (const QListWidget* list : {Form2->ListBox1, Form2->ListBox2, Form2->ListBox3}) {
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
  }
  // The settings window offers neither a minimize nor a maximize button.
  EXPECT_FALSE(Form2->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(Form2->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(SettingsWindowTest, AddingPutsADotInFrontAndKeepsTheEntryText) {
  SetItems(Form2->ListBox1, {});
  Form2->Edit3->setText("jpg");
  QTest::mouseClick(Form2->Button3, Qt::LeftButton);
  EXPECT_EQ(Form2->Edit3->text(), ".jpg");
  QTest::mouseClick(Form2->Button3, Qt::LeftButton);  // the same text again
  Form2->Edit3->setText("JPG");
  QTest::mouseClick(Form2->Button3, Qt::LeftButton);
  // The second click adds ".jpg" rather than "..jpg", since the text already starts with a dot;
  // the list keeps duplicates and letter case as typed.
  EXPECT_EQ(Items(Form2->ListBox1), (QStringList{".jpg", ".jpg", ".JPG"}));

  // Six typed characters without a dot become a seven-character item.
  Form2->Edit3->clear();
  QTest::keyClicks(Form2->Edit3, "abcdefgh");
  // Typing stops after six characters, so "gh" is dropped before the add.
  EXPECT_EQ(Form2->Edit3->text(), "abcdef");
  QTest::mouseClick(Form2->Button3, Qt::LeftButton);
  EXPECT_EQ(Form2->Edit3->text(), ".abcdef");
  EXPECT_EQ(Items(Form2->ListBox1).back(), ".abcdef");
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SettingsWindowTest, AddingFromAnEmptyEntryBoxReportsTheRangeError) {
  SetItems(Form2->ListBox2, {".a"});
  // Button5 is the add button for ListBox2 and reads Edit4; an empty entry gives a stop box, and
  // no lone dot is written back.
  QTest::mouseClick(Form2->Button5, Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{Utf8("範囲チェックエラー.")});
  EXPECT_EQ(dialogs.shown()[0].icon, BoxIcon::kStop);
  EXPECT_EQ(Items(Form2->ListBox2), QStringList{".a"});
  EXPECT_TRUE(Form2->Edit4->text().isEmpty());
}

TEST_F(SettingsWindowTest, RemovingTakesEverySelectedItemAndWarnsWhenNoneIs) {
  const std::pair<QListWidget*, QPushButton*> lists[] = {{Form2->ListBox1, Form2->Button4},
                                                         {Form2->ListBox2, Form2->Button6},
                                                         {Form2->ListBox3, Form2->Button8}};
  for (const auto& [list, remove] : lists) {
    SetItems(list, {".a", ".b", ".c", ".d", ".e"});
    // With nothing selected, each remove button warns once and leaves all five items, so the three
    // lists give three identical warnings.
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(Items(list).size(), 5);
    // Rows 0, 2 and 3 go in a single click, leaving ".b" and ".e" whatever the spacing of the
    // selection.
    for (int row : {0, 2, 3}) list->item(row)->setSelected(true);  // adjacent and not
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(Items(list), (QStringList{".b", ".e"}));
  }
  const QString warning =
      Utf8("拡張子が登録されていません。設定画面で該当する拡張子を登録してください。");
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>(3, warning));
  EXPECT_EQ(dialogs.shown()[0].icon, BoxIcon::kWarning);
}

TEST_F(SettingsWindowTest, ResetOnYesOnly) {
  SetItems(Form2->ListBox1, {".x"});
  SetItems(Form2->ListBox2, {});
  SetItems(Form2->ListBox3, {".y", ".z"});
  Form2->Edit1->setText("12");
  Form2->Edit3->setText(".keep");
  // Answers are consumed in order: the first click gets No and changes nothing; the second gets
  // Yes and resets.
  dialogs.AnswerQuestions({kIdNo, kIdYes});
  QTest::mouseClick(Form2->Button2, Qt::LeftButton);
  EXPECT_EQ(Form2->Edit1->text(), "12");
  EXPECT_EQ(Items(Form2->ListBox1), QStringList{".x"});
  QTest::mouseClick(Form2->Button2, Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts(),
            std::vector<QString>(
                2, Utf8("設定画面に表示されている全ての設定を初期化します。よろしいですか？")));
  EXPECT_EQ(Form2->Edit1->text(), "256");
  EXPECT_EQ(Items(Form2->ListBox1), Of(kDefaultImageExtensions));
  EXPECT_EQ(Items(Form2->ListBox2), Of(kDefaultMusicExtensions));
  EXPECT_EQ(Items(Form2->ListBox3), Of(kDefaultVideoExtensions));
  // The reset restores Edit1 and the three lists only; the entry boxes keep their text.
  EXPECT_EQ(Form2->Edit3->text(), ".keep");
}

TEST_F(SettingsWindowTest, TheThresholdStaysANonNegativeInteger) {
  Form2->Edit1->setText("-5");
  // A negative value is replaced by "0" at once, without a box.
  EXPECT_EQ(Form2->Edit1->text(), "0");
  Form2->Edit1->setText("12");
  Form2->Edit1->setText("$FF");
  EXPECT_TRUE(dialogs.shown().empty());
  Form2->Edit1->setText("abc");
  EXPECT_EQ(Form2->Edit1->text(), "abc");
  ASSERT_EQ(dialogs.Texts(), std::vector<QString>{Utf8("'abc' は整数ではありません.")});
  // Every keystroke that leaves a non-number reports again.
  Form2->Edit1->setText("");
  QTest::keyClicks(Form2->Edit1, "-");
  EXPECT_EQ(dialogs.Texts().size(), 3u);
  EXPECT_EQ(dialogs.Texts()[1], Utf8("'' は整数ではありません."));
}

TEST_F(SettingsWindowTest, TheTypingLimitKeepsLongerTextSetByTheProgram) {
  Form2->Edit1->setText("1000");
  EXPECT_EQ(Form2->Edit1->text(), "1000");
  Form2->Edit1->setFocus();
  Form2->Edit1->end(false);
  QTest::keyClick(Form2->Edit1, Qt::Key_5);
  EXPECT_EQ(Form2->Edit1->text(), "1000");  // typing stops at the limit
  QTest::keyClick(Form2->Edit1, Qt::Key_Backspace);
  EXPECT_EQ(Form2->Edit1->text(), "100");
  Form2->Edit1->clear();
  // Typing into an empty Edit1 stops at three characters, while text set by the program may be
  // longer.
  dialogs.OnShow({});
  QTest::keyClicks(Form2->Edit1, "12345");
  EXPECT_EQ(Form2->Edit1->text(), "123");
  Form2->Edit4->clear();
  QTest::keyClicks(Form2->Edit4, "abcdefghij");
  EXPECT_EQ(Form2->Edit4->text(), "abcdefghij");  // no limit
}

TEST_F(SettingsWindowTest, ButtonOneAndTheCloseBoxEndTheModalShow) {
  int shown = 0;
  // The zero-delay timer is queued before the click, so it fires inside the modal loop that
  // Form1's Button3 starts; the click returns only after Button1 ends that loop.
  QTimer::singleShot(0, Form2, [&] {
    ++shown;
    QTest::mouseClick(Form2->Button1, Qt::LeftButton);
  });
  QTest::mouseClick(Form1->Button3, Qt::LeftButton);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(Form2->isVisible());
  // The same show also ends when the window is closed, as by its close box.
  QTimer::singleShot(0, Form2, [&] { Form2->close(); });
  QTest::mouseClick(Form1->Button3, Qt::LeftButton);
  EXPECT_FALSE(Form2->isVisible());
}

}  // namespace
}  // namespace zorvel::ui
