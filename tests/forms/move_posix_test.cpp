// Moving the selected files where only Linux can set the scene: a
// destination this user may not write in, one swapped for a link, one on
// another file system.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/capabilities.h"
#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::Contents;
using test::Exists;
using test::WriteFile;

// Fixture with a searched folder, `root`, and a destination, `to`.
class MoveFilesPosixTest : public test::WindowsTest {
 protected:
  test::TempDir root;
  test::TempDir to;
};

TEST_F(MoveFilesPosixTest, ALogThatCannotBeCreatedStopsTheMoveBeforeAnyFileMoves) {
  WriteFile(root.Join("a"), "a");
  WriteFile(root.Join("b"), "b");
  Search(root.path(), true);
  SelectOnly({root.Join("a"), root.Join("b")});
  // Mode 0500 leaves the destination readable and enterable but not writable, so no log can be
  // created in it.
  ASSERT_EQ(::chmod(to.path().c_str(), 0500), 0);
  dialogs.AnswerFolder(vcl::FileNameText(to.path() + "/"));
  dialogs.AnswerQuestions({vcl::kIdYes});
  {
    // Capabilities are dropped for this scope, so a process that could override file modes is
    // refused as an ordinary user would be.
    test::DropDacCapabilities unprivileged;
    Form1->MoveSelectedFiles();
  }
  ::chmod(to.path().c_str(), 0700);
  const Texts texts = dialogs.Texts();
  // 2 = the question and the warning; no summary, since no file moved.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(dialogs.shown()[0].yes_no);
  EXPECT_TRUE(texts[1].starts_with("移動の記録ファイルを作成できないため、移動しませんでした。\n"))
      << texts[1];
  // The warning names the log path it tried, built from the destination and the log prefix.
  EXPECT_TRUE(texts[1].find(to.path() + "/zorvel-移動-") != std::string::npos) << texts[1];
  EXPECT_EQ(dialogs.shown()[1].icon, vcl::BoxIcon::kWarning);
  EXPECT_TRUE(Exists(root.Join("a")));
  EXPECT_TRUE(Exists(root.Join("b")));
  EXPECT_TRUE(test::ListNames(to.path()).empty());
  EXPECT_EQ(Listed(), (Paths{root.Join("a"), root.Join("b")}));
}

TEST_F(MoveFilesPosixTest, ADestinationSwappedForALinkWhileTheQuestionIsUpGetsNoFile) {
  WriteFile(root.Join("a"), "a");
  const std::string chosen = to.Join("chosen");
  test::MakeDirs(chosen);
  test::MakeDirs(to.Join("elsewhere"));
  Search(root.path(), true);
  SelectOnly({root.Join("a")});
  dialogs.AnswerFolder(vcl::FileNameText(chosen + "/"));
  dialogs.AnswerQuestions({vcl::kIdYes});
  // At the question, the chosen folder is moved aside and a link to `elsewhere` takes its name.
  dialogs.OnShow([&](const vcl::MessageRequest& request) {
    if (!request.yes_no) return;
    test::MovePath(chosen, to.Join("chosen.old"));
    ASSERT_EQ(::symlink(to.Join("elsewhere").c_str(), chosen.c_str()), 0);
  });
  Form1->MoveSelectedFiles();
  const Texts texts = dialogs.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1],
            "移動先のフォルダが確認の間に別のものに置き換えられたため、移動しません"
            "でした。\n" +
                vcl::FileNameText(chosen + "/"));
  EXPECT_EQ(dialogs.shown()[1].icon, vcl::BoxIcon::kWarning);
  EXPECT_EQ(Contents(root.Join("a")), "a");
  // Neither the link's target nor the folder moved aside received the file.
  EXPECT_TRUE(test::ListNames(to.Join("elsewhere")).empty());
  EXPECT_TRUE(test::ListNames(to.Join("chosen.old")).empty());
}

TEST_F(MoveFilesPosixTest, TheCancelButtonStopsACopyToAnotherFileSystemMidway) {
  // mkdtemp replaces the trailing XXXXXX in place, so the string's buffer must be writable.
  std::string shm = "/dev/shm/zorvel-test-XXXXXX";
  if (::mkdtemp(shm.data()) == nullptr) GTEST_SKIP() << "no /dev/shm";
  struct Remove {
    std::string path;
    ~Remove() { test::RemoveTree(path); }
  } remove{shm};
  struct stat a {};
  struct stat b {};
  // The test only makes sense when st_dev differs, that is, when a move must copy instead of
  // rename.
  if (::stat(shm.c_str(), &a) != 0 || ::stat(root.path().c_str(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "/dev/shm is no other file system";
  // 16 MiB, so the copy lasts past the first yield.
  const std::string content(16 * 1024 * 1024, 'c');
  WriteFile(root.Join("big"), content);
  WriteFile(root.Join("next"), "n");
  Search(root.path(), true);
  SelectOnly({root.Join("big"), root.Join("next")});
  dialogs.AnswerFolder(vcl::FileNameText(shm + "/"));
  dialogs.AnswerQuestions({vcl::kIdYes});
  // Runs at the first yield, which comes within the first file's copy.
  test::RunSoon([&] { Form1->Button10->Click(); });
  Form1->MoveSelectedFiles();
  EXPECT_EQ(Contents(root.Join("big")), content);
  EXPECT_EQ(Contents(root.Join("next")), "n");
  // Only log files may remain in the destination; the partial copy was removed.
  for (const std::string& name : test::ListNames(shm))
    EXPECT_TRUE(name.starts_with("zorvel-移動-")) << name;
  const std::string summary = dialogs.Texts().back();
  // 0 moved and 1 failed: `big` failed, and `next` was never reached.
  EXPECT_TRUE(summary.starts_with("0 個のファイルを移動しました。\n1 個のファイルは移動できません"))
      << summary;
  // The details hold the path, then the cancelled-copy reason on an indented line.
  EXPECT_EQ(
      dialogs.shown().back().details,
      vcl::FileNameText(root.Join("big")) +
          "\n    コピーの途中で中止したため、移動しませんでした。移動先のコピーは削除しました。");
}

}  // namespace
}  // namespace zorvel::ui
