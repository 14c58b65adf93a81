// The file list as the user works it on Qt: keys and clicks move the focus
// mark and the selection, the view scrolls to the mark, and rows stand one
// below the other wherever the list is scrolled to.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ui/qt/file_list.h"

namespace zorvel::ui {
namespace {

// A flat model over a vector of strings: any valid parent reports zero rows, so only the top level
// has entries, and each row's text is a view into `rows`.
class Rows : public FileRowsModel {
 public:
  std::vector<std::string> rows;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  zorvel::EntryView EntryText(int row) const override {
    return std::string_view(rows[static_cast<std::size_t>(row)]);
  }
  // Returns the last row instead of measuring them all. Fill's rows all have the same length, and
  // the megabyte test appends its deep path last, so the last row is also the longest in these
  // tests.
  std::string_view LongestEntry() const override { return rows.empty() ? "" : rows.back(); }
  void Append(std::vector<std::string> more) {
    // The inserted range is inclusive. Appending 500 rows to an empty model announces rows 0 to
    // 499 before the vector grows.
    beginInsertRows(QModelIndex(), rowCount(), rowCount() + static_cast<int>(more.size()) - 1);
    for (std::string& row : more) rows.push_back(std::move(row));
    endInsertRows();
  }
};

class FileListViewTest : public ::testing::Test {
 protected:
  // Appends `count` rows and shows the box as the active, focused window, so that key clicks reach
  // it. The ASSERT returns early from this void helper if the window never becomes active.
  void Fill(int count) {
    std::vector<std::string> more;
    for (int row = 0; row < count; ++row) {
      char path[16];
      // Zero padding makes every path eight characters, "/d/0000" to "/d/0499", which fits the
      // 16-byte buffer with room to spare.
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
  // Gives the row's centre in viewport coordinates, which is what a mouse click sent to the
  // viewport expects.
  QPoint CenterOf(int row) const { return box.visualRect(box.rows()->index(row)).center(); }
  void Click(int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(box.viewport(), Qt::LeftButton, modifiers, CenterOf(row));
  }
  // Collapses the selected rows into inclusive runs in row order. Selected rows 2, 3, 4, 5 and 7
  // become {2,5} and {7,7}.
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
  // True only when the whole row rectangle lies inside the viewport, not just part of it.
  bool Visible(int row) const {
    return box.viewport()->rect().contains(box.visualRect(box.rows()->index(row)));
  }

  // Declared before `box` so the model is built before the box that is constructed with it.
  Rows* rows = new Rows;
  FileListBox box{nullptr, rows};
};

TEST_F(FileListViewTest, KeysAndClicksMoveTheMarkAndTheSelectionAndTheMarkStaysInView) {
  Fill(500);
  // The number of rows that fit in the viewport, by integer division. A 196-pixel viewport with
  // 18-pixel rows gives 10.
  const int page = box.viewport()->height() / box.visualRect(box.rows()->index(0)).height();
  ASSERT_GT(page, 2);
  // The steps run in order, and each one starts from the mark and selection the previous step
  // left. A plain Ctrl+click on row 7 toggles that row off again but leaves the mark there, so
  // Down then goes to 8. With page 10, PageDown from row 0 lands on row 9, and Shift+PageDown then
  // reaches 18 with the run {9,18}.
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
         // Clicking first makes the last row current whatever earlier steps did, so Down is tried
         // at the very end of the list.
         Click(499);
         QTest::keyClick(&box, Qt::Key_Down);
       },
       499,
       {{499, 499}}},
  };
  for (const auto& step : steps) {
    // Names the step in any failure reported inside the loop.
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
  // The largest top, 480, still leaves row top+5 = 485 inside the 500 rows.
  for (const int top : {0, 1, 250, 480}) {
    SCOPED_TRACE(top);
    box.SetTopIndex(top);
    EXPECT_EQ(box.TopIndex(), top);
    for (const int row : {top, top + 1, top + 5}) {
      const QRect rect = box.visualRect(box.rows()->index(row));
      // Each row's top is measured from the viewport top, so it is a whole number of row heights
      // below the top row. The row is also at least as wide as the viewport, and indexAt maps its
      // centre back to it.
      EXPECT_EQ(rect.top(), (row - top) * height);
      EXPECT_GE(rect.width(), box.viewport()->width());
      EXPECT_EQ(box.indexAt(rect.center()).row(), row);
    }
  }
  // The last row can be scrolled to the bottom, not beyond.
  box.SetTopIndex(499);
  EXPECT_TRUE(Visible(499));
  EXPECT_LT(box.visualRect(box.rows()->index(499)).bottom(), box.viewport()->height());
  EXPECT_GT(box.TopIndex(), 400);
}

TEST_F(FileListViewTest, AClickBelowTheLastRowSelectsNothing) {
  Fill(3);
  Click(1);
  ASSERT_EQ(Runs(), (std::vector<std::pair<int, int>>{{1, 1}}));
  // Three rows fill only the top of a 200-pixel box, so this point lies below every row. Clicking
  // there clears the selection.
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
    // Accessible rectangles are in screen coordinates, hence the viewport's mapToGlobal.
    EXPECT_EQ(cell->rect().center(), box.viewport()->mapToGlobal(CenterOf(row))) << row;
  }
}

// A path of 4.3 MB (17,000 folders of 254-byte names): the list paints only
// the part of its row that the viewport shows, wherever the list is
// scrolled, and the horizontal scroll range still reaches its end.
TEST_F(FileListViewTest, ARowOfMegabytesIsPaintedOnlyWhereItShows) {
  // "/d" plus 17,000 levels of 255 characters plus "/end.txt" gives 4,335,010 characters, with the
  // folder letters cycling from a to z.
  std::string deep = "/d";
  for (int level = 0; level < 17000; ++level)
    deep += "/" + std::string(254, static_cast<char>('a' + level % 26));
  deep += "/end.txt";
  rows->Append({"/d/a", "/d/b", deep});
  box.resize(300, 200);
  box.show();
  QApplication::processEvents();
  const int length = static_cast<int>(deep.size());
  const int viewport = box.viewport()->width();
  // No character is narrower than a pixel: the part of a row painted holds
  // no more characters than the viewport has pixels, and a few more.
  box.viewport()->repaint();
  // The painted part is a character range; `last` is one past the final character painted.
  // Scrolled to the left edge, it starts at character 0.
  auto [first, last] = box.last_painted_part();
  EXPECT_EQ(first, 0);
  EXPECT_GT(last, 10);
  EXPECT_LT(last, viewport + 4);

  QScrollBar* bar = box.horizontalScrollBar();
  const int text_width = box.text_widths().Width(box.font(), QString::fromStdString(deep));
  // The scroll maximum plus one viewport must cover the measured text, or the end of the text
  // could never be scrolled into view.
  EXPECT_GE(bar->maximum() + viewport, text_width);
  bar->setValue(bar->maximum() / 2);
  box.viewport()->repaint();
  std::tie(first, last) = box.last_painted_part();
  EXPECT_GT(first, length / 2 - viewport);
  EXPECT_LT(first, length / 2 + viewport);
  EXPECT_LT(last - first, viewport + 4);

  bar->setValue(bar->maximum());
  box.viewport()->repaint();
  std::tie(first, last) = box.last_painted_part();
  // At the maximum scroll, the painted part reaches the final character of the path.
  EXPECT_EQ(last, length);
  EXPECT_LT(last - first, viewport + 4);
  EXPECT_GT(last - first, 10);
}

// The measure of long texts: the sum of their characters, a surrogate pair
// one character, and the part of a span never half of a pair.
TEST(RowTextWidthsTest, LongTextsAreMeasuredByTheirCharactersAndCutBetweenThem) {
  RowTextWidths widths;
  const QFont font = QApplication::font();
  const QFontMetricsF metrics(font);
  const QString shortText = QStringLiteral("/d/短い.txt");
  // A short text is measured whole, and its width is rounded up to whole pixels.
  EXPECT_EQ(widths.Width(font, shortText),
            static_cast<int>(std::ceil(metrics.horizontalAdvance(shortText))));
  // Three times kWholeTextLength, so this text is longer than that length.
  const int n = RowTextWidths::kWholeTextLength * 3;
  const QString letters(n, QLatin1Char('m'));
  const qreal m = metrics.horizontalAdvance(QLatin1Char('m'));
  EXPECT_NEAR(widths.Width(font, letters), n * m, 1.0);
  // With 10-pixel letters, pixels 1001 to 1099 fall within characters 100 to 109. That gives first
  // 100, last 110 (one past the end), and x = 1000, the left edge of character 100.
  const RowTextWidths::Part middle = widths.Visible(font, letters, 100 * m + 1, 110 * m - 1);
  EXPECT_EQ(middle.first, 100);
  EXPECT_EQ(middle.last, 110);
  EXPECT_NEAR(middle.x, 100 * m, 0.01);

  QString pairs;
  // U+1F4C1 takes two UTF-16 units, so n/2 folders make n units. Even `first` and `last` mean no
  // part starts or ends inside a pair, and x <= from means painting begins at or left of the
  // requested pixel.
  for (int i = 0; i < n / 2; ++i) pairs += QString::fromUcs4(U"\U0001F4C1");
  const qreal pair = metrics.horizontalAdvance(pairs.left(2));
  for (const qreal from : {0.0, pair / 2, 7 * pair + 1, 500 * pair - 1}) {
    const RowTextWidths::Part part = widths.Visible(font, pairs, from, from + 20 * pair);
    EXPECT_EQ(part.first % 2, 0) << from;
    EXPECT_EQ(part.last % 2, 0) << from;
    EXPECT_LE(part.x, from) << from;
  }
}

}  // namespace
}  // namespace zorvel::ui
