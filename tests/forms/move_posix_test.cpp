// Moving the selected files where only Linux can set the scene: a
// destination this user may not write in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/capabilities.h"
#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::Exists;
using test::WriteFile;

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
  ASSERT_EQ(::chmod(to.path().c_str(), 0500), 0);
  dialogs.AnswerFolder(vcl::FileNameText(to.path() + "/"));
  dialogs.AnswerQuestions({vcl::kIdYes});
  {
    test::DropDacCapabilities unprivileged;
    Form1->MoveSelectedFiles();
  }
  ::chmod(to.path().c_str(), 0700);
  const Texts texts = dialogs.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(dialogs.shown()[0].yes_no);
  EXPECT_TRUE(texts[1].starts_with("移動の記録ファイルを作成できないため、移動しませんでした。\n"))
      << texts[1];
  EXPECT_TRUE(texts[1].find(to.path() + "/zorvel-移動-") != std::string::npos) << texts[1];
  EXPECT_EQ(dialogs.shown()[1].icon, vcl::BoxIcon::kWarning);
  EXPECT_TRUE(Exists(root.Join("a")));
  EXPECT_TRUE(Exists(root.Join("b")));
  EXPECT_TRUE(test::ListNames(to.path()).empty());
  EXPECT_EQ(Listed(), (Paths{root.Join("a"), root.Join("b")}));
}

}  // namespace
}  // namespace zorvel::ui
