// The file list as the user works it on Qt: keys and clicks move the focus
// mark and the selection, the view scrolls to the mark, and rows stand one
// below the other wherever the list is scrolled to.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/qt/file_list.h"

namespace zorvel::ui {
namespace {

// A model backed by a plain vector of strings, so tests control exactly the rows the view draws.
// Only top-level rows exist: a valid parent gives zero.
class Rows : public FileRowsModel {
 public:
  std::vector<std::string> rows;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  std::string_view EntryText(int row) const override { return rows[static_cast<std::size_t>(row)]; }
  // Returns the last row as the longest. All of Fill's rows have the same length, so any row would
  // do.
  std::string_view LongestEntry() const override { return rows.empty() ? "" : rows.back(); }
  void Append(std::vector<std::string> more) {
    // beginInsertRows takes an inclusive last row, hence the minus one: appending 3 rows to 500
    // announces rows 500 through 502.
    beginInsertRows(QModelIndex(), rowCount(), rowCount() + static_cast<int>(more.size()) - 1);
    for (std::string& row : more) rows.push_back(std::move(row));
    endInsertRows();
  }
};

class FileListViewTest : public ::testing::Test {
 protected:
  // Rows are named /d/0000, /d/0001 and on, four digits so 500 rows fit. The box is then shown at
  // 300 by 200, waited on until active and focused, so key clicks reach it.
  void Fill(int count) {
    std::vector<std::string> more;
    for (int row = 0; row < count; ++row) {
      char path[16];
      std::snprintf(path, sizeof path, "/d/%04d", row);
      more.emplace_back(path);
    }
    rows->Append(std::move(more));
    box.resize(300, 200);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    QApplication::processEvents();
  }
  // Row centres come from the view's own geometry, so clicks land on the row whatever its height.
  QPoint CenterOf(int row) const { return box.visualRect(box.rows()->index(row)).center(); }
  void Click(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(box.viewport(), Qt::LeftButton, modifiers, CenterOf(row));
  }
  // Collapses the selection into inclusive runs of consecutive rows: rows 2 to 5 plus row 7 give
  // {2,5} and {7,7}.
  std::vector<std::pair<int, int>> Runs() const {
    std::vector<std::pair<int, int>> runs;
    for (int row = 0; row < box.Count(); ++row) {
      if (!box.IsSelected(row)) continue;
      if (!runs.empty() && runs.back().second == row - 1) {
        runs.back().second = row;
      } else {
        runs.emplace_back(row, row);
      }
    }
    return runs;
  }
  // A row counts as visible only when its whole rectangle lies inside the viewport, so a partly
  // shown row does not.
  bool Visible(int row) const {
    return box.viewport()->rect().contains(box.visualRect(box.rows()->index(row)));
  }

  // Declared before box so the model exists when the box is constructed with it.
  Rows* rows = new Rows;
  FileListBox box{nullptr, rows};
};

TEST_F(FileListViewTest, KeysAndClicksMoveTheMarkAndTheSelectionAndTheMarkStaysInView) {
  Fill(500);
  // Counts the rows that fit in the viewport. PageDown is expected to move by one less than this:
  // with a page of 10 rows, the mark goes from 0 to 9, then to 18 on the next press.
  const int page = box.viewport()->height() / box.visualRect(box.rows()->index(0)).height();
  ASSERT_GT(page, 2);
  // Each step acts, then the mark row, the selected runs and the mark's visibility are checked.
  // Every step starts from the state the previous one left.
  const struct {
    const char* what;
    std::function<void()> act;
    int current;
    std::vector<std::pair<int, int>> runs;
  } steps[] = {
      {"click", [&] { Click(2); }, 2, {{2, 2}}},
      {"Shift+click", [&] { Click(5, Qt::ShiftModifier); }, 5, {{2, 5}}},
      {"Ctrl+click", [&] { Click(7, Qt::ControlModifier); }, 7, {{2, 5}, {7, 7}}},
      {"Ctrl+click again", [&] { Click(7, Qt::ControlModifier); }, 7, {{2, 5}}},
      {"Down", [&] { QTest::keyClick(&box, Qt::Key_Down); }, 8, {{8, 8}}},
      {"Up", [&] { QTest::keyClick(&box, Qt::Key_Up); }, 7, {{7, 7}}},
      {"Shift+End",
       [&] { QTest::keyClick(&box, Qt::Key_End, Qt::ShiftModifier); },
       499,
       {{7, 499}}},
      {"Home", [&] { QTest::keyClick(&box, Qt::Key_Home); }, 0, {{0, 0}}},
      {"PageDown",
       [&] { QTest::keyClick(&box, Qt::Key_PageDown); },
       page - 1,
       {{page - 1, page - 1}}},
      {"Shift+PageDown",
       [&] { QTest::keyClick(&box, Qt::Key_PageDown, Qt::ShiftModifier); },
       2 * (page - 1),
       {{page - 1, 2 * (page - 1)}}},
      {"End", [&] { QTest::keyClick(&box, Qt::Key_End); }, 499, {{499, 499}}},
      {"PageUp",
       [&] { QTest::keyClick(&box, Qt::Key_PageUp); },
       499 - (page - 1),
       {{499 - (page - 1), 499 - (page - 1)}}},
      {"Down at the last row",
       [&] {
         // The last row is clicked first, so Down there must leave the mark and the selection
         // unchanged.
         Click(499);
         QTest::keyClick(&box, Qt::Key_Down);
       },
       499,
       {{499, 499}}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(box.CurrentRow(), step.current);
    EXPECT_EQ(Runs(), step.runs);
    EXPECT_TRUE(Visible(step.current));
  }
}

TEST_F(FileListViewTest, RowsStandOneBelowTheOtherWhereverTheListIsScrolled) {
  Fill(500);
  const int height = box.visualRect(box.rows()->index(0)).height();
  for (const int top : {0, 1, 250, 480}) {
    SCOPED_TRACE(top);
    box.SetTopIndex(top);
    EXPECT_EQ(box.TopIndex(), top);
    for (const int row : {top, top + 1, top + 5}) {
      const QRect rect = box.visualRect(box.rows()->index(row));
      // Each row sits a whole row height per step below the top row, spans at least the viewport's
      // width and hit-tests back to itself.
      EXPECT_EQ(rect.top(), (row - top) * height);
      EXPECT_GE(rect.width(), box.viewport()->width());
      EXPECT_EQ(box.indexAt(rect.center()).row(), row);
    }
  }
  // The last row can be scrolled to the bottom, not beyond.
  box.SetTopIndex(499);
  EXPECT_TRUE(Visible(499));
  EXPECT_LT(box.visualRect(box.rows()->index(499)).bottom(), box.viewport()->height());
  // Setting top 499 is held back so the last row ends inside the viewport, which still leaves the
  // top past 400.
  EXPECT_GT(box.TopIndex(), 400);
}

// A click in the empty area below three rows clears the selection and hits no index.
TEST_F(FileListViewTest, AClickBelowTheLastRowSelectsNothing) {
  Fill(3);
  Click(1);
  ASSERT_EQ(Runs(), (std::vector<std::pair<int, int>>{{1, 1}}));
  QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(10, box.viewport()->height() - 2));
  EXPECT_TRUE(Runs().empty());
  EXPECT_FALSE(box.indexAt(QPoint(10, box.viewport()->height() - 2)).isValid());
}

// What a screen reader gets: a list whose rows hold the entries' texts.
TEST_F(FileListViewTest, AScreenReaderReadsAListOfTheRows) {
  Fill(50);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&box);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::List);
  ASSERT_NE(list->tableInterface(), nullptr);
  EXPECT_EQ(list->tableInterface()->rowCount(), 50);
  for (const int row : {0, 7, 49}) {
    QAccessibleInterface* cell = list->tableInterface()->cellAt(row, 0);
    ASSERT_NE(cell, nullptr) << row;
    EXPECT_EQ(cell->text(QAccessible::Name), QString::fromStdString(rows->rows[row])) << row;
    // Accessible cell rectangles are in screen coordinates, so the row centre is mapped through
    // the viewport.
    EXPECT_EQ(cell->rect().center(), box.viewport()->mapToGlobal(CenterOf(row))) << row;
  }
}

}  // namespace
}  // namespace zorvel::ui
