// Deleting many files: one answer for all, a way to stop, the progress, the
// summary, and the folders left behind.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "core/platform.h"
#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/forms_fixture.h"
#include "ui/forms/Unit2.h"

namespace zorvel::ui {
namespace {

using test::Exists;
using test::TempDir;
using test::WriteFile;

// Fixture for the deletion cases: each test fills the fresh folder `root`, searches and selects
// rows through the main window, scripts the answers through the inherited `dialogs`, then checks
// the recorded boxes, the disk and the rebuilt list.
class ManyDeletionsTest : public test::FormsTest {
 protected:
  // Makes the files `names` (paths below the searched folder), searches and
  // selects every listed entry named in `selected`.
  void SearchAndSelect(std::initializer_list<const char*> names,
                       std::initializer_list<const char*> selected) {
    for (const char* name : names) WriteFile(root.Join(name), name);
    Form1->Edit1->SetText(Std(QString::fromLocal8Bit(root.path())));
    Form1->CheckBox1->SetChecked(true);
    // The search runs within the click, so the list is filled when it returns and can be read at
    // once.
    QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
    for (const char* name : selected) {
      const std::vector<std::string> rows = ListedEntries();
      const auto row = std::find(rows.begin(), rows.end(), root.Join(name));
      ASSERT_NE(row, rows.end()) << name;
      const int index = static_cast<int>(row - rows.begin());
      // The one-row range index..index is added to the selection, so each loop pass extends it
      // rather than replacing it.
      qt::Widget(Form1->ListBox1)->SetRangeSelected(index, index, true);
    }
  }
  // Expected text of the per-file question: a fixed prompt, a blank line, then the file's full
  // path in the local encoding.
  QString Confirmation(const char* name) const {
    return Utf8("次のファイルを削除します。よろしいですか？\n\n") +
           QString::fromLocal8Bit(root.Join(name));
  }
  // The boxes that asked a question.
  int Questions() const {
    int n = 0;
    for (const MessageRequest& r : dialogs.shown()) n += r.yes_no;
    return n;
  }
  TempDir root;
};

TEST_F(ManyDeletionsTest, YesToAllAfterTwoYesAndOneNoDeletesTheRestWithoutAsking) {
  SearchAndSelect({"a", "b", "c", "d", "e", "f", "unselected"}, {"a", "b", "c", "d", "e", "f"});
  // Trace: a and b get Yes and are deleted, c gets No and stays, d gets kIdYesToAll and is deleted
  // together with e and f without further questions.
  dialogs.AnswerQuestions({kIdYes, kIdYes, kIdNo, kIdYesToAll});
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  const std::vector<QString> texts = dialogs.Texts();
  // Seven boxes: the four questions for a to d, a notice after a's deletion, one more box at
  // texts[3] before c's question, and the summary; e and f bring none.
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0], Confirmation("a"));
  EXPECT_EQ(texts[1], Utf8("削除しました。"));
  EXPECT_EQ(texts[2], Confirmation("b"));
  EXPECT_EQ(texts[4], Confirmation("c"));
  EXPECT_EQ(texts[5], Confirmation("d"));
  EXPECT_TRUE(dialogs.shown()[0].yes_to_all);  // the question offers all four answers
  // One summary, after the closing search rebuilt the list.
  EXPECT_EQ(texts[6], Utf8("5 個のファイルを削除しました。"));
  EXPECT_EQ(dialogs.shown()[6].icon, BoxIcon::kInformation);
  for (const char* gone : {"a", "b", "d", "e", "f"}) EXPECT_FALSE(Exists(root.Join(gone))) << gone;
  EXPECT_TRUE(Exists(root.Join("c")));
  EXPECT_TRUE(Exists(root.Join("unselected")));
  // The list rebuilt by the closing search holds only the kept selected file and the unselected
  // one, and the count text follows it.
  EXPECT_EQ(ListedEntries(), (std::vector<std::string>{root.Join("c"), root.Join("unselected")}));
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 2 ファイル"));
}

TEST_F(ManyDeletionsTest, StopAtTheThirdQuestionTouchesNothingAfterItAndRunsTheClosingSteps) {
  SearchAndSelect({"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"});
  // a is deleted, b is skipped, and kIdAbort at c's question ends the loop before c, d or e is
  // touched.
  dialogs.AnswerQuestions({kIdYes, kIdNo, kIdAbort});
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_EQ(Questions(), 3);
  EXPECT_EQ(dialogs.Texts().back(), Confirmation("c"));  // no summary without すべてはい
  EXPECT_FALSE(Exists(root.Join("a")));
  for (const char* kept : {"b", "c", "d", "e"}) EXPECT_TRUE(Exists(root.Join(kept))) << kept;
  EXPECT_EQ(Form1->ListBox1->Count(), 4);
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 4 ファイル"));
  EXPECT_TRUE(Form1->Button5->Enabled());
  EXPECT_FALSE(Form1->Button10->Enabled());
}

TEST_F(ManyDeletionsTest, AFailureInTheMiddleIsListedInTheSummaryAndTheLoopGoesOn) {
  SearchAndSelect({"a/1", "locked/2", "z/3"}, {"a/1", "locked/2", "z/3"});
  // A folder without write permission, so unlinking locked/2 inside it fails with EACCES.
  ASSERT_EQ(::chmod(root.Join("locked").c_str(), 0555), 0);
  dialogs.AnswerQuestions({kIdYesToAll});
  {
    // Drops the DAC capabilities for this scope only, so the permission check holds even when the
    // tests run privileged.
    test::DropDacCapabilities unprivileged;
    QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  }
  ::chmod(root.Join("locked").c_str(), 0755);
  // kIdYesToAll at the first question covers all three files, so only one question is asked.
  EXPECT_EQ(Questions(), 1);
  EXPECT_FALSE(Exists(root.Join("a/1")));
  EXPECT_TRUE(Exists(root.Join("locked/2")));
  EXPECT_FALSE(Exists(root.Join("z/3")));
  // The summary is the last box; its details hold each failed path followed by the system's error
  // text on a line indented by four spaces.
  const MessageRequest& summary = dialogs.shown().back();
  EXPECT_EQ(summary.text,
            Utf8("2 個のファイルを削除しました。\n1 個のファイルは削除できませんでした。"
                 "詳細に一覧があります。"));
  EXPECT_EQ(summary.details, QString::fromLocal8Bit(root.Join("locked/2")) + "\n    " +
                                 QString::fromLocal8Bit(SystemErrorText(EACCES)));
}

TEST_F(ManyDeletionsTest, EmptiedFoldersGoUpToButNeverIncludingTheSearchedFolder) {
  WriteFile(root.Join("../outside/kept"), "outside");
  SearchAndSelect({"x/y/z/deep", "x/keep/unselected", "w/only", "top"},
                  {"x/y/z/deep", "w/only", "top"});
  // The link is made after the search, so it is neither listed nor selected; it only keeps x/y
  // from being empty.
  ASSERT_EQ(::symlink(root.Join("../outside").c_str(), root.Join("x/y/link").c_str()), 0);
  // Form2's check box turns on removing the folders that the deletions leave empty.
  Form2->CheckBox1->SetChecked(true);
  dialogs.AnswerQuestions({kIdYesToAll});
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_FALSE(Exists(root.Join("x/y/z")));
  // "y" holds a link to a folder: not empty, kept, and the link not followed.
  EXPECT_TRUE(Exists(root.Join("x/y/link")));
  EXPECT_EQ(test::Contents(root.Join("../outside/kept")), "outside");
  EXPECT_TRUE(Exists(root.Join("x/keep/unselected")));
  // w held only its selected file; with x/y/z it makes the two folders in the summary, while
  // `root` stays although top was deleted.
  EXPECT_FALSE(Exists(root.Join("w")));
  EXPECT_TRUE(Exists(root.path()));
  EXPECT_EQ(dialogs.Texts().back(),
            Utf8("3 個のファイルを削除しました。\n空になったフォルダを 2 個削除しました。"));
}

TEST_F(ManyDeletionsTest, TheSearchedFolderStaysWhenEverythingInItIsDeleted) {
  SearchAndSelect({"only/one", "two"}, {"only/one", "two"});
  Form2->CheckBox1->SetChecked(true);
  // Two plain Yes answers instead of kIdYesToAll: removing emptied folders does not depend on that
  // answer.
  dialogs.AnswerQuestions({kIdYes, kIdYes});
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_FALSE(Exists(root.Join("only")));  // also without すべてはい
  EXPECT_TRUE(Exists(root.path()));
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
}

TEST_F(ManyDeletionsTest, EmptiedFoldersStayWhileTheSettingIsOff) {
  SearchAndSelect({"sub/a", "sub/b"}, {"sub/a", "sub/b"});
  dialogs.AnswerQuestions({kIdYesToAll});
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_FALSE(Exists(root.Join("sub/a")));
  // With Form2's check box left off, emptied folders stay and the summary has no folder line.
  EXPECT_TRUE(Exists(root.Join("sub")));
  EXPECT_EQ(dialogs.Texts().back(), Utf8("2 個のファイルを削除しました。"));
}

TEST_F(ManyDeletionsTest, TheContentBoxShowsHowFarTheDeletionHasGot) {
  SearchAndSelect({"a", "b", "c"}, {"a", "b", "c"});
  QStringList progress;
  // Records the count box each time a question appears, so its text is read while the loop is
  // still running.
  dialogs.OnShow([&](const MessageRequest& r) {
    if (r.yes_no) progress << Shown(Form1->Edit2->Text());
  });
  dialogs.AnswerQuestions({kIdYes, kIdYes, kIdYes});
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  ASSERT_FALSE(progress.isEmpty());
  // At the first question nothing is deleted yet, out of the three selected.
  EXPECT_EQ(progress[0], Utf8("削除中 0 / 3"));
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 0 ファイル"));
}

TEST_F(ManyDeletionsTest, AClosingSearchThatRefusesLeavesNoProgressBehind) {
  SearchAndSelect({"a", "b"}, {"a", "b"});
  // Fills the count box from the search first, so `before` is the text the deletion must restore.
  Form1->UpdateFileInfo();
  const QString before = Shown(Form1->Edit2->Text());
  dialogs.OnShow([&](const MessageRequest& r) {
    // Clearing the folder box at each question makes the closing search refuse with its
    // folder-choice message.
    if (r.yes_no) Form1->Edit1->SetText("");
  });
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_EQ(dialogs.Texts().back(), Utf8("フォルダを選択してください。"));
  EXPECT_EQ(Shown(Form1->Edit2->Text()), before);
}

TEST_F(ManyDeletionsTest, AfterYesToAllTheCancelButtonStopsTheLoop) {
  SearchAndSelect({"a", "b", "c", "d"}, {"a", "b", "c", "d"});
  dialogs.AnswerQuestions({kIdYesToAll});
  // The cancel button is pressed as the loop yields after the first file.
  bool pressed = false;
  QObject::connect(qt::Widget(Form1->Button10), &QPushButton::clicked, [&] { pressed = true; });
  // A zero-delay timer fires at the first event processing after this point; the test relies on
  // that being inside the deletion loop.
  QTimer::singleShot(0, qt::Widget(Form1),
                     [&] { QTest::mouseClick(qt::Widget(Form1->Button10), Qt::LeftButton); });
  QTest::mouseClick(qt::Widget(Form1->Button5), Qt::LeftButton);
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(Exists(root.Join("a")));
  EXPECT_TRUE(Exists(root.Join("d")));
  EXPECT_EQ(Questions(), 1);
  // The summary counts only a and may carry further lines, hence the prefix check.
  EXPECT_TRUE(dialogs.Texts().back().startsWith(Utf8("1 個のファイルを削除しました。")));
}

TEST_F(ManyDeletionsTest, TheDeleteKeyDeletesAsTheButtonDoesOnlyWhenIdle) {
  SearchAndSelect({"a", "b"}, {"b"});
  QTest::keyClick(qt::Widget(Form1->ListBox1), Qt::Key_Delete);
  EXPECT_EQ(dialogs.Texts(), (std::vector<QString>{Confirmation("b"), Utf8("削除しました。")}));
  EXPECT_FALSE(Exists(root.Join("b")));
  // While a rule runs, the key does nothing.
  Form1->SetOperationState(Form1->Button4, false);
  QTest::keyClick(qt::Widget(Form1->ListBox1), Qt::Key_Delete);
  Form1->SetOperationState(Form1->Button4, true);
  EXPECT_EQ(dialogs.shown().size(), 2u);
}

}  // namespace
}  // namespace zorvel::ui
