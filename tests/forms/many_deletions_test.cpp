// Deleting many files from the main window: one answer for all, a way to
// stop, the progress, the summary, and the folders left behind. Driven
// through the control layer alone; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/windows_fixture.h"
#include "ui/forms/yield.h"
#include "ui/vcl/dialogs.h"

namespace zorvel::ui {
namespace {

using test::Exists;
using test::WriteFile;

// Fixture adding one temporary folder, `root`, that each test fills, searches and then deletes
// from by clicking Button5, with the dialog answers queued before the click.
class ManyDeletionsTest : public test::WindowsTest {
 protected:
  // Makes the files `names` (paths below the searched folder), searches and
  // selects every listed entry named in `selected`.
  void SearchAndSelect(std::initializer_list<const char*> names,
                       std::initializer_list<const char*> selected) {
    // Each file's content is its own name, so one file can be told from another that later takes
    // its path.
    for (const char* name : names) WriteFile(root.Join(name), name);
    Search(root.path(), true);
    for (const char* name : selected) {
      const int row = RowOf(root.Join(name));
      // A failed ASSERT inside a void helper returns only from the helper; the test goes on with
      // fewer rows selected.
      ASSERT_GE(row, 0) << name;
      // Each name is marked as a run of one row; the later call with false unmarks a single row in
      // the same way.
      Form1->ListBox1->SetRunsSelected({{row, row}}, true);
    }
  }
  // The expected yes/no question for one file: the fixed question, a blank line, then the path as
  // vcl::FileNameText renders it.
  std::string Confirmation(const char* name) const {
    return "次のファイルを削除します。よろしいですか？\n\n" + vcl::FileNameText(root.Join(name));
  }
  // The boxes that asked a question.
  int Questions() const {
    int n = 0;
    // Only requests with yes_no set count, so the per-file result boxes and the summary are left
    // out; the bool adds as 0 or 1.
    for (const vcl::MessageRequest& r : dialogs.shown()) n += r.yes_no;
    return n;
  }
  test::TempDir root;
};

// Trace: a Yes is deleted and shows its result box, b Yes the same, c No is kept, and d YesToAll
// deletes d, e and f with no further question or result box.
TEST_F(ManyDeletionsTest, YesToAllAfterTwoYesAndOneNoDeletesTheRestWithoutAsking) {
  SearchAndSelect({"a", "b", "c", "d", "e", "f", "unselected"}, {"a", "b", "c", "d", "e", "f"});
  dialogs.AnswerQuestions({vcl::kIdYes, vcl::kIdYes, vcl::kIdNo, vcl::kIdYesToAll});
  Form1->Button5->Click();
  const Texts texts = dialogs.Texts();
  // 7 = four questions, the two result boxes after the Yes answers, and one summary.
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0], Confirmation("a"));
  EXPECT_EQ(texts[1], "削除しました。");
  EXPECT_EQ(texts[2], Confirmation("b"));
  EXPECT_EQ(texts[4], Confirmation("c"));
  EXPECT_EQ(texts[5], Confirmation("d"));
  // The yes_to_all flag on the first request is what makes the box offer the fourth answer.
  EXPECT_TRUE(dialogs.shown()[0].yes_to_all);  // the question offers all four answers
  // One summary, after the closing search rebuilt the list.
  EXPECT_EQ(texts[6], "5 個のファイルを削除しました。");
  EXPECT_EQ(dialogs.shown()[6].icon, vcl::BoxIcon::kInformation);
  for (const char* gone : {"a", "b", "d", "e", "f"}) EXPECT_FALSE(Exists(root.Join(gone))) << gone;
  EXPECT_TRUE(Exists(root.Join("c")));
  EXPECT_TRUE(Exists(root.Join("unselected")));
  // After the closing search the list holds only what is left on disk, and the count line below
  // matches it.
  EXPECT_EQ(Listed(), (Paths{root.Join("c"), root.Join("unselected")}));
  EXPECT_EQ(Form1->Edit2->Text(), "全 2 ファイル");
}

// Answers: YesToAll at the first question, then No at the question raised for the swapped file.
TEST_F(ManyDeletionsTest, AFilePutInAListedOnesPlaceAfterYesToAllIsAskedAboutAgain) {
  SearchAndSelect({"a", "b", "c"}, {"a", "b", "c"});
  // While the first question is up, another program puts a different file
  // under a listed name.
  test::TempDir elsewhere;
  bool swapped = false;
  // The callback runs for every box shown; the flag limits the swap to the first one.
  dialogs.OnShow([&](const vcl::MessageRequest&) {
    if (swapped) return;
    swapped = true;
    // The listed c is removed and another file is moved in under the same path, so only its
    // identity differs from what the search saw.
    test::RemoveTree(root.Join("c"));
    WriteFile(elsewhere.Join("intruder"), "intruder");
    test::MovePath(elsewhere.Join("intruder"), root.Join("c"));
  });
  dialogs.AnswerQuestions({vcl::kIdYesToAll, vcl::kIdNo});
  Form1->Button5->Click();
  const Texts texts = dialogs.Texts();
  // 3 = the first question, the changed-file question for c, and the summary; YesToAll leaves no
  // result box per file.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1],
            "次のファイルは検索の後で変更されています。一覧に表示されたファイルとは別のファイル"
            "かもしれません。削除しますか？\n\n" +
                vcl::FileNameText(root.Join("c")));
  EXPECT_TRUE(dialogs.shown()[1].yes_no);
  EXPECT_EQ(texts[2], "2 個のファイルを削除しました。");
  EXPECT_FALSE(Exists(root.Join("a")));
  EXPECT_FALSE(Exists(root.Join("b")));
  // Answered No, the intruder stays as it was.
  EXPECT_EQ(test::Contents(root.Join("c")), "intruder");
}

TEST_F(ManyDeletionsTest,
       AChangedFileAnsweredYesIsDeletedAndOneAskedAboutAsChangedIsNotAskedTwice) {
  // Both files are rewritten before the run, so the first question each one gets is already the
  // changed-file form.
  SearchAndSelect({"a", "b"}, {"a", "b"});
  // Both change after the search, before any question.
  for (const char* name : {"a", "b"}) {
    test::RemoveTree(root.Join(name));
    // The file is removed first, so the rewrite is a new file and not one written in place.
    WriteFile(root.Join(name), "rewritten");
  }
  dialogs.AnswerQuestions({vcl::kIdYes, vcl::kIdYesToAll});
  Form1->Button5->Click();
  const Texts texts = dialogs.Texts();
  // 4 = the question for a (Yes), its result box, the question for b (YesToAll), and the summary.
  ASSERT_EQ(texts.size(), 4u);
  for (const int i : {0, 2}) EXPECT_TRUE(texts[i].starts_with("次のファイルは検索の後で変更"));
  EXPECT_EQ(texts[1], "削除しました。");
  EXPECT_EQ(texts[3], "2 個のファイルを削除しました。");
  EXPECT_FALSE(Exists(root.Join("a")));
  EXPECT_FALSE(Exists(root.Join("b")));
}

TEST_F(ManyDeletionsTest, StopAtTheThirdQuestionTouchesNothingAfterItAndRunsTheClosingSteps) {
  SearchAndSelect({"a", "b", "c", "d", "e"}, {"a", "b", "c", "d", "e"});
  // a Yes is deleted, b No is kept, and Abort at c ends the run, so d and e are never asked about.
  dialogs.AnswerQuestions({vcl::kIdYes, vcl::kIdNo, vcl::kIdAbort});
  Form1->Button5->Click();
  EXPECT_EQ(Questions(), 3);
  EXPECT_EQ(dialogs.Texts().back(), Confirmation("c"));  // no summary without すべてはい
  EXPECT_FALSE(Exists(root.Join("a")));
  for (const char* kept : {"b", "c", "d", "e"}) EXPECT_TRUE(Exists(root.Join(kept))) << kept;
  // 4 rows = b, c, d and e, listed again by the closing search.
  EXPECT_EQ(Form1->ListBox1->Count(), 4);
  EXPECT_EQ(Form1->Edit2->Text(), "全 4 ファイル");
  // The idle state is back: Button5 enabled and Button10, the cancel button, disabled.
  EXPECT_TRUE(Form1->Button5->Enabled());
  EXPECT_FALSE(Form1->Button10->Enabled());
}

TEST_F(ManyDeletionsTest, TheSearchedFolderStaysWhenEverythingInItIsDeleted) {
  SearchAndSelect({"only/one", "two"}, {"only/one", "two"});
  // Form2's CheckBox1 turns on the removal of folders left empty; the next test runs with it off.
  Form2->CheckBox1->SetChecked(true);
  dialogs.AnswerQuestions({vcl::kIdYes, vcl::kIdYes});
  Form1->Button5->Click();
  EXPECT_FALSE(Exists(root.Join("only")));  // also without すべてはい
  // The searched folder itself is kept even though nothing is left in it.
  EXPECT_TRUE(Exists(root.path()));
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
}

TEST_F(ManyDeletionsTest, EmptiedFoldersStayWhileTheSettingIsOff) {
  SearchAndSelect({"sub/a", "sub/b"}, {"sub/a", "sub/b"});
  dialogs.AnswerQuestions({vcl::kIdYesToAll});
  Form1->Button5->Click();
  EXPECT_FALSE(Exists(root.Join("sub/a")));
  // With the setting off, the emptied `sub` remains.
  EXPECT_TRUE(Exists(root.Join("sub")));
  EXPECT_EQ(dialogs.Texts().back(), "2 個のファイルを削除しました。");
}

TEST_F(ManyDeletionsTest, AtTheProgramsPaceYesToAllDeletesTheFilesOfManyFoldersInBatches) {
  // The program's own yield interval: after the answer the files go a batch
  // of rows at a time, on several threads.
  SetYieldIntervalMs(10);
  struct Restore {
    ~Restore() { SetYieldIntervalMs(0); }
  } restore;
  // 8 folders of 10 files plus f3/kept gives the 81 rows checked below.
  for (int folder = 0; folder < 8; ++folder) {
    for (int file = 0; file < 10; ++file) {
      WriteFile(root.Join(std::string("f")
                              .append(std::to_string(folder))
                              .append("/n")
                              .append(std::to_string(file))),
                "x");
    }
  }
  WriteFile(root.Join("f3/kept"), "kept");
  Search(root.path(), true);
  ASSERT_EQ(Form1->ListBox1->Count(), 81);
  // All 81 rows are marked, then kept is unmarked, leaving 80.
  Form1->ListBox1->SetRunsSelected({{0, 80}}, true);
  const int kept = RowOf(root.Join("f3/kept"));
  Form1->ListBox1->SetRunsSelected({{kept, kept}}, false);
  Form2->CheckBox1->SetChecked(true);
  // Yes for the first file and YesToAll for the second, hence two questions.
  dialogs.AnswerQuestions({vcl::kIdYes, vcl::kIdYesToAll});
  Form1->Button5->Click();
  EXPECT_EQ(Questions(), 2);
  // A prefix check, so text after the count may follow.
  EXPECT_TRUE(dialogs.Texts().back().starts_with("80 個のファイルを削除しました。"))
      << dialogs.Texts().back();
  // With the setting on, the seven emptied folders are gone; f3 stays because kept is still in it.
  EXPECT_EQ(test::ListNames(root.path()), std::vector<std::string>{"f3"});
  EXPECT_EQ(test::ListNames(root.Join("f3")), std::vector<std::string>{"kept"});
  EXPECT_EQ(Listed(), Paths{root.Join("f3/kept")});
}

TEST_F(ManyDeletionsTest, TheContentBoxShowsHowFarTheDeletionHasGot) {
  SearchAndSelect({"a", "b", "c"}, {"a", "b", "c"});
  Texts progress;
  dialogs.OnShow([&](const vcl::MessageRequest& r) {
    // Records the count box at each question, before that file is deleted.
    if (r.yes_no) progress.push_back(Form1->Edit2->Text());
  });
  dialogs.AnswerQuestions({vcl::kIdYes, vcl::kIdYes, vcl::kIdYes});
  Form1->Button5->Click();
  ASSERT_FALSE(progress.empty());
  // At the first question none of the three selected files is deleted yet.
  EXPECT_EQ(progress[0], "削除中 0 / 3");
  // The closing search replaces the progress text with the count line.
  EXPECT_EQ(Form1->Edit2->Text(), "全 0 ファイル");
}

TEST_F(ManyDeletionsTest, AClosingSearchThatRefusesLeavesNoProgressBehind) {
  SearchAndSelect({"a", "b"}, {"a", "b"});
  // The count line is written first, so the comparison at the end has a baseline.
  Form1->UpdateFileInfo();
  const std::string before = Form1->Edit2->Text();
  dialogs.OnShow([&](const vcl::MessageRequest& r) {
    // Clearing the folder box at a question makes the closing search meet an empty box, which it
    // refuses.
    if (r.yes_no) Form1->Edit1->SetText("");
  });
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts().back(), "フォルダを選択してください。");
  // The refused search leaves the count line as it was before the run, not the progress text.
  EXPECT_EQ(Form1->Edit2->Text(), before);
}

TEST_F(ManyDeletionsTest, AfterYesToAllTheCancelButtonStopsTheLoop) {
  SearchAndSelect({"a", "b", "c", "d"}, {"a", "b", "c", "d"});
  dialogs.AnswerQuestions({vcl::kIdYesToAll});
  // The cancel button is pressed as the first question is answered: the
  // loop takes it at its yield after the first file.
  dialogs.OnShow([&](const vcl::MessageRequest& r) {
    // The cancel click happens while the first question is up.
    if (r.yes_no) Form1->Button10->Click();
  });
  Form1->Button5->Click();
  EXPECT_FALSE(Exists(root.Join("a")));
  EXPECT_TRUE(Exists(root.Join("d")));
  // One question only, since YesToAll answered it.
  EXPECT_EQ(Questions(), 1);
  EXPECT_TRUE(dialogs.Texts().back().starts_with("1 個のファイルを削除しました。"));
}

TEST_F(ManyDeletionsTest, TheDeleteKeyDeletesAsTheButtonDoesOnlyWhenIdle) {
  SearchAndSelect({"a", "b"}, {"b"});
  PressInList(vcl::vkDelete, 0);
  // One selected file: its question and its result box, and no summary.
  EXPECT_EQ(dialogs.Texts(), (Texts{Confirmation("b"), "削除しました。"}));
  EXPECT_FALSE(Exists(root.Join("b")));
  // While a rule runs, the key does nothing.
  Form1->SetOperationState(Form1->Button4, false);
  PressInList(vcl::vkDelete, 0);
  Form1->SetOperationState(Form1->Button4, true);
  // Still the two boxes of the first press.
  EXPECT_EQ(dialogs.shown().size(), 2u);
}

}  // namespace
}  // namespace zorvel::ui
