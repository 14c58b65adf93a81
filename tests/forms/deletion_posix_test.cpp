// Deleting from the main window on POSIX file systems: the searched folder
// replaced by a link while the question is up, and a searched folder typed
// as a link. Driven through the control layer alone.
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::Exists;
using test::WriteFile;

class DeletionWindowPosixTest : public test::WindowsTest {
 protected:
  test::TempDir dir;
};

TEST_F(DeletionWindowPosixTest, TheSearchedFolderSwappedWhileTheQuestionIsUpIsRefused) {
  WriteFile(dir.Join("searched/victim"), "listed");
  WriteFile(dir.Join("outside/victim"), "must stay");
  Search(dir.Join("searched"), false);
  ASSERT_EQ(Form1->ListBox1->Count(), 1);
  Form1->ListBox1->SetRunsSelected({{0, 0}}, true);
  dialogs.OnShow([&](const vcl::MessageRequest& request) {
    if (!request.yes_no) return;
    ASSERT_EQ(::rename(dir.Join("searched").c_str(), dir.Join("moved-away").c_str()), 0);
    ASSERT_EQ(::symlink(dir.Join("outside").c_str(), dir.Join("searched").c_str()), 0);
  });
  Form1->Button5->Click();
  ASSERT_EQ(dialogs.Texts().size(), 2u);
  EXPECT_EQ(dialogs.Texts()[1],
            "検索フォルダが検索の後で別のフォルダに置き換えられたため、このファイルは削除"
            "できません。もう一度ファイル検索を行ってください。");
  EXPECT_EQ(dialogs.shown()[1].caption, "Zorve FD");
  EXPECT_EQ(test::Contents(dir.Join("outside/victim")), "must stay");
  EXPECT_EQ(test::Contents(dir.Join("moved-away/victim")), "listed");
  EXPECT_FALSE(Exists(dir.Join("outside/0")));
}

TEST_F(DeletionWindowPosixTest, ASearchFolderTypedAsALinkStillDeletes) {
  WriteFile(dir.Join("real/f"), "x");
  ASSERT_EQ(::symlink(dir.Join("real").c_str(), dir.Join("typed").c_str()), 0);
  Search(dir.Join("typed"), false);
  Form1->ListBox1->SetRunsSelected({{0, 0}}, true);
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts().back(), "削除しました。");
  EXPECT_FALSE(Exists(dir.Join("real/f")));
}

}  // namespace
}  // namespace zorvel::ui
