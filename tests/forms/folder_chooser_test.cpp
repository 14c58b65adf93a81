// The folder chooser of the main window: the chosen folder written in the
// folder box ending in one separator, the dialog opened on the folder in the
// box, a cancel keeping the typed text, the preselecting mode, a chosen
// folder then searched, and the move's dialog opened on its last
// destination, else on the folder in the box. Driven through the
// control layer alone; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

class FolderChooserTest : public test::WindowsTest {};

TEST_F(FolderChooserTest, AConfirmedFolderEndsInExactlyOneSlash) {
  static const struct {
    const char* chosen;
    const char* box;
  } cases[] = {
#ifdef _WIN32
      {"C:\\", "C:\\"},
      {"C:\\work\\logs", "C:\\work\\logs\\"},
      {"C:\\データ", "C:\\データ\\"},
#else
      {"/", "/"},
      {"/work/logs", "/work/logs/"},
      {"/データ", "/データ/"},
#endif
  };
  for (const auto& c : cases) {
    dialogs.AnswerFolder(c.chosen);
    Form1->Button1->Click();
    EXPECT_EQ(Form1->Edit1->Text(), c.box) << c.chosen;
  }
  EXPECT_EQ(dialogs.folder_dialogs(), 3);
  EXPECT_EQ(dialogs.last_folder_title(), "フォルダ選択");
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(Form1->Button2->Enabled());  // not a busy operation
}

TEST_F(FolderChooserTest, TheDialogOpensOnTheFolderInTheBoxAndCancelKeepsIt) {
  Form1->Edit1->SetText("/typed/by/hand");
  dialogs.AnswerFolder(std::nullopt);
  Form1->Button1->Click();
  EXPECT_EQ(Form1->Edit1->Text(), "/typed/by/hand");
  EXPECT_EQ(dialogs.last_folder_start(), "/typed/by/hand");
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(FolderChooserTest, TheMovesDialogOpensOnTheLastDestinationElseTheSearchedFolder) {
  test::TempDir dir;
  test::TempDir to;
  test::WriteFile(dir.Join("one.txt"));
  Form1->Edit1->SetText(vcl::FileNameText(dir.path()));
  Form1->Button2->Click();
  Form1->ListBox1->SetRunsSelected({{0, 0}}, true);
  const std::string searched = Form1->Edit1->Text();
  dialogs.AnswerFolder(std::nullopt);
  Form1->MoveSelectedFiles();
  EXPECT_EQ(dialogs.last_folder_start(), searched);
  // A destination chosen, the move then declined: the next dialog opens there.
  const std::string chosen = vcl::FileNameText(to.path());
  dialogs.AnswerFolder(chosen);
  dialogs.AnswerQuestions({vcl::kIdNo});
  Form1->MoveSelectedFiles();
  dialogs.AnswerFolder(std::nullopt);
  Form1->MoveSelectedFiles();
  EXPECT_EQ(dialogs.last_folder_start(), chosen);
  EXPECT_EQ(dialogs.folder_dialogs(), 3);
  EXPECT_EQ(Form1->Edit1->Text(), searched);
}

TEST_F(FolderChooserTest, ThePreselectingModeOpensOnTheGivenFolder) {
  std::string path = "/start/here";
  dialogs.AnswerFolder(std::nullopt);
  EXPECT_EQ(BrowseForFolder(Form1, 0, "t", &path), 0);
  EXPECT_EQ(dialogs.last_folder_start(), "/start/here");
  EXPECT_EQ(path, "/start/here");
}

TEST_F(FolderChooserTest, AChosenFolderIsThenSearched) {
  test::TempDir dir;
  test::WriteFile(dir.Join("one.txt"));
  dialogs.AnswerFolder(vcl::FileNameText(dir.path()));
  Form1->Button1->Click();
  Form1->Button2->Click();
  EXPECT_EQ(Listed(), Paths{dir.Join("one.txt")});
}

}  // namespace
}  // namespace zorvel::ui
