// Deleting the selected files from the main window: refused without a
// selection, one file deleted without the busy state, several confirmed in
// list order and the list rebuilt, a cancel, the selection changed while a
// question is up, the folder box emptied meanwhile. Driven through the
// control layer alone; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/platform.h"
#include "tests/support/windows_fixture.h"
#include "ui/vcl/dialogs.h"

namespace zorvel::ui {
namespace {

using test::Exists;
using test::WriteFile;

// The fixture writes each file with its own name as its content, then searches `dir` through the
// folder box and Button2.
class DeletionWindowTest : public test::WindowsTest {
 protected:
  void SearchFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) WriteFile(dir.Join(name), name);
    Form1->Edit1->SetText(vcl::FileNameText(dir.path()));
    Form1->Button2->Click();
  }
  // The selection is set from the program, which fires no click; Button5 reads it when clicked.
  static void Select(std::initializer_list<int> rows) {
    for (int row : rows) Form1->ListBox1->SetRunsSelected({{row, row}}, true);
  }
  std::string Confirmation(const char* name) const {
    return "次のファイルを削除します。よろしいですか？\n\n" + vcl::FileNameText(dir.Join(name));
  }
  test::TempDir dir;
};

// With nothing selected, a warning box refuses the deletion and nothing on disk changes.
TEST_F(DeletionWindowTest, NothingSelectedIsRefused) {
  SearchFiles({"a"});
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts(), Texts{"削除するファイルを選択してください。"});
  EXPECT_EQ(dialogs.shown()[0].icon, vcl::BoxIcon::kWarning);
  EXPECT_TRUE(Exists(dir.Join("a")));
}

TEST_F(DeletionWindowTest, OneSelectedEntryIsDeletedWithoutBusyStateOrSearch) {
  SearchFiles({"a", "b"});
  Select({1});
  bool busy_seen = false;
  // Records whether Button2 was ever disabled while a box was up, which is the busy state this
  // single deletion must not enter.
  dialogs.OnShow([&](const vcl::MessageRequest&) { busy_seen |= !Form1->Button2->Enabled(); });
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts(), (Texts{Confirmation("b"), "削除しました。"}));
  EXPECT_EQ(dialogs.shown()[0].icon, vcl::BoxIcon::kQuestion);
  EXPECT_TRUE(dialogs.shown()[0].yes_no);
  EXPECT_EQ(dialogs.shown()[1].icon, vcl::BoxIcon::kInformation);
  EXPECT_EQ(dialogs.shown()[1].caption, "Zorvel");
  EXPECT_FALSE(busy_seen);
  EXPECT_FALSE(Exists(dir.Join("b")));
  EXPECT_TRUE(Exists(dir.Join("a")));
  // The entry stays listed and selected; the count line is the search's.
  EXPECT_EQ(Form1->ListBox1->Count(), 2);
  EXPECT_TRUE(Form1->ListBox1->Selected(1));
  EXPECT_EQ(Form1->Edit2->Text(), "全 2 ファイル");

  // The same entry a second time: the system's text for a missing file, and
  // the path it concerns on a line of its own.
  Form1->Button5->Click();
  ASSERT_EQ(dialogs.Texts().size(), 4u);
  EXPECT_EQ(dialogs.Texts()[3],
            SystemErrorText(NativeErrorOf(ENOENT)) + "\n" + vcl::FileNameText(dir.Join("b")));
  EXPECT_EQ(dialogs.shown()[3].caption, "Zorve FD");
}

TEST_F(DeletionWindowTest, AnsweringNoChangesNothing) {
  SearchFiles({"a"});
  Select({0});
  dialogs.AnswerQuestions({vcl::kIdNo});
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts(), Texts{Confirmation("a")});
  EXPECT_TRUE(Exists(dir.Join("a")));
}

TEST_F(DeletionWindowTest, SeveralEntriesAreConfirmedInListOrderThenTheListIsRebuilt) {
  std::vector<std::string> names;
  // Numbers are zero-padded to three digits (7 gives "f007", 42 gives "f042"), so sorted order
  // equals numeric order and rows 60, 70 and 80 are f060, f070 and f080.
  for (int i = 0; i < 200; ++i)
    names.push_back(std::string("f")
                        .append(i < 10    ? "00"
                                : i < 100 ? "0"
                                          : "")
                        .append(std::to_string(i)));
  for (const std::string& n : names) WriteFile(dir.Join(n));
  Form1->Show();
  SearchFiles({});
  ASSERT_EQ(Form1->ListBox1->Count(), 200);
  // Processing messages lets the scroll position settle before it is read. The same value is
  // expected after the list is rebuilt, so rebuilding keeps the view where it was.
  Form1->ListBox1->SetTopIndex(50);
  vcl::ProcessMessages();
  const int top = Form1->ListBox1->TopIndex();
  ASSERT_GT(top, 0);
  Select({60, 70, 80});
  // The answers are No, Yes, Yes: f060 stays, f070 and f080 go, and each "yes" is followed by its
  // own done box. The rebuilt list then holds 200 − 2 = 198 entries.
  dialogs.AnswerQuestions({vcl::kIdNo, vcl::kIdYes, vcl::kIdYes});
  bool busy_at_confirm = true;
  dialogs.OnShow([&](const vcl::MessageRequest& r) {
    if (r.yes_no) {
      // While a question is up, Button5 shows the busy caption, Button10 is enabled and Button2 is
      // disabled. Afterwards Button5's caption and enabled state come back.
      busy_at_confirm &= Form1->Button5->Caption() == "削除中..." && Form1->Button10->Enabled() &&
                         !Form1->Button2->Enabled();
    }
  });
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts(), (Texts{Confirmation("f060"), Confirmation("f070"), "削除しました。",
                                    Confirmation("f080"), "削除しました。"}));
  EXPECT_TRUE(busy_at_confirm);
  EXPECT_TRUE(Exists(dir.Join("f060")));
  EXPECT_FALSE(Exists(dir.Join("f070")));
  EXPECT_FALSE(Exists(dir.Join("f080")));
  EXPECT_EQ(Form1->ListBox1->Count(), 198);
  EXPECT_EQ(Form1->Edit2->Text(), "全 198 ファイル");
  EXPECT_EQ(Form1->Button5->Caption(), "選択したファイルを削除");
  EXPECT_TRUE(Form1->Button5->Enabled());
  vcl::ProcessMessages();
  EXPECT_EQ(Form1->ListBox1->TopIndex(), top);
}

TEST_F(DeletionWindowTest, CancelStopsFurtherConfirmationsButTheSearchStillRuns) {
  SearchFiles({"a", "b", "c"});
  Select({0, 1, 2});
  // Cancel is clicked while the first question is up. "a" is still deleted, but no later entry is
  // asked about. The closing search lists the two files left and clears the cancel flag.
  dialogs.OnShow([&](const vcl::MessageRequest& r) {
    if (r.yes_no) Form1->Button10->Click();
  });
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts(), (Texts{Confirmation("a"), "削除しました。"}));
  EXPECT_EQ(Form1->ListBox1->Count(), 2);
  EXPECT_FALSE(Form1->FCancelRequested);
}

// The selection is read as each entry is reached. Row 1 is unselected and row 2 selected during
// the first question, so "a" and "c" go and "b" stays.
TEST_F(DeletionWindowTest, SelectionChangedDuringTheLoopCountsForEntriesNotYetReached) {
  SearchFiles({"a", "b", "c"});
  Select({0, 1});
  dialogs.AnswerQuestions({vcl::kIdYes, vcl::kIdYes, vcl::kIdYes});
  bool changed = false;
  dialogs.OnShow([&](const vcl::MessageRequest& r) {
    if (r.yes_no && !changed) {
      changed = true;
      Form1->ListBox1->SetRunsSelected({{1, 1}}, false);
      Form1->ListBox1->SetRunsSelected({{2, 2}}, true);
    }
  });
  Form1->Button5->Click();
  EXPECT_FALSE(Exists(dir.Join("a")));
  EXPECT_TRUE(Exists(dir.Join("b")));
  EXPECT_FALSE(Exists(dir.Join("c")));
}

// Emptying the folder box while a box is up does not stop the deletion. The closing search refuses
// with its own message and leaves the former rows in place.
TEST_F(DeletionWindowTest, AnEmptiedFolderBoxMakesTheClosingSearchRefuse) {
  SearchFiles({"a", "b"});
  Select({0, 1});
  dialogs.OnShow([&](const vcl::MessageRequest&) { Form1->Edit1->SetText(""); });
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts().back(), "フォルダを選択してください。");
  EXPECT_EQ(Form1->ListBox1->Count(), 2);  // the former entries stay
  EXPECT_FALSE(Exists(dir.Join("a")));
}

}  // namespace
}  // namespace zorvel::ui
