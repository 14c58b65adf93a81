/*
 * Drives the main window's delete button (Button5) through the forms fixture. Each test writes
 * files into a temporary folder, searches it with Button2 so the list holds them, selects rows,
 * then clicks delete. The fixture's dialog recorder captures every message box's text, icon,
 * caption and yes/no flag. It also answers questions in order and runs callbacks while a box is
 * up, so a test can change the window or the disk partway through. Results are checked on the file
 * system, the list, the count line in Edit2 and the button states.
 */
#include <unistd.h>

#include <QApplication>
#include <QTest>

#include "core/platform.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/forms_fixture.h"

namespace zorvel::ui {
namespace {

using test::Exists;
using test::TempDir;
using test::WriteFile;

// Holds one temporary folder per test, plus helpers that fill it, search it and build the question
// text each path gets.
class DeletionWindowTest : public test::FormsTest {
 protected:
  // Each name becomes a file whose content is the name itself. The folder box gets the temporary
  // path as local 8-bit text, and the Button2 click lists it. An empty list writes nothing and
  // searches whatever the folder already holds.
  void SearchFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) WriteFile(dir.Join(name), name);
    Form1->Edit1->SetText(Std(QString::fromLocal8Bit(dir.path())));
    QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
  }
  // Adds rows to the selection without clearing it, so all rows passed together end up selected.
  void Select(std::initializer_list<int> rows) {
    for (int row : rows) qt::Widget(Form1->ListBox1)->SetRangeSelected(row, row, true);
  }
  // The expected question: a fixed prompt, a blank line, then the file's full path.
  QString Confirmation(const char* name) const {
    return Utf8("次のファイルを削除します。よろしいですか？\n\n") +
           QString::fromLocal8Bit(dir.Join(name));
  }
  TempDir dir;
};

// With no row selected, the delete click shows only a warning and removes nothing.
TEST_F(DeletionWindowTest, NothingSelectedIsRefused) {
  SearchFiles({"a"});
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{Utf8("削除するファイルを選択してください。")});
  EXPECT_EQ(dialogs.shown()[0].icon, BoxIcon::kWarning);
  EXPECT_TRUE(Exists(dir.Join("a")));
}

TEST_F(DeletionWindowTest, OneSelectedEntryIsDeletedWithoutBusyStateOrSearch) {
  SearchFiles({"a", "b"});
  Select({1});
  bool busy_seen = false;
  // Runs as each box is shown and records whether the search button was ever disabled, which would
  // mean the busy state had been entered.
  dialogs.OnShow([&](const MessageRequest&) { busy_seen |= !Form1->Button2->Enabled(); });
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts(), (std::vector<QString>{Confirmation("b"), Utf8("削除しました。")}));
  EXPECT_EQ(dialogs.shown()[0].icon, BoxIcon::kQuestion);
  EXPECT_TRUE(dialogs.shown()[0].yes_no);
  EXPECT_EQ(dialogs.shown()[1].icon, BoxIcon::kInformation);
  EXPECT_EQ(dialogs.shown()[1].caption, "Zorvel");
  EXPECT_FALSE(busy_seen);
  EXPECT_FALSE(Exists(dir.Join("b")));
  EXPECT_TRUE(Exists(dir.Join("a")));
  // The entry stays listed and selected; the count line is the search's.
  EXPECT_EQ(Form1->ListBox1->Count(), 2);
  EXPECT_TRUE(Form1->ListBox1->Selected(1));
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 2 ファイル"));

  // The same entry a second time: the system's text for a missing file, and
  // the path it concerns on a line of its own.
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  // Texts 0 and 1 come from the first click. The second click adds its question at 2 and the error
  // at 3, because b is already gone.
  ASSERT_EQ(dialogs.Texts().size(), 4u);
  EXPECT_EQ(dialogs.Texts()[3], QString::fromLocal8Bit(SystemErrorText(ENOENT)) + "\n" +
                                    QString::fromLocal8Bit(dir.Join("b")));
  // The error carries the application name as caption, while the done message above carries the
  // window title.
  EXPECT_EQ(dialogs.shown()[3].caption, "Zorve FD");
}

TEST_F(DeletionWindowTest, AnsweringNoChangesNothing) {
  SearchFiles({"a"});
  Select({0});
  // The queued No goes to the only question, so no done message follows.
  dialogs.AnswerQuestions({kIdNo});
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{Confirmation("a")});
  EXPECT_TRUE(Exists(dir.Join("a")));
}

// Names are zero-padded to three digits: 7 gives f007 and 42 gives f042. Row i therefore holds fi,
// which is why rows 60, 70 and 80 are confirmed as f060, f070 and f080.
TEST_F(DeletionWindowTest, SeveralEntriesAreConfirmedInListOrderThenTheListIsRebuilt) {
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i)
    names.push_back("f" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i));
  for (const std::string& n : names) WriteFile(dir.Join(n));
  // The window is shown so the list has a viewport and scrolling to a top row takes effect.
  Form1->Show();
  SearchFiles({});
  ASSERT_EQ(Form1->ListBox1->Count(), 200);
  Form1->ListBox1->SetTopIndex(50);
  QApplication::processEvents();
  // Reads back the top row the view settled on, which may differ from 50, so the final check
  // compares against what was actually shown.
  const int top = Form1->ListBox1->TopIndex();
  ASSERT_GT(top, 0);
  Select({60, 70, 80});
  // Answers are used in question order: f060 is kept, and f070 and f080 are deleted, each Yes
  // followed by its own done message.
  dialogs.AnswerQuestions({kIdNo, kIdYes, kIdYes});
  bool busy_at_confirm = true;
  // At every question, the delete button must show its busy caption, cancel must be enabled and
  // search disabled.
  dialogs.OnShow([&](const MessageRequest& r) {
    if (r.yes_no) {
      busy_at_confirm &= Shown(Form1->Button5->Caption()) == Utf8("削除中...") &&
                         Form1->Button10->Enabled() && !Form1->Button2->Enabled();
    }
  });
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts(), (std::vector<QString>{Confirmation("f060"), Confirmation("f070"),
                                                   Utf8("削除しました。"), Confirmation("f080"),
                                                   Utf8("削除しました。")}));
  EXPECT_TRUE(busy_at_confirm);
  EXPECT_TRUE(Exists(dir.Join("f060")));
  EXPECT_FALSE(Exists(dir.Join("f070")));
  EXPECT_FALSE(Exists(dir.Join("f080")));
  // Two deletions leave 198 entries, so the list was searched again rather than kept. The delete
  // button is back to its idle caption and enabled.
  EXPECT_EQ(Form1->ListBox1->Count(), 198);
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 198 ファイル"));
  EXPECT_EQ(Shown(Form1->Button5->Caption()), Utf8("選択したファイルを削除"));
  EXPECT_TRUE(Form1->Button5->Enabled());
  QApplication::processEvents();
  // After the rebuild the view keeps the top row it showed before.
  EXPECT_EQ(Form1->ListBox1->TopIndex(), top);
}

// Cancel is clicked while the first question is up. That question's default answer still deletes
// a, but no further questions follow. The closing search still runs, leaving two entries.
TEST_F(DeletionWindowTest, CancelStopsFurtherConfirmationsButTheSearchStillRuns) {
  SearchFiles({"a", "b", "c"});
  Select({0, 1, 2});
  dialogs.OnShow([&](const MessageRequest& r) {
    if (r.yes_no) QTest::mouseClick(qt::Widget(Form1->Button10), Qt::LeftButton);
  });
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts(), (std::vector<QString>{Confirmation("a"), Utf8("削除しました。")}));
  EXPECT_EQ(Form1->ListBox1->Count(), 2);
  // The operation has taken the cancel flag, so it is false again.
  EXPECT_FALSE(Form1->FCancelRequested);
}

// Selected rows are read as the loop reaches them, not copied at the start. Changing the selection
// at the first question drops b and adds c, so a and c go while b stays.
TEST_F(DeletionWindowTest, SelectionChangedDuringTheLoopCountsForEntriesNotYetReached) {
  SearchFiles({"a", "b", "c"});
  Select({0, 1});
  dialogs.AnswerQuestions({kIdYes, kIdYes, kIdYes});
  bool changed = false;
  dialogs.OnShow([&](const MessageRequest& r) {
    if (r.yes_no && !changed) {
      changed = true;
      qt::Widget(Form1->ListBox1)->SetRangeSelected(1, 1, false);
      qt::Widget(Form1->ListBox1)->SetRangeSelected(2, 2, true);
    }
  });
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_FALSE(Exists(dir.Join("a")));
  EXPECT_TRUE(Exists(dir.Join("b")));
  EXPECT_FALSE(Exists(dir.Join("c")));
}

TEST_F(DeletionWindowTest, AnEmptiedFolderBoxMakesTheClosingSearchRefuse) {
  SearchFiles({"a", "b"});
  Select({0, 1});
  // The folder box is emptied at every box shown. Deletions still go through, but the search that
  // ends the operation refuses with a warning and the old entries stay.
  dialogs.OnShow([&](const MessageRequest&) { Form1->Edit1->SetText(""); });
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts().back(), Utf8("フォルダを選択してください。"));
  EXPECT_EQ(Form1->ListBox1->Count(), 2);  // the former entries stay
  EXPECT_FALSE(Exists(dir.Join("a")));
}

// After the search, the searched folder is renamed away and replaced by a symlink to another
// folder while the question is up. The listed path then resolves to a different file with the same
// name.
TEST_F(DeletionWindowTest, TheSearchedFolderSwappedWhileTheQuestionIsUpIsRefused) {
  WriteFile(dir.Join("searched/victim"), "listed");
  WriteFile(dir.Join("outside/victim"), "must stay");
  Form1->Edit1->SetText(Std(QString::fromLocal8Bit(dir.Join("searched"))));
  QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
  ASSERT_EQ(Form1->ListBox1->Count(), 1);
  Select({0});
  dialogs.OnShow([&](const MessageRequest& request) {
    if (!request.yes_no) return;
    ASSERT_EQ(::rename(dir.Join("searched").c_str(), dir.Join("moved-away").c_str()), 0);
    ASSERT_EQ(::symlink(dir.Join("outside").c_str(), dir.Join("searched").c_str()), 0);
  });
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  // Deletion is refused with its own message, and both files keep their contents.
  ASSERT_EQ(dialogs.Texts().size(), 2u);
  EXPECT_EQ(dialogs.Texts()[1],
            Utf8("検索フォルダが検索の後で別のフォルダに置き換えられたため、このファイルは削除"
                 "できません。もう一度ファイル検索を行ってください。"));
  EXPECT_EQ(dialogs.shown()[1].caption, "Zorve FD");
  EXPECT_EQ(test::Contents(dir.Join("outside/victim")), "must stay");
  EXPECT_EQ(test::Contents(dir.Join("moved-away/victim")), "listed");
  EXPECT_FALSE(Exists(dir.Join("outside/0")));
}

// A folder typed as a symlink at search time is searched and deleted through. The refusal above
// applies only to a swap made after the search.
TEST_F(DeletionWindowTest, ASearchFolderTypedAsALinkStillDeletes) {
  WriteFile(dir.Join("real/f"), "x");
  ASSERT_EQ(::symlink(dir.Join("real").c_str(), dir.Join("typed").c_str()), 0);
  Form1->Edit1->SetText(Std(QString::fromLocal8Bit(dir.Join("typed"))));
  QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
  Select({0});
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts().back(), Utf8("削除しました。"));
  EXPECT_FALSE(Exists(dir.Join("real/f")));
}

}  // namespace
}  // namespace zorvel::ui
