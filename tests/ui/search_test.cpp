#include <limits.h>
#include <sys/stat.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "core/platform.h"
#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/forms_fixture.h"

namespace zorvel::ui {
namespace {

using test::TempDir;
using test::WriteFile;

// The cases here act while the search runs, as Qt's list model reports rows
// shown (a cancel, a click on the check box, the busy state watched), or
// measure Qt's list view; the search's other cases run on every toolkit
// (tests/forms/search_test.cpp, search_posix_test.cpp).
class SearchTest : public test::FormsTest {
 protected:
  void Search(const std::string& folder, bool subfolders) {
    Form1->Edit1->SetText(Std(QString::fromLocal8Bit(folder)));
    Form1->CheckBox1->SetChecked(subfolders);
    QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
  }
  // Calls `action` with each entry as soon as the list shows it.
  void WhenListed(std::function<void(std::string_view)> action) {
    auto* model = qt::Widget(Form1->ListBox1)->rows();
    auto each = [model, action] {
      for (int i = 0; i < model->rowCount(); ++i) action(model->EntryText(i));
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model, each);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, model, each);
  }
  TempDir dir;
};

TEST_F(SearchTest, HoldsTheBusyStateOnButton2WhileItRuns) {
  WriteFile(dir.Join("a"));
  bool busy_seen = false;
  WhenListed([&](std::string_view) {
    busy_seen = Shown(Form1->Button2->Caption()) == Utf8("検索中...") &&
                !Form1->Button2->Enabled() && !Form1->Button5->Enabled() &&
                Form1->Button10->Enabled() &&
                Shown(Form1->Button4->Caption()) == Utf8("長いファイル名のみ選択");
  });
  Search(dir.path(), false);
  EXPECT_TRUE(busy_seen);
}

TEST_F(SearchTest, CancelEndsTheFolderBeingWalkedAndTheCountShowsWhatWasListed) {
  for (const char* f : {"r1", "r2", "a/a1", "a/b/b1", "a/b/c/c1", "a/b/c/c2", "a/b/c/c3"}) {
    WriteFile(dir.Join(f));
  }
  bool pressed = false;
  WhenListed([&](std::string_view path) {
    if (!pressed && path.find("/c/") != std::string_view::npos) {
      pressed = true;
      QTest::mouseClick(qt::Widget(Form1->Button10), Qt::LeftButton);
    }
  });
  Search(dir.path(), true);
  const auto rows = ListedEntries();
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [](const std::string& r) { return r.find("/c/") != std::string::npos; }),
            1);
  EXPECT_EQ(rows.size(), 5u);  // r1 r2 a1 b1 and one of c
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 5 ファイル"));
  EXPECT_FALSE(Form1->FCancelRequested);
}

TEST_F(SearchTest, TheSubfolderBoxIsReadAtEveryFolderMet) {
  // One folder level of many entries, so the toggle lands between folders.
  for (int i = 0; i < 50; ++i) WriteFile(dir.Join("f" + std::to_string(i)));
  for (int i = 0; i < 5; ++i) WriteFile(dir.Join("sub" + std::to_string(i) + "/inner"));
  bool toggled = false;
  WhenListed([&](std::string_view) {
    if (!toggled) {
      toggled = true;
      QTest::mouseClick(qt::Widget(Form1->CheckBox1), Qt::LeftButton);  // checked from now on
    }
  });
  Search(dir.path(), false);
  EXPECT_TRUE(Form1->CheckBox1->Checked());
  const auto rows = ListedEntries();
  const auto inner = std::count_if(rows.begin(), rows.end(),
                                   [](const std::string& r) { return r.ends_with("/inner"); });
  // Only the folders met after the toggle were entered: some, but not
  // necessarily all five (readdir's order decides).
  EXPECT_GT(inner, 0);
  EXPECT_EQ(rows.size(), 50u + static_cast<std::size_t>(inner));
}

}  // namespace
}  // namespace zorvel::ui

namespace zorvel::ui {
namespace {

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
      const QString text = QString::fromLocal8Bit(list->EntryText(row));
      const int width = list->fontMetrics().horizontalAdvance(text);
      EXPECT_GE(reach, width) << row;
      EXPECT_GE(list->visualRect(list->rows()->index(row)).width(), width) << row;
    }
  }
}

}  // namespace
}  // namespace zorvel::ui
