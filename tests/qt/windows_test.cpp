// What the three windows share, as Qt shows it: the keys of their buttons,
// where they open on the screen, what screen readers read, and room for
// every text. Enter in a box or a list and Escape in the dialogs are tested
// through the control layer (tests/forms/window_keys_test.cpp).
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGroupBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "tests/support/fixture_tree.h"
#include "tests/support/forms_fixture.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"
#include "ui/qt/native.h"
#include "ui/qt/windows.h"

namespace zorvel::ui {
namespace {

class WindowsTest : public test::FormsTest {
 protected:
  static std::vector<QWidget*> Windows() {
    return {qt::Widget(Form1), qt::Widget(Form2), qt::Widget(Form3)};
  }

  // A label is as large as its text; a word-wrapped one as high as its lines.
  static void ExpectWhole(const QLabel* label) {
    SCOPED_TRACE(label->objectName().toStdString());
    const QFontMetrics metrics = label->fontMetrics();
    if (label->wordWrap()) {
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    } else {
      EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text()));
      EXPECT_GE(label->height(), metrics.height());
    }
  }
};

// Enter, keypad Enter and Space each click the focused push button once, in
// every window; the buttons' handlers are taken off, so only the click counts.
TEST_F(WindowsTest, EnterAndSpaceClickTheFocusedButtonOfEveryWindow) {
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
      {Qt::Key_Return, Qt::NoModifier},
      {Qt::Key_Enter, Qt::KeypadModifier},
      {Qt::Key_Space, Qt::NoModifier},
  };
  int buttons = 0;
  for (QWidget* window : Windows()) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
      // The owned windows' buttons are counted with their own window.
      if (button->window() != window) continue;
      SCOPED_TRACE(button->objectName().toStdString());
      QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
      button->setEnabled(true);
      QSignalSpy clicks(button, &QPushButton::clicked);
      for (const auto& [key, modifiers] : keys) QTest::keyClick(button, key, modifiers);
      EXPECT_EQ(clicks.count(), 3);
      ++buttons;
    }
  }
  EXPECT_EQ(buttons, 11 + 8 + 1);
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(WindowsTest, AWindowKeepsItsDesignedPlaceWhereItFitsElseMovesOntoTheScreen) {
  // Outer sizes: the designed client sizes with the designed frame.
  const QSize main = QSize(580, 373) + kDesignedFrame;
  const QSize settings = QSize(600, 295) + kDesignedFrame;
  const QSize version = QSize(184, 95) + kDesignedFrame;
  const QRect screen(0, 0, 1280, 1024);
  const struct {
    const char* what;
    QPoint designed;
    QSize outer;
    QRect available;
    QPoint expected;
  } cases[] = {
      {"main, scale 1", {206, 109}, main, screen, {206, 109}},
      {"settings, scale 1", {222, 163}, settings, screen, {222, 163}},
      {"version, scale 1.5", {572, 207}, version, {0, 0, 853, 682}, {572, 207}},
      {"settings, scale 1.5", {222, 163}, settings, {0, 0, 853, 682}, {222, 163}},
      {"main, scale 2", {206, 109}, main, {0, 0, 640, 512}, {52, 109}},
      {"settings, scale 2", {222, 163}, settings, {0, 0, 640, 512}, {32, 163}},
      {"version, scale 2", {572, 207}, version, {0, 0, 640, 512}, {448, 207}},
      {"a panel at the left and at the bottom", {206, 109}, main, {40, 0, 600, 480}, {52, 80}},
      {"a screen to the right of another", {206, 109}, main, {1280, 0, 640, 512}, {1280, 109}},
      {"larger than the screen", {206, 109}, main, {0, 0, 400, 300}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FittedPosition(c.designed, c.outer, c.available), c.expected);
  }

  // The windows themselves, on this screen.
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const std::pair<QWidget*, QPoint> windows[] = {{qt::Widget(Form1), {206, 109}},
                                                 {qt::Widget(Form2), {222, 163}},
                                                 {qt::Widget(Form3), {572, 207}}};
  for (const auto& [window, designed] : windows) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    EXPECT_EQ(window->pos(), FittedPosition(designed, window->size() + kDesignedFrame, available));
    EXPECT_TRUE(available.contains(QRect(window->pos(), window->size() + kDesignedFrame)));
  }
}

// Screen readers read the information panel as it stands: each caption, then
// its value, named by that caption; and they tell the settings window's three
// lists, entry boxes and button pairs apart by their group's caption.
TEST_F(WindowsTest, ScreenReadersReadEachValueWithItsCaptionAndTellTheListsApart) {
  Form1->Label_FileSize->SetCaption("1.5 KB");
  QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(qt::Widget(Form1->GroupBox2));
  ASSERT_NE(panel, nullptr);
  std::vector<std::pair<QString, QString>> read;  // name, value
  for (int i = 0; i < panel->childCount(); ++i) {
    read.emplace_back(panel->child(i)->text(QAccessible::Name),
                      panel->child(i)->text(QAccessible::Value));
  }
  const std::vector<std::pair<QString, QString>> expected = {
      {Utf8("ファイルサイズ："), ""}, {Utf8("ファイルサイズ"), "1.5 KB"},
      {Utf8("作成日時："), ""},       {Utf8("作成日時"), Utf8("－")},
      {Utf8("更新日時："), ""},       {Utf8("更新日時"), Utf8("－")},
      {Utf8("ファイル内容："), ""},   {Utf8("ファイル内容"), ""}};
  EXPECT_EQ(read, expected);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(qt::Widget(Form1->Label_CreateDate))
                ->text(QAccessible::Description),
            Utf8("－"));

  const struct {
    QWidget* control;
    const char* name;
  } settings[] = {
      {qt::Widget(Form2->ListBox1), "画像ファイル"},
      {qt::Widget(Form2->Edit3), "画像ファイルに追加する拡張子"},
      {qt::Widget(Form2->Button3), "画像ファイルの拡張子を追加"},
      {qt::Widget(Form2->Button4), "画像ファイルの拡張子を削除"},
      {qt::Widget(Form2->ListBox2), "音楽ファイル"},
      {qt::Widget(Form2->Edit4), "音楽ファイルに追加する拡張子"},
      {qt::Widget(Form2->Button5), "音楽ファイルの拡張子を追加"},
      {qt::Widget(Form2->Button6), "音楽ファイルの拡張子を削除"},
      {qt::Widget(Form2->ListBox3), "動画ファイル"},
      {qt::Widget(Form2->Edit5), "動画ファイルに追加する拡張子"},
      {qt::Widget(Form2->Button7), "動画ファイルの拡張子を追加"},
      {qt::Widget(Form2->Button8), "動画ファイルの拡張子を削除"},
      {qt::Widget(Form2->Edit1), "長いファイル名"},
  };
  for (const auto& c : settings) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(c.control)->text(QAccessible::Name),
              Utf8(c.name));
  }
  // The buttons still show their designed captions.
  EXPECT_EQ(qt::Widget(Form2->Button7)->text(), Utf8("追加"));
  EXPECT_EQ(qt::Widget(Form2->Button8)->text(), Utf8("削除"));
}

// In every window each label holds its whole text and overlaps nothing beside
// it, and each button and check box has room for its caption.
TEST_F(WindowsTest, EveryTextIsWholeAndOverlapsNothing) {
  for (QWidget* window : Windows()) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      ExpectWhole(label);
      for (QObject* sibling : label->parent()->children()) {
        auto* other = qobject_cast<QWidget*>(sibling);
        if (other == nullptr || other == label || other->isWindow()) continue;
        EXPECT_FALSE(label->geometry().intersects(other->geometry()))
            << label->objectName().toStdString() << " and " << other->objectName().toStdString();
      }
      const QRect room = label->parentWidget()->rect();
      EXPECT_TRUE(room.contains(label->geometry())) << label->objectName().toStdString();
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      QString caption = button->text();
      caption.remove(QLatin1Char('&'));
      int needed = button->fontMetrics().horizontalAdvance(caption);
      // A push button's bevel, or a check box's mark and its spacing.
      needed += qobject_cast<QCheckBox*>(button) != nullptr ? 20 : 6;
      EXPECT_GE(button->width(), needed) << button->objectName().toStdString();
    }
  }
}

// The information panel's times with seconds, in the formats of three
// locales, beside a short and a long size: each value is whole, none runs
// under the caption after it, the row stays inside the panel, and the
// designed places are kept where the texts fit them.
TEST_F(WindowsTest, ThePanelsValuesPushWhatFollowsThemAndStayInsideThePanel) {
  const QDateTime late(QDate(2024, 12, 28), QTime(22, 58, 58));
  const Timestamp time{late.toSecsSinceEpoch(), 0};
  TForm1* f = Form1;
  std::vector<QWidget*> row;
  for (vcl::TLabel* label : {f->Label3, f->Label_FileSize, f->Label4, f->Label_CreateDate,
                             f->Label5, f->Label_UpdateDate}) {
    row.push_back(qt::Widget(label));
  }
  for (const char* locale : {"ja_JP", "en_US", "C"}) {
    for (const char* size : {"－", "1.048576 MB", "123.456789012 GB"}) {
      SCOPED_TRACE(std::string(locale) + " " + size);
      const QString text = FormatFileTime(time, QLocale(QString::fromLatin1(locale)));
      f->Label_FileSize->SetCaption(size);
      f->Label_CreateDate->SetCaption(text.toStdString());
      f->Label_UpdateDate->SetCaption(text.toStdString());
      for (std::size_t i = 0; i < row.size(); ++i) {
        ExpectWhole(static_cast<QLabel*>(row[i]));
        if (i > 0) {
          EXPECT_LT(row[i - 1]->geometry().right(), row[i]->x()) << i;
        }
      }
      EXPECT_LE(row.back()->geometry().right(), qt::Widget(f->GroupBox2)->contentsRect().right());
      if (std::string(locale) == "ja_JP") {
        // The designed places hold a Japanese time beside a size of a few digits.
        EXPECT_EQ(f->Label5->Bounds().left, 368);
        EXPECT_EQ(f->Label_UpdateDate->Bounds().left, 424);
      }
    }
  }
  for (vcl::TLabel* label : {f->Label_FileSize, f->Label_CreateDate, f->Label_UpdateDate})
    label->SetCaption("－");
  const std::pair<vcl::TLabel*, int> designed[] = {{f->Label_FileSize, 90},
                                                   {f->Label4, 192},
                                                   {f->Label_CreateDate, 248},
                                                   {f->Label5, 368},
                                                   {f->Label_UpdateDate, 424}};
  for (const auto& [label, x] : designed) EXPECT_EQ(label->Bounds().left, x);
}

// Screen readers announce the main window as a window (a frame), not as a
// dialog; the settings and version windows stay dialogs.
TEST_F(WindowsTest, TheMainWindowIsAWindowAndTheOthersAreDialogs) {
  const std::pair<QWidget*, QAccessible::Role> expected[] = {
      {qt::Widget(Form1), QAccessible::Window},
      {qt::Widget(Form2), QAccessible::Dialog},
      {qt::Widget(Form3), QAccessible::Dialog},
  };
  for (const auto& [window, role] : expected) {
    SCOPED_TRACE(window->windowTitle().toStdString());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), role);
  }
}

}  // namespace
}  // namespace zorvel::ui
