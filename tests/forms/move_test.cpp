// Moving the selected files to another folder from the main window: the
// folder asked for, one question, the loop with its progress and cancel, the
// summary, the log and the closing search. Driven through the control layer
// alone; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/move.h"
#include "tests/support/windows_fixture.h"
#include "ui/vcl/dialogs.h"

namespace zorvel::ui {
namespace {

using test::Contents;
using test::Exists;
using test::ListNames;
using test::WriteFile;

// Fixture with a searched folder, `root`, and a destination, `to`; the helpers build the expected
// texts.
class MoveFilesTest : public test::WindowsTest {
 protected:
  // Makes the files `names` below the searched folder, searches and selects
  // those named in `selected`.
  void SearchAndSelect(std::initializer_list<const char*> names,
                       std::initializer_list<const char*> selected) {
    for (const char* name : names) WriteFile(root.Join(name), name);
    Search(root.path(), true);
    Paths paths;
    for (const char* name : selected) paths.push_back(root.Join(name));
    // SelectOnly leaves just these paths selected; an empty list selects none.
    SelectOnly(paths);
  }
  // The destination as the folder dialog gives it: ending in a separator.
  static std::string AsChosen(const std::string& folder) {
    // The folder dialog's answer ends in a separator, as a real pick does.
    return vcl::FileNameText(folder + test::kSeparator);
  }
  std::string Question(int n, const std::string& folder) const {
    // The move question: the file count, then the destination with its trailing separator.
    return std::to_string(n) + " 個のファイルを「" + vcl::FileNameText(folder + test::kSeparator) +
           "」へ移動します。よろしいですか？";
  }
  // The log files in `folder`.
  static Paths Logs(const std::string& folder) {
    Paths logs;
    for (const std::string& name : ListNames(folder))
      if (name.starts_with("zorvel-移動-") && name.ends_with(".tsv")) logs.push_back(name);
    return logs;
  }

  test::TempDir root;
  test::TempDir to;
};

TEST_F(MoveFilesTest, WithNoFileSelectedItSaysSoAndAsksForNoFolder) {
  SearchAndSelect({"a"}, {});
  dialogs.AnswerFolder(AsChosen(to.path()));
  Form1->MoveSelectedFiles();
  EXPECT_EQ(dialogs.Texts(), Texts{"移動するファイルを選択してください。"});
  EXPECT_EQ(dialogs.shown()[0].icon, vcl::BoxIcon::kWarning);
  // With nothing selected, the folder dialog is never opened.
  EXPECT_EQ(dialogs.folder_dialogs(), 0);
  EXPECT_TRUE(Exists(root.Join("a")));
}

TEST_F(MoveFilesTest, NoFolderChosenOrNoAnswerMovesNothingAndLeavesNoLog) {
  SearchAndSelect({"a", "b"}, {"a", "b"});
  // No answer means the folder dialog was cancelled: no box at all follows.
  dialogs.AnswerFolder(std::nullopt);
  Form1->MoveSelectedFiles();
  EXPECT_EQ(dialogs.folder_dialogs(), 1);
  EXPECT_TRUE(dialogs.Texts().empty());

  dialogs.AnswerFolder(AsChosen(to.path()));
  dialogs.AnswerQuestions({vcl::kIdNo});
  Form1->MoveSelectedFiles();
  // Texts holds only this question, since the first round showed nothing.
  EXPECT_EQ(dialogs.Texts(), Texts{Question(2, to.path())});
  EXPECT_TRUE(dialogs.shown()[0].yes_no);
  EXPECT_TRUE(Exists(root.Join("a")));
  // Answered No, nothing moved and no log was left.
  EXPECT_TRUE(ListNames(to.path()).empty());
}

TEST_F(MoveFilesTest, ADestinationThatIsMissingOrAFileStopsBeforeTheQuestion) {
  SearchAndSelect({"a", "file"}, {"a"});
  for (const std::string& bad : {root.Join("missing"), root.Join("file")}) {
    SCOPED_TRACE(bad);
    // Clearing between rounds keeps index 0 pointing at this round's box.
    dialogs.Clear();
    dialogs.AnswerFolder(vcl::FileNameText(bad));
    Form1->MoveSelectedFiles();
    const Texts texts = dialogs.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(
        texts[0].starts_with("移動先のフォルダが見つからないか、フォルダではありません。\n"))
        << texts[0];
    // The message ends with the rejected path on its own line.
    EXPECT_TRUE(texts[0].ends_with(std::string("\n").append(vcl::FileNameText(bad)))) << texts[0];
    // A plain warning, not a question.
    EXPECT_FALSE(dialogs.shown()[0].yes_no);
  }
  EXPECT_TRUE(Exists(root.Join("a")));
}

TEST_F(MoveFilesTest, TheFileListsMenuOffersTheMove) {
  SearchAndSelect({"a.txt", "kept.txt"}, {"a.txt"});
  vcl::TMenuItem* item = nullptr;
  // The item is found by its caption; if several matched, the last one would win.
  for (int i = 0; i < Form1->PopupMenu1->Count(); ++i) {
    if (Form1->PopupMenu1->Item(i)->Caption() == "選択したファイルを移動(&M)...") {
      item = Form1->PopupMenu1->Item(i);
    }
  }
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->Enabled());
  dialogs.AnswerFolder(AsChosen(to.path()));
  dialogs.AnswerQuestions({vcl::kIdYes});
  // The menu item runs the same move as MoveSelectedFiles.
  item->Click();
  EXPECT_EQ(Contents(to.Join("a.txt")), "a.txt");
  EXPECT_EQ(Listed(), Paths{root.Join("kept.txt")});
}

TEST_F(MoveFilesTest, TheSelectedFilesMoveAreLoggedAndTheListIsSearchedAgain) {
  SearchAndSelect({"a.txt", "sub/b.txt", "kept.txt"}, {"a.txt", "sub/b.txt"});
  // A file already at the destination makes the incoming a.txt take the name "a (2).txt".
  WriteFile(to.Join("a.txt"), "already there");
  dialogs.AnswerFolder(AsChosen(to.path()));
  dialogs.AnswerQuestions({vcl::kIdYes});
  Form1->MoveSelectedFiles();
  const Texts texts = dialogs.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], Question(2, to.path()));
  const Paths logs = Logs(to.path());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(texts[1], std::string("2 個のファイルを移動しました。\n移動の記録：")
                          .append(vcl::FileNameText(to.Join(logs[0]))));
  EXPECT_EQ(dialogs.shown()[1].icon, vcl::BoxIcon::kInformation);
  EXPECT_EQ(Contents(to.Join("a.txt")), "already there");
  EXPECT_EQ(Contents(to.Join("a (2).txt")), "a.txt");
  // sub/b.txt lands directly in `to`; the subfolder is not recreated.
  EXPECT_EQ(Contents(to.Join("b.txt")), "sub/b.txt");
  EXPECT_EQ(Listed(), Paths{root.Join("kept.txt")});
  EXPECT_EQ(Form1->Edit2->Text(), "全 1 ファイル");
  EXPECT_TRUE(Form1->Button5->Enabled());
  EXPECT_FALSE(Form1->Button10->Enabled());
#ifdef _WIN32
  const std::string eol = "\r\n";
#else
  const std::string eol = "\n";
#endif
  // The log starts with a UTF-8 BOM and a header, then one row per file; the sizes 5 and 9 are the
  // byte lengths of "a.txt" and "sub/b.txt", and lines end as the platform does.
  EXPECT_EQ(Contents(to.Join(logs[0])),
            std::string("\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\t状態") + eol +
                EscapeLogField(root.Join("a.txt")) + "\t" + EscapeLogField(to.Join("a (2).txt")) +
                "\t5\t移動" + eol + EscapeLogField(root.Join("sub/b.txt")) + "\t" +
                EscapeLogField(to.Join("b.txt")) + "\t9\t移動" + eol);
}

TEST_F(MoveFilesTest, AFilePutInAListedOnesPlaceAfterTheQuestionIsAskedAboutAgain) {
  SearchAndSelect({"a", "b", "c"}, {"a", "b", "c"});
  // While the question is up, another program puts a different file under
  // a listed name, and rewrites another in place.
  test::TempDir elsewhere;
  bool changed = false;
  // Only the first box, the move question, triggers the changes.
  dialogs.OnShow([&](const vcl::MessageRequest&) {
    if (changed) return;
    changed = true;
    test::RemoveTree(root.Join("b"));
    WriteFile(elsewhere.Join("intruder"), "intruder");
    test::MovePath(elsewhere.Join("intruder"), root.Join("b"));
    WriteFile(root.Join("c"), "rewritten");
  });
  dialogs.AnswerFolder(AsChosen(to.path()));
  // Yes to the move, No for the replaced b, and Yes for the rewritten c.
  dialogs.AnswerQuestions({vcl::kIdYes, vcl::kIdNo, vcl::kIdYes});
  Form1->MoveSelectedFiles();
  const Texts texts = dialogs.Texts();
  // 4 = the move question, two changed-file questions, and the summary.
  ASSERT_EQ(texts.size(), 4u);
  const std::string changed_question =
      "次のファイルは検索の後で変更されています。一覧に表示されたファイルとは別のファイル"
      "かもしれません。移動しますか？\n\n";
  EXPECT_EQ(texts[1], changed_question + vcl::FileNameText(root.Join("b")));
  EXPECT_EQ(texts[2], changed_question + vcl::FileNameText(root.Join("c")));
  // 2 = a and c.
  EXPECT_TRUE(texts[3].starts_with("2 個のファイルを移動しました。")) << texts[3];
  EXPECT_EQ(Contents(root.Join("b")), "intruder");
  EXPECT_FALSE(Exists(to.Join("b")));
  EXPECT_EQ(Contents(to.Join("a")), "a");
  EXPECT_EQ(Contents(to.Join("c")), "rewritten");
}

TEST_F(MoveFilesTest, IntoASubfolderOfTheSearchedFolderEachFileMovesOnceAndItsOwnFolderFails) {
  // dest/b already sits in the destination, so it fails; a and z move into dest.
  SearchAndSelect({"a", "dest/b", "z"}, {"a", "dest/b", "z"});
  dialogs.AnswerFolder(AsChosen(root.Join("dest")));
  dialogs.AnswerQuestions({vcl::kIdYes});
  Form1->MoveSelectedFiles();
  const Texts texts = dialogs.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(
      texts[1].starts_with("2 個のファイルを移動しました。\n1 "
                           "個のファイルは移動できませんでした。詳細に一覧があります。"))
      << texts[1];
  // Each failure is listed as the path, then an indented reason.
  EXPECT_EQ(dialogs.shown()[1].details,
            vcl::FileNameText(root.Join("dest/b")) +
                "\n    移動先がこのファイルのあるフォルダと同じため、移動しませんでした。");
  EXPECT_EQ(Contents(root.Join("dest/a")), "a");
  EXPECT_EQ(Contents(root.Join("dest/b")), "dest/b");
  EXPECT_EQ(Contents(root.Join("dest/z")), "z");
  // a and z were not picked up again inside dest and moved a second time.
  EXPECT_FALSE(Exists(root.Join("dest/a (2)")));
  EXPECT_FALSE(Exists(root.Join("dest/z (2)")));
}

TEST_F(MoveFilesTest, TheEmptiedFoldersGoWithTheSettingOn) {
  SearchAndSelect({"deep/er/a", "keep/b", "keep/c"}, {"deep/er/a", "keep/b"});
  Form2->CheckBox1->SetChecked(true);
  dialogs.AnswerFolder(AsChosen(to.path()));
  dialogs.AnswerQuestions({vcl::kIdYes});
  Form1->MoveSelectedFiles();
  // deep and deep/er are both removed, the 2 folders in the summary; keep stays because c is in
  // it.
  EXPECT_FALSE(Exists(root.Join("deep")));
  EXPECT_TRUE(Exists(root.Join("keep/c")));
  EXPECT_TRUE(Exists(root.path()));
  EXPECT_TRUE(dialogs.Texts().back().starts_with(
      "2 個のファイルを移動しました。\n空になったフォルダを 2 個削除しました。"))
      << dialogs.Texts().back();
}

TEST_F(MoveFilesTest, TheContentBoxShowsProgressAndTheCancelButtonStopsBetweenFiles) {
  SearchAndSelect({"a", "b", "c", "d"}, {"a", "b", "c", "d"});
  dialogs.AnswerFolder(AsChosen(to.path()));
  dialogs.AnswerQuestions({vcl::kIdYes});
  std::string progress;
  bool busy = false;
  // Runs at the loop's first yield, after the first file.
  test::RunSoon([&] {
    progress = Form1->Edit2->Text();
    // Busy means the search button is disabled and the cancel button enabled.
    busy = !Form1->Button2->Enabled() && Form1->Button10->Enabled();
    Form1->Button10->Click();
  });
  Form1->MoveSelectedFiles();
  // The first yield comes after one file or a few (the toolkit decides how
  // often the loop yields): the cancel stops the move before the next file.
  EXPECT_TRUE(progress.starts_with("移動中 ") && progress.ends_with(" / 4")) << progress;
  EXPECT_TRUE(busy);
  int moved = 0;
  // A file missing from the searched folder counts as moved.
  for (const char* name : {"a", "b", "c", "d"}) moved += Exists(root.Join(name)) ? 0 : 1;
  // At least one file went before the first yield, and the cancel stopped the move before all
  // four.
  EXPECT_GE(moved, 1);
  EXPECT_LT(moved, 4);
  EXPECT_TRUE(dialogs.Texts().back().starts_with(
      std::to_string(moved).append(" 個のファイルを移動しました。")))
      << dialogs.Texts().back();
  // The closing search lists only the files that did not move.
  EXPECT_EQ(Form1->ListBox1->Count(), 4 - moved);
}

}  // namespace
}  // namespace zorvel::ui
