// The counts of the deletion's progress and summary, grouped by thousands.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fixture_tree.h"
#include "tests/support/scripted_vcl_dialogs.h"
#include "ui/forms/deletion_run.h"
#include "ui/vcl/forms.h"

namespace zorvel::ui {
namespace {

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

constexpr char kRefused[] = "このパスはファイルを指していないため、削除できません。";

// A deletion of several files answered "すべてはい" at once, in which
// `failures` files failed: the summary lists at most 1,000 of them and counts
// the rest; when some are left out it offers to save the whole list.
class DeletionSummaryTest : public ::testing::Test {
 protected:
  // `answers`: those to the questions after the summary.
  void Run(int failures, std::initializer_list<int> answers = {}) {
    dialogs.AnswerQuestions({vcl::kIdYesToAll});
    DeletionRun run(true);
    ASSERT_TRUE(run.Confirm("/d/first"));
    dialogs.AnswerQuestions(answers);
    for (int i = 0; i < failures; ++i) {
      const std::string path = "/d/" + std::to_string(100000 + i);
      run.Begin(path);
      run.Refused();
      entries.push_back(vcl::FileNameText(path) + "\n    " + kRefused);
    }
    dialogs.Clear();
    run.ShowSummary(0);
  }
  // The details of the summary box, the first box shown.
  std::string Details() const { return dialogs.shown().at(0).details; }
  std::string ListFile() const { return dir.Join("一覧.txt"); }
  // The first `count` entries, one after the other.
  std::string Entries(std::size_t count) const {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i > 0 ? "\n" : "") + entries[i];
    return list;
  }

  test::ScriptedVclDialogs dialogs;
  test::TempDir dir;
  std::vector<std::string> entries;  // every failure's path and reason
};

TEST_F(DeletionSummaryTest, AThousandFailuresAreListedWholeAndNothingIsOffered) {
  Run(1000);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].text,
            "0 個のファイルを削除しました。\n1,000 "
            "個のファイルは削除できませんでした。詳細に一覧があります。");
  EXPECT_EQ(Details(), Entries(1000));
  EXPECT_TRUE(dialogs.files_to_save_asked().empty());
}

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

TEST_F(DeletionSummaryTest, TheOfferCanBeDeclinedOrCancelledAndAFailedSaveAsksAgain) {
  {
    SCOPED_TRACE("declined");
    Run(1001, {vcl::kIdNo});
    EXPECT_EQ(Details().substr(Details().rfind('\n') + 1), "ほか 1 件");
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_TRUE(dialogs.files_to_save_asked().empty());
  }
  {
    SCOPED_TRACE("cancelled in the file dialog");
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
    ASSERT_EQ(dialogs.shown().size(), 4u);
    EXPECT_EQ(dialogs.shown()[2].text.substr(0, dialogs.shown()[2].text.find('\n')),
              vcl::FileNameText(nowhere) + " に書き込めません。");
    EXPECT_EQ(dialogs.shown()[3].text, dialogs.shown()[1].text);
    EXPECT_EQ(test::Contents(ListFile()), Entries(1200) + "\n");
  }
}

}  // namespace
}  // namespace zorvel::ui
