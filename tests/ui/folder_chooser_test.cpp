/*
 * Exercises the folder button (Button1) through the fixture's folder dialog recorder. The recorder
 * returns a queued folder, or nothing for cancel, and records the title and starting folder it was
 * opened with. Tests check the folder box text and that a search of the chosen folder follows.
 */
#include <QTest>

#include "tests/support/fixture_tree.h"
#include "tests/support/forms_fixture.h"

namespace zorvel::ui {
namespace {

class FolderChooserTest : public test::FormsTest {};

// The chosen folder gets exactly one trailing slash, and the root, which already ends in one, is
// left as is.
TEST_F(FolderChooserTest, AConfirmedFolderEndsInExactlyOneSlash) {
  static const struct {
    const char* chosen;
    const char* box;
  } cases[] = {{"/", "/"}, {"/work/logs", "/work/logs/"}, {"/データ", "/データ/"}};
  for (const auto& c : cases) {
    dialogs.AnswerFolder(Utf8(c.chosen));
    QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
    EXPECT_EQ(Shown(Form1->Edit1->Text()), Utf8(c.box)) << c.chosen;
  }
  // Each click opened one folder dialog and showed no message box.
  EXPECT_EQ(dialogs.folder_dialogs(), 3);
  EXPECT_EQ(dialogs.last_folder_title(), Utf8("フォルダ選択"));
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(Form1->Button2->Enabled());  // not a busy operation
}

// Cancel leaves the typed text untouched, and the typed text is not passed to the dialog as its
// starting folder.
TEST_F(FolderChooserTest, CancelKeepsTypedTextAndNothingIsPreselected) {
  Form1->Edit1->SetText(Std("/typed/by/hand"));
  dialogs.AnswerFolder(std::nullopt);
  QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
  EXPECT_EQ(Shown(Form1->Edit1->Text()), "/typed/by/hand");
  EXPECT_TRUE(dialogs.last_folder_start().isEmpty());
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(FolderChooserTest, ThePreselectingModeOpensOnTheGivenFolder) {
  std::string path = "/start/here";
  dialogs.AnswerFolder(std::nullopt);
  // Called directly with a path, the dialog opens on it. On cancel it returns 0 and leaves the
  // path unchanged.
  EXPECT_EQ(BrowseForFolder(Form1, 0, "t", &path), 0);
  EXPECT_EQ(dialogs.last_folder_start(), "/start/here");
  EXPECT_EQ(path, "/start/here");
}

TEST_F(FolderChooserTest, AChosenFolderIsThenSearched) {
  test::TempDir dir;
  test::WriteFile(dir.Join("one.txt"));
  dialogs.AnswerFolder(QString::fromLocal8Bit(dir.path()));
  QTest::mouseClick(qt::Widget(Form1->Button1), Qt::LeftButton);
  QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
  // The search accepts the slash-terminated folder and lists full paths.
  EXPECT_EQ(ListedEntries(), std::vector<std::string>{dir.Join("one.txt")});
}

}  // namespace
}  // namespace zorvel::ui
