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

TEST_F(SearchTest, EmptyFolderBoxIsRefusedWithoutTouchingTheList) {
  WriteFile(dir.Join("a"));
  Search(dir.path(), false);
  ASSERT_EQ(Form1->ListBox1->Count(), 1);
  Search("", false);
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{Utf8("フォルダを選択してください。")});
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorvel");
  EXPECT_EQ(dialogs.shown()[0].icon, BoxIcon::kWarning);
  EXPECT_EQ(Form1->ListBox1->Count(), 1);
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 1 ファイル"));
  EXPECT_EQ(Shown(Form1->Button2->Caption()), Utf8("ファイル検索"));
}

TEST_F(SearchTest, ListsSortedFullPathsAndWritesTheCountLine) {
  for (const char* f : {"c.txt", "B.txt", "a.txt", ".hidden", "sub/d.txt"}) WriteFile(dir.Join(f));
  Search(dir.path(), false);
  EXPECT_EQ(ListedEntries(), (std::vector<std::string>{dir.Join(".hidden"), dir.Join("a.txt"),
                                                       dir.Join("B.txt"), dir.Join("c.txt")}));
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 4 ファイル"));
  EXPECT_TRUE(dialogs.shown().empty());

  Search(dir.path() + "/", true);
  EXPECT_EQ(ListedEntries().size(), 5u);
  EXPECT_EQ(ListedEntries().back(), dir.Join("sub/d.txt"));
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 5 ファイル"));
  EXPECT_EQ(Shown(Form1->Button2->Caption()), Utf8("ファイル検索"));
  EXPECT_TRUE(Form1->Button2->Enabled());
  EXPECT_FALSE(Form1->Button10->Enabled());
}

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

TEST_F(SearchTest, FoldersThatCannotBeListedAreReportedAndTheCountFollows) {
  Search(dir.Join("missing"), false);
  EXPECT_EQ(dialogs.Texts(),
            std::vector<QString>{QString::fromLocal8Bit(SystemErrorText(ENOENT)) + "\n" +
                                 QString::fromLocal8Bit(dir.Join("missing"))});
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorve FD");
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 0 ファイル"));

  test::MakeDirs(dir.Join("empty"));
  Search(dir.Join("empty"), true);
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 0 ファイル"));
}

TEST_F(SearchTest, UnreadableSubfoldersGiveOneReportEachWhileTheSearchRuns) {
  for (const char* f : {"ok/1", "bad1/2", "bad2/3", "4"}) WriteFile(dir.Join(f));
  ::chmod(dir.Join("bad1").c_str(), 0);
  ::chmod(dir.Join("bad2").c_str(), 0);
  bool busy_during_report = true;
  dialogs.OnShow([&](const MessageRequest&) { busy_during_report &= !Form1->Button2->Enabled(); });
  {
    test::DropDacCapabilities unprivileged;
    Search(dir.path(), true);
  }
  // Each report names its folder below the system's text.
  const QString denied = QString::fromLocal8Bit(SystemErrorText(EACCES));
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<QString>{denied + "\n" + QString::fromLocal8Bit(dir.Join("bad1")),
                                  denied + "\n" + QString::fromLocal8Bit(dir.Join("bad2"))}));
  EXPECT_TRUE(busy_during_report);
  EXPECT_EQ(ListedEntries(), (std::vector<std::string>{dir.Join("4"), dir.Join("ok/1")}));
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 2 ファイル"));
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

TEST_F(SearchTest, AnEntryTheListRefusesEndsTheSearchIdleWithoutACountLine) {
  for (const char* f : {"a/1", "a/2", "a/3", "b/4", "5"}) WriteFile(dir.Join(f));
  Form1->Entries().SetCapacity(2);
  const int descriptors = test::OpenDescriptorCount();
  Search(dir.path(), true);
  ASSERT_EQ(dialogs.Texts(), std::vector<QString>{Utf8("行を挿入できません.")});
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorve FD");
  EXPECT_EQ(dialogs.shown()[0].icon, BoxIcon::kStop);
  EXPECT_TRUE(Shown(Form1->Edit2->Text()).isEmpty());
  EXPECT_TRUE(Form1->Button2->Enabled());
  EXPECT_EQ(Shown(Form1->Button2->Caption()), Utf8("ファイル検索"));
  EXPECT_FALSE(Form1->Button10->Enabled());
  EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
}

TEST_F(SearchTest, EntriesKeepTheirBytesAndReachBeyondPathMax) {
  const std::string odd = dir.Join("\xFF\xFE-not-utf8");
  WriteFile(odd);
  const std::string deep = test::MakeDeepChain(dir.path(), 25, std::string(250, 'x'), "deep.txt");
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  Search(dir.path(), true);
  EXPECT_EQ(ListedEntries(), (std::vector<std::string>{deep, odd}));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SearchTest, ARelativeFolderTextIsTakenFromTheCurrentFolder) {
  WriteFile(dir.Join("data/x.txt"));
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  Search("data", false);
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(ListedEntries(), std::vector<std::string>{"data/x.txt"});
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
