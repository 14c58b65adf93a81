#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/support/fixture_tree.h"
#include "tests/support/forms_fixture.h"
#include "ui/forms/Unit2.h"
#include "ui/qt/preview.h"

namespace zorvel::ui {
namespace {

using test::TempDir;
using test::WriteFile;

// The cases here act in the middle of a selection pass (a cancel, a click, a
// rule clicked) at the moment Qt's pass shows rows, which in these tests it
// does at every yield, through Qt's selection model. How a pass shows its
// rows is each toolkit's own (the Win32 pass shows them a few times a second
// and paints later), so there is no moment both toolkits share to act at.
// The rules' other cases run on every toolkit
// (tests/forms/selection_rules_test.cpp).
class SelectionRulesTest : public test::FormsTest {
 protected:
  void SearchFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) WriteFile(dir.Join(name));
    Form1->Edit1->SetText(Std(QString::fromLocal8Bit(dir.path())));
    Form1->CheckBox1->SetChecked(true);
    QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
  }
  std::vector<std::string> Selected() const {
    std::vector<std::string> rows;
    for (int i = 0; i < Form1->ListBox1->Count(); ++i) {
      if (Form1->ListBox1->Selected(i)) rows.emplace_back(Form1->EntryText(i));
    }
    return rows;
  }
  std::string Name(std::string_view path) const {
    return std::string(path.substr(dir.path().size() + 1));
  }
  std::vector<std::string> SelectedNames() const {
    std::vector<std::string> names;
    for (const std::string& p : Selected()) names.push_back(Name(p));
    return names;
  }
  // A name that makes the full path exactly `bytes` long.
  std::string NameOfPathLength(std::size_t bytes, char fill) const {
    return std::string(bytes - dir.path().size() - 1, fill);
  }
  TempDir dir;
};

TEST_F(SelectionRulesTest, CancelDuringTheClearingEndsOnlyTheClearing) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("f" + std::to_string(i) + (i % 2 ? ".jpg" : ".txt"));
  SearchFiles(names);
  qt::Widget(Form1->ListBox1)->SetRangeSelected(0, 9, true);
  SetItems(Form2->ListBox1, {".jpg"});
  // Press cancel at the first yield of the clearing.
  bool pressed = false;
  QObject::connect(qt::Widget(Form1->ListBox1)->selectionModel(),
                   &QItemSelectionModel::selectionChanged, qt::Widget(Form1), [&] {
                     if (!pressed) {
                       pressed = true;
                       Form1->Button10Click();
                     }
                   });
  QTest::mouseClick(qt::Widget(Form1->Button6), Qt::LeftButton);
  // Row 0 was cleared before the cancel; the rest keep their flags, and the
  // pass then selected every .jpg.
  std::vector<std::string> expected;
  for (int i = 1; i < 10; ++i) expected.push_back(std::string(Form1->EntryText(i)));
  EXPECT_EQ(Selected(), expected);
  EXPECT_FALSE(Form1->FCancelRequested);
}

TEST_F(SelectionRulesTest, CancelDuringThePassKeepsWhatWasDone) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("f" + std::to_string(i));
  SearchFiles(names);
  Form2->Edit1->SetText("0");
  int yields = 0;
  // Count yields through the cancel button's enabled state being polled is
  // not visible; press cancel when the pass has set its first flag instead.
  QObject::connect(qt::Widget(Form1->ListBox1)->selectionModel(),
                   &QItemSelectionModel::selectionChanged, qt::Widget(Form1),
                   [&](const QItemSelection& selected) {
                     if (!selected.isEmpty() && ++yields == 3) Form1->Button10Click();
                   });
  QTest::mouseClick(qt::Widget(Form1->Button4), Qt::LeftButton);
  EXPECT_EQ(Selected().size(), 3u);
  EXPECT_EQ(Form1->ListBox1->FirstSelected(), 0);
  EXPECT_FALSE(Form1->FCancelRequested);
}

// A click in the list while a pass runs, at the list's real batching
// interval: the pass shows its rows a few times a second, so when the click
// comes some rows it has reached are not shown yet. The click must act on
// them as if they were, and nothing the pass gathered before the click may
// come back after it. The click is made a few yields after the pass first
// showed rows, and a cancel right after it stops the pass, so the final
// selection must be the one the click left.
TEST_F(SelectionRulesTest, AClickDuringAPassIsNeverUndoneByRowsGatheredBeforeIt) {
  const struct {
    const char* name;
    std::function<void()> start;
    bool preselect;   // every row selected before the pass
    bool on_cleared;  // the click comes during a pass that clears flags
    int row;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {
      {"select all, plain click", [] { Form1->Button9->Click(); }, false, false, 0, Qt::NoModifier},
      {"long names, Ctrl-click on a row reached",
       [] {
         Form2->Edit1->SetText("0");
         Form1->Button4->Click();
       },
       false, false, 2, Qt::ControlModifier},
      {"extension rule's clearing, plain click",
       [] {
         SetItems(Form2->ListBox1, {".none"});
         Form1->Button6->Click();
       },
       true, true, 1, Qt::NoModifier},
      {"Ctrl+A, Shift-click",
       [] { QTest::keyClick(qt::Widget(Form1->ListBox1), Qt::Key_A, Qt::ControlModifier); }, false,
       false, 3, Qt::ShiftModifier},
  };
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("f" + std::to_string(100 + i));
  SearchFiles(names);
  Form1->Show();
  QApplication::processEvents();
  FileListStore::SetFlushIntervalMs(250);
  FileListBox* list = qt::Widget(Form1->ListBox1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list->ClearSelection();
    if (c.preselect) list->SetRangeSelected(0, list->Count() - 1, true);
    std::vector<std::string> after_click;
    bool started = false;
    // Clicks `yields` passes of the event loop from now.
    std::function<void(int)> click_after = [&](int yields) {
      QTimer::singleShot(0, qt::Widget(Form1), [&, yields] {
        if (yields > 0) {
          click_after(yields - 1);
          return;
        }
        const QPoint at = list->visualRect(list->rows()->index(c.row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, c.modifiers, at);
        after_click = Selected();
        Form1->Button10Click();
      });
    };
    const QMetaObject::Connection watch = QObject::connect(
        list->selectionModel(), &QItemSelectionModel::selectionChanged, qt::Widget(Form1),
        [&](const QItemSelection& selected, const QItemSelection& deselected) {
          if (started || (c.on_cleared ? deselected : selected).isEmpty()) return;
          started = true;
          click_after(4);
        });
    c.start();
    QObject::disconnect(watch);
    ASSERT_TRUE(started);
    ASSERT_FALSE(after_click.empty());
    EXPECT_EQ(Selected(), after_click);
    EXPECT_TRUE(list->IsSelected(c.row) != (c.modifiers == Qt::ControlModifier));
  }
  FileListStore::SetFlushIntervalMs(0);
}

// Ctrl+A holds no busy state, so a rule can be clicked while it runs; the
// rule's result stands for the rows Ctrl+A had reached, and Ctrl+A then goes
// on from there.
TEST_F(SelectionRulesTest, ARuleClickedDuringCtrlAKeepsItsResultForTheRowsReached) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("f" + std::to_string(100 + i));
  SearchFiles(names);
  FileListStore::SetFlushIntervalMs(250);
  Form2->Edit1->SetText("9999");  // the long-name rule selects nothing
  bool clicked = false;
  QObject::connect(qt::Widget(Form1->ListBox1)->selectionModel(),
                   &QItemSelectionModel::selectionChanged, qt::Widget(Form1),
                   [&](const QItemSelection& selected) {
                     if (clicked || selected.isEmpty()) return;
                     clicked = true;
                     QTimer::singleShot(0, qt::Widget(Form1), [] {
                       QTimer::singleShot(0, qt::Widget(Form1), [] { Form1->Button4->Click(); });
                     });
                   });
  QTest::keyClick(qt::Widget(Form1->ListBox1), Qt::Key_A, Qt::ControlModifier);
  FileListStore::SetFlushIntervalMs(0);
  ASSERT_TRUE(clicked);
  const std::vector<std::string> selected = Selected();
  ASSERT_FALSE(selected.empty());
  EXPECT_GE(Form1->ListBox1->FirstSelected(), 2);  // rows 0 and 1 were reached before
  EXPECT_EQ(selected.back(), ListedEntries().back());
  EXPECT_EQ(Form1->ListBox1->SelCount(),
            Form1->ListBox1->Count() - Form1->ListBox1->FirstSelected());
}

}  // namespace
}  // namespace zorvel::ui
