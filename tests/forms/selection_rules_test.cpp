// The selection rules of the main window (long names, the three extension
// lists, select all, Ctrl+A): which rows they select, their warnings, their
// busy state, and where they leave the list. Driven through the control
// layer alone; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::WriteFile;

class SelectionRulesTest : public test::WindowsTest {
 protected:
  void SearchFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) WriteFile(dir.Join(name));
    Search(dir.path(), true);
  }
  std::vector<std::string> SelectedNames() const {
    std::vector<std::string> names;
    for (const std::string& p : Selected()) names.push_back(Relative(dir, p));
    return names;
  }
  // A name that makes the full path exactly `bytes` long.
  std::string NameOfPathLength(std::size_t bytes, char fill) const {
    return std::string(bytes - dir.path().size() - 1, fill);
  }
  test::TempDir dir;
};

TEST_F(SelectionRulesTest, LongNamesByByteLength) {
  // Path lengths 255 and 256; a path through a folder of 60 kana, each of
  // three bytes in UTF-8 (Linux) and of two in the Japanese ANSI code page
  // (Windows), made 256 bytes long as the rule counts them. (A folder: a
  // name of them and the rest would pass Linux's 255 bytes for one name,
  // which Wine's files keep to as well.)
#ifdef _WIN32
  constexpr std::size_t kKanaBytes = 2;
#else
  constexpr std::size_t kKanaBytes = 3;
#endif
  std::string kana;
  for (int i = 0; i < 60; ++i) kana += "あ";
  const std::string multi =
      kana + "/" + std::string(256 - dir.path().size() - 2 - 60 * kKanaBytes, 'm');
  SearchFiles({NameOfPathLength(255, 'a'), NameOfPathLength(256, 'b'), multi, "short"});
  ASSERT_EQ(Form1->ListBox1->Count(), 4);
  Form2->Edit1->SetText("256");
  Form1->Button4->Click();
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{NameOfPathLength(256, 'b'), multi}));
  EXPECT_EQ(Form1->Button4->Caption(), "長いファイル名を選択");
  EXPECT_EQ(Form1->Edit2->Text(), "2 ファイル選択／全 4 ファイル中");

  Form2->Edit1->SetText("0");
  Form1->Button4->Click();
  EXPECT_EQ(Selected().size(), 4u);
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SelectionRulesTest, ABadThresholdClearsEveryFlagThenReportsIdle) {
  SearchFiles({"a", "b"});
  Form1->ListBox1->SetRunsSelected({{0, 1}}, true);
  Form1->UpdateFileInfo();
  const std::string panel = Form1->Edit2->Text();
  Form2->Edit1->SetText("");
  const std::size_t before = dialogs.shown().size();
  Form1->Button4->Click();
  ASSERT_EQ(dialogs.shown().size(), before + 1);
  EXPECT_EQ(dialogs.Texts().back(), "'' は整数ではありません.");
  EXPECT_TRUE(Selected().empty());
  EXPECT_TRUE(Form1->Button4->Enabled());
  EXPECT_FALSE(Form1->Button10->Enabled());
  EXPECT_EQ(Form1->Edit2->Text(), panel);  // no panel update
}

TEST_F(SelectionRulesTest, EmptyListWarningsDifferByRule) {
  Form2->Edit1->SetText("256");
  Form1->Button4->Click();
  EXPECT_EQ(Form1->Button4->Caption(), "長いファイル名のみ選択");  // never busy
  Form1->Button6->Click();
  EXPECT_EQ(Form1->Button6->Caption(), "画像ファイルを選択");  // busy, then idle
  const std::string warning = "フォルダを選択し、ファイルの検索を行ってください。";
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{warning, warning}));
  // Select all on an empty list: no message, the summary for no selection.
  Form1->Button9->Click();
  EXPECT_EQ(dialogs.Texts().size(), 2u);
  EXPECT_EQ(Form1->Edit2->Text(), "0 ファイル選択／全 0 ファイル中");
}

TEST_F(SelectionRulesTest, ExtensionRulesMatchTheirListsItems) {
  SearchFiles({"PHOTO.JPG", "photo.jpeg", "archive.tar.gz", "README", "dot.d/inner", "song.mp3",
               "clip.MKV", "ends."});
  SetItems(Form2->ListBox1, {".jpg", ".gz", ".jpg"});
  Form1->Button6->Click();
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"archive.tar.gz", "PHOTO.JPG"}));
  SetItems(Form2->ListBox1, {".tar"});
  Form1->Button6->Click();
  EXPECT_TRUE(SelectedNames().empty());
  SetItems(Form2->ListBox2, {".mp3", ""});  // the empty item: files without extension
  Form1->Button7->Click();
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"dot.d/inner", "README", "song.mp3"}));
  SetItems(Form2->ListBox3, {".mkv", "."});
  Form1->Button8->Click();
  EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"clip.MKV", "ends."}));
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(Form1->Button8->Caption(), "動画ファイルを選択");
}

TEST_F(SelectionRulesTest, AnEmptyExtensionListWarnsInsideTheBusyStateThenCloses) {
  SearchFiles({"a.jpg"});
  Form1->ListBox1->SetRunsSelected({{0, 0}}, true);
  SetItems(Form2->ListBox1, {});
  bool busy_at_warning = false;
  dialogs.OnShow([&](const vcl::MessageRequest&) { busy_at_warning = !Form1->Button6->Enabled(); });
  Form1->Button6->Click();
  EXPECT_EQ(dialogs.Texts(),
            std::vector<std::string>{
                "拡張子が登録されていません。設定画面で該当する拡張子を登録してください。"});
  EXPECT_TRUE(busy_at_warning);
  EXPECT_TRUE(Form1->Button6->Enabled());
  EXPECT_EQ(Selected().size(), 1u);  // no flag changed
  // The closing steps ran: the panel shows the file.
  EXPECT_FALSE(Form1->Edit2->DrawnBytes().empty());
}

TEST_F(SelectionRulesTest, CtrlAOnlyWhenIdleAndWithoutRefreshOrScroll) {
  SearchFiles({"a", "b", "c"});
  const std::string panel = Form1->Edit2->Text();
  PressInList(vcl::vkA, vcl::ssCtrl | vcl::ssShift);
  EXPECT_EQ(Selected().size(), 3u);
  EXPECT_EQ(Form1->Edit2->Text(), panel);
  Form1->ListBox1->ClearSelection();
  // During a search (busy) Ctrl+A does nothing.
  Form1->SetOperationState(Form1->Button2, false);
  PressInList(vcl::vkA, vcl::ssCtrl);
  EXPECT_TRUE(Selected().empty());
  Form1->SetOperationState(Form1->Button2, true);
  PressInList(vcl::vkA, vcl::ssCtrl);
  EXPECT_EQ(Selected().size(), 3u);
}

TEST_F(SelectionRulesTest, TheCurrentEntryIsScrolledToTheTop) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i)
    names.push_back((i < 10 ? "n00" : i < 100 ? "n0" : "n") + std::to_string(i));
  names.push_back("z" + std::string(250, 'z'));
  SearchFiles(names);
  Form1->Show();
  Form1->ListBox1->SetItemIndex(120);
  Form1->ListBox1->SetTopIndex(0);
  vcl::ProcessMessages();
  Form2->Edit1->SetText("256");
  Form1->Button4->Click();
  vcl::ProcessMessages();
  EXPECT_EQ(Form1->ListBox1->TopIndex(), 120);  // the current entry, not the selected one
  EXPECT_EQ(Selected().size(), 1u);
}

}  // namespace
}  // namespace zorvel::ui
