#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "tests/support/fixture_tree.h"
#include "tests/support/forms_fixture.h"

namespace zorvel::ui {
namespace {

using test::TempDir;
using test::WriteFile;

// What only Qt shows of the search: the list view's scroll range and rows
// measured in Qt's font. The search's other cases run on every toolkit
// (tests/forms/search_test.cpp, search_posix_test.cpp,
// search_while_running_test.cpp).
class SearchTest : public test::FormsTest {
 protected:
  void Search(const std::string& folder, bool subfolders) {
    Form1->Edit1->SetText(Std(QString::fromLocal8Bit(folder)));
    Form1->CheckBox1->SetChecked(subfolders);
    QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
  }
  TempDir dir;
};

// Every path can be read whole: the horizontal scroll range and each row
// reach the end of the widest entry, wherever it stands in the list, also when
// a shorter entry (in bytes) of wider characters is the widest.
TEST_F(SearchTest, TheListScrollsToTheEndOfTheWidestEntry) {
  std::string kana;
  for (int i = 0; i < 70; ++i) kana += "あ";
  const struct {
    const char* what;
    std::vector<std::string> names;
  } cases[] = {
      {"the longest entry between short ones", {"a", "m" + std::string(200, 'x'), "z"}},
      {"a wider entry with fewer bytes", {"j" + kana, "w" + std::string(150, 'W'), "z"}},
  };
  Form1->Show();
  FileListBox* list = qt::Widget(Form1->ListBox1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tree;
    for (const std::string& name : c.names) WriteFile(tree.Join(name));
    Search(tree.path(), false);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();  // painted, laid out again
    ASSERT_EQ(list->Count(), 3);
    const int reach = list->horizontalScrollBar()->maximum() + list->viewport()->width();
    for (int row = 0; row < list->Count(); ++row) {
      const std::string path(list->EntryText(row));
      const QString text = QString::fromLocal8Bit(path);
      const int width = list->fontMetrics().horizontalAdvance(text);
      EXPECT_GE(reach, width) << row;
      EXPECT_GE(list->visualRect(list->rows()->index(row)).width(), width) << row;
    }
  }
}

}  // namespace
}  // namespace zorvel::ui
