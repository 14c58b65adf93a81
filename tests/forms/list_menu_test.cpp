// The file list's context menu: the paths to the clipboard, the list saved as
// CSV, a file's folder in the file manager, and what can be chosen when.
// Driven through the control layer, the file manager replaced by a recording
// stand-in; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/list_csv.h"
#include "core/path_length.h"
#include "core/platform.h"
#include "tests/support/windows_fixture.h"
#include "ui/vcl/shell.h"

namespace zorvel::ui {
namespace {

using test::Contents;
using test::Exists;
using test::ListNames;
using test::WriteFile;

// Records the files it was asked to show instead of starting a program.
class RecordingFileManager : public vcl::FileManager {
 public:
  RecordingFileManager() { vcl::SetFileManager(this); }
  ~RecordingFileManager() override { vcl::SetFileManager(nullptr); }

  vcl::ShellResult ShowInFolder(std::string_view path) override {
    shown.emplace_back(path);
    return answer;
  }

  std::vector<std::string> shown;
  vcl::ShellResult answer;
};

class ListMenuTest : public test::WindowsTest {
 protected:
  // The menu's item with `caption`.
  static vcl::TMenuItem* ItemOf(std::string_view caption) {
    for (int i = 0; i < Form1->PopupMenu1->Count(); ++i) {
      if (Form1->PopupMenu1->Item(i)->Caption() == caption) return Form1->PopupMenu1->Item(i);
    }
    ADD_FAILURE() << "no item " << caption;
    static vcl::TMenuItem none("");
    return &none;
  }
  // The menu as the user opens it, then the item with `caption` chosen.
  static void Choose(std::string_view caption) {
    Form1->PopupMenu1->OnPopup();
    ItemOf(caption)->Click();
  }
  // The items that can be chosen now, as the menu shows them when opened.
  static Texts EnabledItems() {
    Form1->PopupMenu1->OnPopup();
    Texts enabled;
    for (int i = 0; i < Form1->PopupMenu1->Count(); ++i) {
      if (Form1->PopupMenu1->Item(i)->Enabled())
        enabled.push_back(Form1->PopupMenu1->Item(i)->Caption());
    }
    return enabled;
  }
  // `lines` as the clipboard holds them.
  static std::string ClipboardLines(const Paths& lines) {
    std::string text;
    for (const std::string& line : lines) {
      if (!text.empty()) text += vcl::kClipboardLineEnd;
      text += vcl::FileNameText(line);
    }
    return text;
  }
  // The CSV line of the listed file `path` holding `size` bytes, changed at
  // `seconds`.
  static std::string CsvLine(const std::string& path, std::size_t size, std::int64_t seconds) {
    // The path cell holds the name's own bytes, as the command line writes it.
    return CsvCell(path) + "," + std::to_string(Utf16Length(path)) + "," +
           std::to_string(AnsiLength(path)) + "," + std::to_string(size) + "," +
           CsvTimeText(seconds) + "\r\n";
  }
  // Writes `name` below root with `content`, changed at kTime.
  void Make(const std::string& name, const std::string& content) {
    WriteFile(root.Join(name), content);
    test::SetModifiedTime(root.Join(name), kTime, 0);
  }
  // The names in `folder` that are not `kept`: what a save left behind.
  static Texts LeftBehind(const std::string& folder, const Texts& kept) {
    Texts left;
    for (const std::string& name : ListNames(folder)) {
      if (std::find(kept.begin(), kept.end(), name) == kept.end()) left.push_back(name);
    }
    return left;
  }

  // Lists `count` entries below `dir` of files that are not there (the list
  // takes them as a search would): a save of them runs long enough for an
  // action of the message loop to land inside it, on every toolkit.
  static void ListEntriesOfNoFile(const test::TempDir& dir, int count) {
    for (int i = 0; i < count; ++i)
      Form1->Entries().AddEntry(dir.Join(std::string("none/f").append(std::to_string(i))));
    Form1->Entries().Flush();
  }

  static constexpr std::int64_t kTime = 1700000000;
  static constexpr char kHeader[] = "\xEF\xBB\xBFパス,文字数,バイト数,サイズ,更新日時\r\n";
  test::TempDir root;
  test::TempDir out;
  RecordingFileManager file_manager;
};

TEST_F(ListMenuTest, HasItsItemsInOrder) {
  Texts captions;
  for (int i = 0; i < Form1->PopupMenu1->Count(); ++i)
    captions.push_back(Form1->PopupMenu1->Item(i)->Caption());
  EXPECT_EQ(captions,
            (Texts{"パスをコピー(&C)", "一覧を保存(&S)...", "選択したファイルの一覧を保存(&L)...",
                   "フォルダを開く(&O)", "選択したファイルを移動(&M)..."}));
  EXPECT_EQ(Form1->ListBox1->PopupMenu(), Form1->PopupMenu1);
}

TEST_F(ListMenuTest, CopyPutsTheSelectedPathsOneALineInTheSystemsLineEnds) {
  for (const char* name : {"a.txt", "日本語/写真.jpg", "b,c.txt", "z.txt"}) Make(name, "x");
  Search(root.path());
  const Paths picked{root.Join("a.txt"), root.Join("日本語/写真.jpg")};
  SelectOnly(picked);
  vcl::SetClipboardText("before");
  Choose("パスをコピー(&C)");
  EXPECT_EQ(vcl::GetClipboardText(), ClipboardLines(picked));

  // Ctrl+C in the list does the same.
  SelectOnly({root.Join("b,c.txt"), root.Join("z.txt")});
  PressInList(vcl::vkC, vcl::ssCtrl);
  EXPECT_EQ(vcl::GetClipboardText(), ClipboardLines({root.Join("b,c.txt"), root.Join("z.txt")}));
  // One selected entry: its path alone, no line end after it.
  SelectOnly({root.Join("z.txt")});
  PressInList(vcl::vkC, vcl::ssCtrl);
  EXPECT_EQ(vcl::GetClipboardText(), vcl::FileNameText(root.Join("z.txt")));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(ListMenuTest, CopyWithNothingSelectedTakesTheCurrentEntryAndAnEmptyListCopiesNothing) {
  for (const char* name : {"a", "b", "c"}) Make(name, "");
  Search(root.path());
  Form1->ListBox1->ClearSelection();
  Form1->ListBox1->SetItemIndex(RowOf(root.Join("b")));
  Choose("パスをコピー(&C)");
  EXPECT_EQ(vcl::GetClipboardText(), vcl::FileNameText(root.Join("b")));

  test::TempDir empty;
  Search(empty.path());
  ASSERT_EQ(Form1->ListBox1->Count(), 0);
  vcl::SetClipboardText("kept");
  PressInList(vcl::vkC, vcl::ssCtrl);
  Form1->CopyPathsClick();
  EXPECT_EQ(vcl::GetClipboardText(), "kept");
}

TEST_F(ListMenuTest, SavesEveryEntryAsCsvWithQuotingJapaneseNamesAndALongPath) {
  // A path of over 300 characters, three folders of 100 below the root.
  const std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" +
                           std::string(100, 'f') + "/長い.txt";
  Texts names{"a.txt", "カンマ,あり.txt", "日本語/写真.jpg", deep};
  std::vector<std::size_t> sizes{0, 5, 1234, 3};
#ifndef _WIN32
  // Windows names hold no quote.
  names.push_back("引用\"符.txt");
  sizes.push_back(7);
#endif
  for (std::size_t i = 0; i < names.size(); ++i) Make(names[i], std::string(sizes[i], 'x'));
  Search(root.path());
  ASSERT_EQ(Form1->ListBox1->Count(), static_cast<int>(names.size()));
  ASSERT_GT(Utf16Length(vcl::FileNameText(root.Join(deep))), 300u);

  const std::string target = out.Join("一覧.csv");
  dialogs.AnswerFilesToSave({vcl::FileNameText(target)});
  Choose("一覧を保存(&S)...");

  ASSERT_EQ(dialogs.files_to_save_asked().size(), 1u);
  EXPECT_EQ(dialogs.files_to_save_asked()[0],
            (std::pair<std::string, std::string>{"一覧を保存", "zorvel-一覧.csv"}));
  std::string expected = kHeader;
  for (const std::string& row : Listed()) {
    const auto at = std::find_if(names.begin(), names.end(),
                                 [&](const std::string& n) { return root.Join(n) == row; });
    ASSERT_NE(at, names.end()) << row;
    expected += CsvLine(row, sizes[static_cast<std::size_t>(at - names.begin())], kTime);
  }
  const std::string written = Contents(target);
  EXPECT_EQ(written, expected);
  // The path holding a comma is one quoted cell; a quote in it is doubled.
  EXPECT_NE(written.find(std::string("\n\"")
                             .append(vcl::FileNameText(root.Join("カンマ,あり.txt")))
                             .append("\",")),
            std::string::npos);
#ifndef _WIN32
  EXPECT_NE(written.find("\n\"" + vcl::FileNameText(root.path()) + "/引用\"\"符.txt\","),
            std::string::npos);
#endif
  EXPECT_EQ(LeftBehind(out.path(), {"一覧.csv"}), Texts{});
  EXPECT_EQ(Form1->Edit2->Text(), std::to_string(names.size()) + " 件を「" +
                                      vcl::FileNameText(target) + "」に保存しました。");
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(Form1->Button2->Enabled());
}

#ifndef _WIN32
TEST_F(ListMenuTest, NamesThatAreNotValidTextAreSavedAsTheirOwnBytesNeverAsOneRow) {
  // Shown alike, a replacement character for the byte that is not text.
  Make("\xFF.txt", "1");
  Make("\xFE.txt", "22");
  Search(root.path());
  ASSERT_EQ(Form1->ListBox1->Count(), 2);
  const std::string target = out.Join("list.csv");
  dialogs.AnswerFilesToSave({vcl::FileNameText(target)});
  Choose("一覧を保存(&S)...");
  std::string expected = kHeader;
  for (const std::string& row : Listed())
    expected += CsvLine(row, row == root.Join("\xFF.txt") ? 1 : 2, kTime);
  EXPECT_EQ(Contents(target), expected);
  EXPECT_NE(expected.find(root.Join("\xFE.txt") + ","), std::string::npos);
}
#endif

TEST_F(ListMenuTest, SavesOnlyTheSelectedEntriesWhenAskedToAndReplacesTheChosenFile) {
  for (const char* name : {"a", "b", "c", "d"}) Make(name, "12");
  Search(root.path());
  SelectOnly({root.Join("b"), root.Join("d")});
  const std::string target = out.Join("list.csv");
  WriteFile(target, "an older, longer file that the save replaces whole");
  dialogs.AnswerFilesToSave({vcl::FileNameText(target)});
  Choose("選択したファイルの一覧を保存(&L)...");
  EXPECT_EQ(dialogs.files_to_save_asked().at(0).first, "選択したファイルの一覧を保存");
  EXPECT_EQ(Contents(target), std::string(kHeader) + CsvLine(root.Join("b"), 2, kTime) +
                                  CsvLine(root.Join("d"), 2, kTime));
  EXPECT_EQ(Form1->Edit2->Text(), "2 件を「" + vcl::FileNameText(target) + "」に保存しました。");
  EXPECT_EQ(LeftBehind(out.path(), {"list.csv"}), Texts{});
}

TEST_F(ListMenuTest, AnEntryGoneSinceTheSearchKeepsItsLineWithEmptyFacts) {
  Make("here", "1");
  Make("gone", "1");
  Search(root.path());
  test::RemoveTree(root.Join("gone"));
  const std::string target = out.Join("list.csv");
  dialogs.AnswerFilesToSave({vcl::FileNameText(target)});
  Choose("一覧を保存(&S)...");
  const std::string gone = root.Join("gone");
  std::string expected = kHeader;
  expected += CsvCell(vcl::FileNameText(gone)) + "," + std::to_string(Utf16Length(gone)) + "," +
              std::to_string(AnsiLength(gone)) + ",,\r\n";
  expected += CsvLine(root.Join("here"), 1, kTime);
  EXPECT_EQ(Contents(target), expected);
}

TEST_F(ListMenuTest, ACancelledDialogWritesNothingAndLeavesTheWindowIdle) {
  Make("a", "");
  Search(root.path());
  const std::string before = Form1->Edit2->Text();
  dialogs.AnswerFilesToSave({std::nullopt});
  Choose("一覧を保存(&S)...");
  EXPECT_EQ(ListNames(out.path()), Texts{});
  EXPECT_EQ(Form1->Edit2->Text(), before);
  EXPECT_TRUE(Form1->Button2->Enabled());
}

TEST_F(ListMenuTest, AFailedSaveLeavesNoFileSaysWhyAndNamesThePath) {
  Make("a", "");
  Search(root.path());
  struct Case {
    const char* what;
    std::string target;
  };
  // A folder that does not exist; a chosen name held by a folder, which the
  // written file cannot replace: the new file was whole, and goes again.
  test::MakeDirs(out.Join("taken.csv"));
  const Case cases[] = {
      {"no folder", out.Join("missing/list.csv")},
      {"a folder under the name", out.Join("taken.csv")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs.Clear();
    dialogs.AnswerFilesToSave({vcl::FileNameText(c.target)});
    Choose("一覧を保存(&S)...");
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const std::string& text = dialogs.shown()[0].text;
    const std::string path_line = std::string("\n").append(vcl::FileNameText(c.target));
    // The system's text, then the path on its own line.
    ASSERT_GT(text.size(), path_line.size());
    EXPECT_EQ(text.substr(text.size() - path_line.size()), path_line);
    EXPECT_EQ(Form1->Edit2->Text(), "一覧を保存できませんでした。");
    EXPECT_EQ(LeftBehind(out.path(), {"taken.csv"}), Texts{});
    EXPECT_TRUE(Form1->Button2->Enabled());
  }
  EXPECT_EQ(ListNames(out.Join("taken.csv")), Texts{});
}

TEST_F(ListMenuTest, CancelDuringTheSaveLeavesTheChosenFileAsItWasAndNoOtherFile) {
  ListEntriesOfNoFile(root, 20000);
  const std::string target = out.Join("list.csv");
  WriteFile(target, "old");
  bool busy_seen = false;
  test::RunSoon([&] {
    busy_seen = !Form1->Button2->Enabled() && Form1->Button10->Enabled() &&
                Form1->Edit2->Text().starts_with("保存中 ");
    Form1->Button10->Click();
  });
  dialogs.AnswerFilesToSave({vcl::FileNameText(target)});
  Choose("一覧を保存(&S)...");
  EXPECT_TRUE(busy_seen);
  EXPECT_EQ(Contents(target), "old");
  EXPECT_EQ(LeftBehind(out.path(), {"list.csv"}), Texts{});
  EXPECT_EQ(Form1->Edit2->Text(), "一覧の保存をキャンセルしました。");
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(Form1->Button2->Enabled());
  EXPECT_FALSE(Form1->Button10->Enabled());
}

TEST_F(ListMenuTest, EveryItemIsDisabledWhileAnOperationRunsAndTheEntryItemsNeedAnEntry) {
  const Texts all{"パスをコピー(&C)", "一覧を保存(&S)...", "選択したファイルの一覧を保存(&L)...",
                  "フォルダを開く(&O)", "選択したファイルを移動(&M)..."};
  EXPECT_EQ(EnabledItems(), (Texts{"一覧を保存(&S)...", "選択したファイルの一覧を保存(&L)..."}));
  for (const char* name : {"a", "b"}) Make(name, "");
  Texts during_search{"not seen"};
  test::WhenRowsShown(Form1->ListBox1, [&] {
    if (!Form1->Button2->Enabled()) during_search = EnabledItems();
  });
  Search(root.path());
  EXPECT_EQ(during_search, Texts{});
  EXPECT_EQ(EnabledItems(), all);
  ListEntriesOfNoFile(root, 20000);

  // While the save itself runs, nothing else can be chosen, the save included.
  Texts during_save{"not seen"};
  test::RunSoon([&] { during_save = EnabledItems(); });
  dialogs.AnswerFilesToSave({vcl::FileNameText(out.Join("l.csv"))});
  Choose("一覧を保存(&S)...");
  EXPECT_EQ(during_save, Texts{});
  EXPECT_EQ(EnabledItems(), all);
  // Ctrl+C waits for the idle state too.
  test::RunSoon([&] {
    vcl::SetClipboardText("during");
    PressInList(vcl::vkC, vcl::ssCtrl);
  });
  dialogs.AnswerFilesToSave({vcl::FileNameText(out.Join("m.csv"))});
  Choose("一覧を保存(&S)...");
  EXPECT_EQ(vcl::GetClipboardText(), "during");
}

TEST_F(ListMenuTest, OpenFolderHandsTheCurrentEntryToTheFileManager) {
  for (const char* name : {"a", "日本語/b"}) Make(name, "");
  Search(root.path());
  SelectOnly({root.Join("a")});
  Form1->ListBox1->SetItemIndex(RowOf(root.Join("日本語/b")));
  Choose("フォルダを開く(&O)");
  EXPECT_EQ(file_manager.shown, (Texts{root.Join("日本語/b")}));
  EXPECT_TRUE(dialogs.shown().empty());

  // No current entry: the first selected one.
  Form1->ListBox1->SetItemIndex(-1);
  Choose("フォルダを開く(&O)");
  EXPECT_EQ(file_manager.shown.back(), root.Join("a"));
}

TEST_F(ListMenuTest, AFileManagerThatCannotBeAskedIsReportedWithThePath) {
  Make("a", "");
  Search(root.path());
  Form1->ListBox1->SetItemIndex(0);
  file_manager.answer = {false, "理由"};
  Choose("フォルダを開く(&O)");
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(dialogs.shown()[0].text, "次のファイルのフォルダを開けませんでした。\n\n" +
                                         vcl::FileNameText(root.Join("a")) + "\n\n理由");
  EXPECT_EQ(dialogs.shown()[0].icon, vcl::BoxIcon::kWarning);
}

}  // namespace
}  // namespace zorvel::ui
