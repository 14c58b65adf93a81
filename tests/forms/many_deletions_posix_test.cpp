// Deleting many files from the main window on POSIX file systems: a file in
// a folder the user may not write, and a link among the emptied folders.
// Driven through the control layer alone.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/platform.h"
#include "tests/support/capabilities.h"
#include "tests/support/windows_fixture.h"
#include "ui/vcl/dialogs.h"

namespace zorvel::ui {
namespace {

using test::Exists;
using test::WriteFile;

class ManyDeletionsPosixTest : public test::WindowsTest {
 protected:
  // Each file gets its own name as its contents. The search includes subfolders, and every name in
  // selected must then appear as a row.
  void SearchAndSelect(std::initializer_list<const char*> names,
                       std::initializer_list<const char*> selected) {
    for (const char* name : names) WriteFile(root.Join(name), name);
    Search(root.path(), true);
    for (const char* name : selected) {
      const int row = RowOf(root.Join(name));
      // An ASSERT failure here returns only from this helper. The calling test then goes on with
      // whatever was selected so far.
      ASSERT_GE(row, 0) << name;
      // A run from row to row selects that single entry and adds it to the rows already selected.
      Form1->ListBox1->SetRunsSelected({{row, row}}, true);
    }
  }
  int Questions() const {
    int n = 0;
    // The bool yes_no adds one for each question box and zero for any other message, such as the
    // summary.
    for (const vcl::MessageRequest& r : dialogs.shown()) n += r.yes_no;
    return n;
  }
  test::TempDir root;
};

TEST_F(ManyDeletionsPosixTest, AFailureInTheMiddleIsListedInTheSummaryAndTheLoopGoesOn) {
  SearchAndSelect({"a/1", "locked/2", "z/3"}, {"a/1", "locked/2", "z/3"});
  // Mode 0555 leaves the folder unwritable, so removing locked/2 inside it must fail with EACCES.
  ASSERT_EQ(::chmod(root.Join("locked").c_str(), 0555), 0);
  // One Yes to all answers the first question, which is why only one question is expected below.
  dialogs.AnswerQuestions({vcl::kIdYesToAll});
  {
    // Kept to this block, so a privileged run cannot ignore the folder's mode during the click.
    test::DropDacCapabilities unprivileged;
    Form1->Button5->Click();
  }
  ::chmod(root.Join("locked").c_str(), 0755);
  EXPECT_EQ(Questions(), 1);
  EXPECT_FALSE(Exists(root.Join("a/1")));
  EXPECT_TRUE(Exists(root.Join("locked/2")));
  EXPECT_FALSE(Exists(root.Join("z/3")));
  const vcl::MessageRequest& summary = dialogs.shown().back();
  EXPECT_EQ(summary.text,
            "2 個のファイルを削除しました。\n1 個のファイルは削除できませんでした。"
            "詳細に一覧があります。");
  // The details line holds the failed path, then its system error text indented by four spaces.
  EXPECT_EQ(summary.details,
            vcl::FileNameText(root.Join("locked/2")) + "\n    " + SystemErrorText(EACCES));
}

TEST_F(ManyDeletionsPosixTest, EmptiedFoldersGoUpToButNeverIncludingTheSearchedFolder) {
  // This file lies beside the searched folder, reached only through the link made below.
  WriteFile(root.Join("../outside/kept"), "outside");
  SearchAndSelect({"x/y/z/deep", "x/keep/unselected", "w/only", "top"},
                  {"x/y/z/deep", "w/only", "top"});
  // The link sits in x/y after the search, so it is never listed or selected, yet it keeps x/y
  // from being empty.
  ASSERT_EQ(::symlink(root.Join("../outside").c_str(), root.Join("x/y/link").c_str()), 0);
  Form2->CheckBox1->SetChecked(true);
  dialogs.AnswerQuestions({vcl::kIdYesToAll});
  Form1->Button5->Click();
  EXPECT_FALSE(Exists(root.Join("x/y/z")));
  // "y" holds a link to a folder: not empty, kept, and the link not followed.
  EXPECT_TRUE(Exists(root.Join("x/y/link")));
  EXPECT_EQ(test::Contents(root.Join("../outside/kept")), "outside");
  EXPECT_TRUE(Exists(root.Join("x/keep/unselected")));
  EXPECT_FALSE(Exists(root.Join("w")));
  EXPECT_TRUE(Exists(root.path()));
  // Two emptied folders are counted: x/y/z and w. x/y holds the link, and x still holds keep, so
  // neither of them is removed.
  EXPECT_EQ(dialogs.Texts().back(),
            "3 個のファイルを削除しました。\n空になったフォルダを 2 個削除しました。");
}

}  // namespace
}  // namespace zorvel::ui
