// The file list's context menu as Qt shows it: on a right click (which
// first selects the row clicked), the menu key and Shift+F10, built from the
// layer's items; and Ctrl+C in the list copying the selected entries, not
// the list view's own copy of the current row.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <string>

#include "tests/support/windows_fixture.h"
#include "ui/qt/native.h"
#include "ui/vcl/shell.h"

namespace zorvel::ui {
namespace {

using test::WriteFile;

class QtListMenuTest : public test::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    for (const char* name : {"a", "b", "c"}) WriteFile(root.Join(name));
    Search(root.path());
    Form1->Show();
    list()->activateWindow();
    list()->setFocus();
    QApplication::processEvents();
  }
  static FileListBox* list() { return qt::Widget(Form1->ListBox1); }
  // The menu up now, or null; its actions' texts.
  static QMenu* ShownMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
  static Texts Captions(const QMenu* menu) {
    Texts captions;
    for (const QAction* action : menu->actions()) captions.push_back(qt::FromQt(action->text()));
    return captions;
  }
  static void CloseMenu() {
    if (QMenu* menu = ShownMenu()) menu->close();
    QApplication::processEvents();
  }
  static const Texts& AllItems() {
    static const Texts items{"パスをコピー(&C)", "一覧を保存(&S)...",
                             "選択したファイルの一覧を保存(&L)...", "フォルダを開く(&O)",
                             "選択したファイルを移動(&M)..."};
    return items;
  }
  test::TempDir root;
};

TEST_F(QtListMenuTest, ARightClickSelectsTheRowClickedAndShowsTheMenuThere) {
  SelectOnly({root.Join("a")});
  const int row = RowOf(root.Join("c"));
  const QPoint at = list()->visualRect(list()->rows()->index(row)).center();
  // The press selects; the menu comes with the context menu event the
  // platform sends after it (sent here, as the test's press may not cause it).
  QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, at);
  CloseMenu();
  EXPECT_EQ(Selected(), (Paths{root.Join("c")}));
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list()->viewport(), &event);
  QMenu* menu = ShownMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Captions(menu), AllItems());
  EXPECT_TRUE(menu->geometry().contains(list()->viewport()->mapToGlobal(at) + QPoint(1, 1)));

  // Choosing an item clicks the layer's item.
  vcl::SetClipboardText("before");
  menu->actions().at(0)->trigger();
  EXPECT_EQ(vcl::GetClipboardText(), vcl::FileNameText(root.Join("c")));
  CloseMenu();
}

TEST_F(QtListMenuTest, TheMenuKeyAndShiftF10ShowTheMenuAtTheCurrentRow) {
  struct Case {
    const char* what;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case& c :
       {Case{"menu key", Qt::Key_Menu, {}}, Case{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}}) {
    SCOPED_TRACE(c.what);
    Form1->ListBox1->SetItemIndex(1);
    QTest::keyClick(list(), c.key, c.modifiers);
    QMenu* menu = ShownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Captions(menu), AllItems());
    const QRect row = list()->visualRect(list()->rows()->index(1));
    EXPECT_EQ(menu->pos().y(), list()->viewport()->mapToGlobal(row.bottomLeft()).y());
    CloseMenu();
  }
}

TEST_F(QtListMenuTest, TheMenuShowsItsItemsDisabledWhileBusy) {
  {
    BusyScope busy(Form1, nullptr);
    QTest::keyClick(list(), Qt::Key_Menu);
    QMenu* menu = ShownMenu();
    ASSERT_NE(menu, nullptr);
    for (const QAction* action : menu->actions())
      EXPECT_FALSE(action->isEnabled()) << qt::FromQt(action->text());
    CloseMenu();
  }
  QTest::keyClick(list(), Qt::Key_Menu);
  QMenu* menu = ShownMenu();
  ASSERT_NE(menu, nullptr);
  for (const QAction* action : menu->actions())
    EXPECT_TRUE(action->isEnabled()) << qt::FromQt(action->text());
  CloseMenu();
}

TEST_F(QtListMenuTest, CtrlCCopiesEverySelectedEntryNotTheListViewsCurrentRow) {
  SelectOnly({root.Join("a"), root.Join("c")});
  Form1->ListBox1->SetItemIndex(RowOf(root.Join("b")));
  QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(),
            qt::ToQt(vcl::FileNameText(root.Join("a")) + "\n" + vcl::FileNameText(root.Join("c"))));
}

}  // namespace
}  // namespace zorvel::ui
