// How a deletion and a search report through the windows: the counts of the
// progress and summary, the system's text with the path it concerns, and the
// folders a deletion empties. Driven through the control layer alone: the
// same cases run on every toolkit.
#include "ui/forms/deletion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scripted_vcl_dialogs.h"
#include "tests/support/toolkit.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/app.h"
#include "ui/forms/messages.h"
#include "ui/vcl/forms.h"

namespace zorvel::ui {
namespace {

using Paths = std::vector<std::string>;

// Three digits per group, counted from the right: 1234567 gives "1,234,567". A minus sign stays in
// front of the first group and never gets a comma after it, so -999 stays "-999".
TEST(GroupedNumberTest, ThousandsAreGroupedByCommas) {
  static const struct {
    long long n;
    const char* text;
  } cases[] = {
      {0, "0"},          {999, "999"},           {1000, "1,000"},     {-999, "-999"},
      {-1000, "-1,000"}, {1234567, "1,234,567"}, {100000, "100,000"}, {-12345678, "-12,345,678"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.n), c.text) << c.n;
}

// The system's text for the kind of failure `error`.
std::string SystemTextOf(int error) { return SystemErrorText(NativeErrorOf(error)); }

// Each failure shows its own box. The first line is the system's text for the error, and the path
// follows on a line of its own. When the file is left under its short name, the box adds a
// sentence and then the short path, so it names both.
TEST(DeletionReportTest, AFailureNamesThePathAndAFileLeftUnderItsShortNameNamesBoth) {
  test::ScriptedVclDialogs dialogs;
  const std::string path = "/data/長い名前.txt";
  const std::string short_path = "/data/0";
  DeletionRun run(false);
  run.Begin(path);
  run.Failed(SysResult::Failure(EACCES, "unlinkat", path));
  run.FailedUnderShortName(SysResult::Failure(EBUSY, "unlinkat", path), short_path);
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{
                SystemTextOf(EACCES) + "\n" + vcl::FileNameText(path),
                SystemTextOf(EBUSY) + "\n" + vcl::FileNameText(path) +
                    "\n元の名前に戻せなかったため、このファイルは次の名前で残っています。\n" +
                    vcl::FileNameText(short_path),
            }));
  EXPECT_EQ(dialogs.shown()[0].caption, kApplicationTitle);
}

// SetUp creates the windows with their settings in a temporary folder of the test's own, and
// TearDown destroys them, so no test sees another test's windows or settings.
class DeletionWindowFormsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::CreateWindows(settings_dir.Join("zorvel")); }
  void TearDown() override { test::DestroyWindows(); }

  // Searches as the user would: the folder's text goes in the folder box, CheckBox1 is checked,
  // and then Button2 is clicked.
  static void Search(const std::string& folder) {
    Form1->Edit1->SetText(vcl::FileNameText(folder));
    Form1->CheckBox1->SetChecked(true);
    Form1->Button2->Click();
  }
  // Rows are returned in list order through EntryText. SelectOnly compares them with full paths
  // from dir.Join, so a row must read as the entry's full path.
  static Paths Listed() {
    Paths rows;
    for (int i = 0; i < Form1->ListBox1->Count(); ++i) rows.emplace_back(Form1->EntryText(i));
    return rows;
  }
  // Selects exactly `paths` (each listed), as clicks would.
  static void SelectOnly(const Paths& paths) {
    // Clearing first makes the selection exactly `paths`, not `paths` added to whatever an earlier
    // step left selected.
    Form1->ListBox1->ClearSelection();
    const Paths rows = Listed();
    for (const std::string& path : paths) {
      const auto at = std::find(rows.begin(), rows.end(), path);
      // An ASSERT in a void helper returns only from the helper. The test itself goes on, with
      // this path left unselected.
      ASSERT_NE(at, rows.end()) << path;
      const int row = static_cast<int>(at - rows.begin());
      Form1->ListBox1->SetRunsSelected({{row, row}}, true);
    }
    // Setting the selection from the program fires no click, so the window's own click handler is
    // called once here. Without this call, the window logic would not see the new selection the
    // way it would after the user's clicks.
    Form1->ListBox1Click();
  }
  static std::string Question(const std::string& path) {
    return "次のファイルを削除します。よろしいですか？\n\n" + vcl::FileNameText(path);
  }

  test::TempDir settings_dir;
  test::TempDir dir;
  test::ScriptedVclDialogs dialogs;
};

// Listing the folder fails, so a single box shows the ENOENT text with the folder's path below it,
// and the count line reports zero files.
TEST_F(DeletionWindowFormsTest, AFolderThatCannotBeListedIsNamedBelowTheSystemsText) {
  const std::string missing = dir.Join("missing");
  Search(missing);
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{SystemTextOf(ENOENT) + "\n" + vcl::FileNameText(missing)}));
  EXPECT_EQ(Form1->Edit2->Text(), "全 0 ファイル");
}

// The file is listed and selected, then removed before Button5 is clicked. The confirmation
// therefore goes through, and the deletion itself meets ENOENT.
TEST_F(DeletionWindowFormsTest, AFileThatIsGoneIsNamedBelowTheSystemsText) {
  const std::string file = dir.Join("sub/消えた.txt");
  test::WriteFile(file, "x");
  Search(dir.path());
  SelectOnly({file});
  test::RemoveTree(file);
  dialogs.AnswerQuestions({vcl::kIdYes});
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{Question(file),
                                      SystemTextOf(ENOENT) + "\n" + vcl::FileNameText(file)}));
}

TEST_F(DeletionWindowFormsTest, OneDeletedFileTakesTheFoldersItEmptiedWithItWhenAsked) {
  // Both settings run in one test, in their own subfolders "on" and "off", so the second run finds
  // nothing the first one left or removed.
  for (const bool remove_folders : {true, false}) {
    SCOPED_TRACE(remove_folders);
    const std::string name = remove_folders ? "on" : "off";
    const std::string top = dir.Join(name);
    const std::string file = dir.Join(name + "/a/b/c/f");
    test::WriteFile(file, "x");
    test::WriteFile(dir.Join(name + "/kept"), "k");
    Search(top);
    SelectOnly({file});
    Form2->CheckBox1->SetChecked(remove_folders);
    // Clearing the recorded boxes keeps each run's expected texts limited to its own question and
    // result.
    dialogs.Clear();
    dialogs.AnswerQuestions({vcl::kIdYes});
    Form1->Button5->Click();
    EXPECT_EQ(dialogs.Texts(), (Paths{Question(file), "削除しました。"}));
    EXPECT_FALSE(test::Exists(file));
    // No search afterwards: the list is as it was.
    EXPECT_EQ(Listed().size(), 2u);
    // With removal on, "a/b/c" empties and goes away but the top folder keeps "kept". With removal
    // off, "a" stays.
    Paths left = test::ListNames(top);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, remove_folders ? Paths{"kept"} : (Paths{"a", "kept"}));
  }
}

// The two files in "c" empty a, b and c (3 folders), and the third file empties d, e, f, g and h
// (5 folders), giving the 8 in the summary. The searched folder itself stays, though it ends up
// empty. A single "yes to all" answer covers all three files.
TEST_F(DeletionWindowFormsTest, SeveralDeletedFilesTakeTheWholeChainOfEmptiedFolders) {
  const Paths files = {dir.Join("a/b/c/one"), dir.Join("a/b/c/two"), dir.Join("d/e/f/g/h/three")};
  for (const std::string& file : files) test::WriteFile(file, "x");
  Search(dir.path());
  SelectOnly(files);
  Form2->CheckBox1->SetChecked(true);
  dialogs.AnswerQuestions({vcl::kIdYesToAll});
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts().back(),
            "3 個のファイルを削除しました。\n空になったフォルダを 8 個削除しました。");
  EXPECT_TRUE(test::Exists(dir.path()));
  EXPECT_EQ(test::ListNames(dir.path()), Paths{});
}

constexpr char kRefused[] = "このパスはファイルを指していないため、削除できません。";

// A deletion of several files answered "すべてはい" at once, in which
// `failures` files failed: the summary lists at most 1,000 of them and counts
// the rest; when some are left out it offers to save the whole list.
class DeletionSummaryTest : public ::testing::Test {
 protected:
  // `answers`: those to the questions after the summary.
  void Run(int failures, std::initializer_list<int> answers = {}) {
    // The first question is answered "yes to all", so Confirm returns true and no later entry is
    // asked about.
    dialogs.AnswerQuestions({vcl::kIdYesToAll});
    DeletionRun run(true);
    ASSERT_TRUE(run.Confirm("/d/first"));
    // These answers are queued after Confirm has consumed its own, so they go to the questions
    // shown after the summary.
    dialogs.AnswerQuestions(answers);
    for (int i = 0; i < failures; ++i) {
      // For i from 0 to 199999 every path has six digits and is distinct, so the order of
      // `entries` is the order in which the failures occurred.
      const std::string path = "/d/" + std::to_string(100000 + i);
      run.Begin(path);
      run.Refused();
      entries.push_back(vcl::FileNameText(path) + "\n    " + kRefused);
    }
    // Clearing here makes the summary the first box in shown(), which is where Details and the
    // index checks below look.
    dialogs.Clear();
    run.ShowSummary(0);
  }
  // The details of the summary box, the first box shown.
  std::string Details() const { return dialogs.shown().at(0).details; }
  std::string ListFile() const { return dir.Join("一覧.txt"); }
  // The first `count` entries, one after the other.
  std::string Entries(std::size_t count) const {
    std::string list;
    // Entries are joined by "\n", with nothing before the first or after the last. The saved file
    // checked below also ends with a final "\n".
    for (std::size_t i = 0; i < count; ++i) list += (i > 0 ? "\n" : "") + entries[i];
    return list;
  }

  test::ScriptedVclDialogs dialogs;
  test::TempDir dir;
  std::vector<std::string> entries;  // every failure's path and reason
};

// The limit includes its bound: exactly 1,000 failures are all listed, no "ほか" line is added, and
// no save is offered.
TEST_F(DeletionSummaryTest, AThousandFailuresAreListedWholeAndNothingIsOffered) {
  Run(1000);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].text,
            "0 個のファイルを削除しました。\n1,000 "
            "個のファイルは削除できませんでした。詳細に一覧があります。");
  EXPECT_EQ(Details(), Entries(1000));
  EXPECT_TRUE(dialogs.files_to_save_asked().empty());
}

// With 10,000 failures, the first 1,000 are listed and the remaining 10,000 − 1,000 = 9,000 are
// counted. A yes/no offer follows, the file dialog is asked once with a suggested name, and the
// file holds all 10,000 entries.
TEST_F(DeletionSummaryTest, BeyondAThousandTheRestAreCountedAndTheWholeListCanBeSaved) {
  dialogs.AnswerFilesToSave({vcl::FileNameText(ListFile())});
  Run(10000, {vcl::kIdYes});
  ASSERT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(dialogs.shown()[0].text,
            "0 個のファイルを削除しました。\n10,000 個のファイルは削除できませんでした。"
            "詳細に最初の 1,000 個の一覧があります。");
  // The first thousand, in list order, then the count of the others.
  EXPECT_EQ(Details(), Entries(1000) + "\nほか 9,000 件");
  EXPECT_EQ(dialogs.shown()[1].text,
            "削除できなかった 10,000 個のファイルの一覧を、テキストファイルに保存しますか？");
  EXPECT_TRUE(dialogs.shown()[1].yes_no);
  ASSERT_EQ(dialogs.files_to_save_asked().size(), 1u);
  EXPECT_EQ(dialogs.files_to_save_asked()[0].second, "削除できなかったファイル.txt");
  EXPECT_EQ(test::Contents(ListFile()), Entries(10000) + "\n");
}

// Run appends to `entries` on each call, so the first two cases leave 2,002 entries there. Neither
// compares them, and the third case clears `entries` before the one comparison that does.
TEST_F(DeletionSummaryTest, TheOfferCanBeDeclinedOrCancelledAndAFailedSaveAsksAgain) {
  {
    SCOPED_TRACE("declined");
    Run(1001, {vcl::kIdNo});
    // 1,001 failures: the last line counts the one entry that did not fit.
    EXPECT_EQ(Details().substr(Details().rfind('\n') + 1), "ほか 1 件");
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.files_to_save_asked().empty());
  }
  {
    SCOPED_TRACE("cancelled in the file dialog");
    // A nullopt answer stands for the user cancelling the file dialog. Nothing is written, so the
    // folder stays empty.
    dialogs.AnswerFilesToSave({std::nullopt});
    Run(1001, {vcl::kIdYes});
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.files_to_save_asked().size(), 1u);
    EXPECT_EQ(test::ListNames(dir.path()), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("a folder that is not there, then a good one");
    const std::string nowhere = dir.Join("missing/一覧.txt");
    dialogs.AnswerFilesToSave({vcl::FileNameText(nowhere), vcl::FileNameText(ListFile())});
    entries.clear();
    Run(1200, {vcl::kIdYes, vcl::kIdYes});
    // Four boxes appear: the summary, the offer, the write failure for the missing folder, and the
    // same offer again. The second "yes" then saves to the good file.
    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[2].text.substr(0, dialogs.shown()[2].text.find('\n')),
              vcl::FileNameText(nowhere) + " に書き込めません。");
    EXPECT_EQ(dialogs.shown()[3].text, dialogs.shown()[1].text);
    EXPECT_EQ(test::Contents(ListFile()), Entries(1200) + "\n");
  }
}

}  // namespace
}  // namespace zorvel::ui
