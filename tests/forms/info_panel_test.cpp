// The information panel of the main window: the summary line when the
// selection is not one entry, one file's size, times and first bytes, a file
// gone since the search, and the drawing of the bytes kept or wiped. Driven
// through the control layer alone; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/platform.h"
#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::WriteFile;

class InfoPanelTest : public test::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    Form1->Show();
  }
  void SearchFiles() { Search(dir.path(), false); }
  // Row `row` alone selected, the panel then updated.
  static void SelectOnly(int row) {
    Form1->ListBox1->ClearSelection();
    Form1->ListBox1->SetRunsSelected({{row, row}}, true);
    Form1->UpdateFileInfo();
  }
  static Texts Labels() {
    return {Form1->Label_FileSize->Caption(), Form1->Label_CreateDate->Caption(),
            Form1->Label_UpdateDate->Caption()};
  }
  static Texts NoValues() { return Texts(3, "－"); }
  test::TempDir dir;
};

TEST_F(InfoPanelTest, SummaryWhenTheSelectionIsNotExactlyOneEntry) {
  Form1->UpdateFileInfo();
  EXPECT_EQ(Form1->Edit2->Text(), "0 ファイル選択／全 0 ファイル中");
  EXPECT_EQ(Labels(), NoValues());
  for (const char* f : {"a", "b", "c"}) WriteFile(dir.Join(f), f);
  SearchFiles();
  Form1->UpdateFileInfo();
  EXPECT_EQ(Form1->Edit2->Text(), "0 ファイル選択／全 3 ファイル中");
  Form1->ListBox1->SetRunsSelected({{0, 1}}, true);
  Form1->UpdateFileInfo();
  EXPECT_EQ(Form1->Edit2->Text(), "2 ファイル選択／全 3 ファイル中");
  EXPECT_EQ(Labels(), NoValues());
}

TEST_F(InfoPanelTest, AUserClickShowsTheFilesSizeTimesAndFirstBytes) {
  WriteFile(dir.Join("a"), std::string(1500, 'a'));
  WriteFile(dir.Join("b"), "hello");
  constexpr std::int64_t kModified = 1700000000;
  test::SetModifiedTime(dir.Join("a"), kModified, 0);
  SearchFiles();
  // The user's click: row 0 selected, then the list's click event.
  Form1->ListBox1->SetRunsSelected({{0, 0}}, true);
  Form1->ListBox1->SetItemIndex(0);
  Form1->ListBox1->OnClick();
  EXPECT_EQ(Form1->Label_FileSize->Caption(), "1.5 KB");
  EXPECT_EQ(Form1->Label_UpdateDate->Caption(), vcl::FileTimeText(kModified));
  EXPECT_EQ(Form1->Edit2->DrawnBytes(), std::string(260, 'a'));
  EXPECT_EQ(Form1->Edit2->Text(), "全 2 ファイル");  // the text beneath is unchanged
}

TEST_F(InfoPanelTest, TheSelectedEntryIsShownWhereverTheFocusMarkStands) {
  WriteFile(dir.Join("a"), std::string(5000, 'a'));
  WriteFile(dir.Join("b"), std::string(2000, 'b'));
  SearchFiles();
  Form1->ListBox1->SetItemIndex(0);
  SelectOnly(1);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(Form1->Label_FileSize->Caption(), "2 KB");
}

TEST_F(InfoPanelTest, AnEmptyFileShowsNoSizeAndTwoHundredSixtyZeroBytes) {
  WriteFile(dir.Join("empty"));
  SearchFiles();
  SelectOnly(0);
  EXPECT_EQ(Form1->Label_FileSize->Caption(), "");
  EXPECT_EQ(Form1->Edit2->DrawnBytes(), std::string(260, '\0'));
}

TEST_F(InfoPanelTest, AFileGoneSinceTheSearchIsReportedThenTheLabelsClear) {
  WriteFile(dir.Join("a"), "x");
  WriteFile(dir.Join("b"), "y");
  SearchFiles();
  SelectOnly(0);
  ASSERT_NE(Form1->Label_UpdateDate->Caption(), "－");
  test::RemoveTree(dir.Join("b"));
  Texts labels_while_reported;
  dialogs.OnShow([&](const vcl::MessageRequest&) { labels_while_reported = Labels(); });
  SelectOnly(1);
  // The report names the file, as the search's and the deletion's do.
  EXPECT_EQ(dialogs.Texts(), Texts{SystemErrorReport(NativeErrorOf(ENOENT), dir.Join("b"))});
  EXPECT_NE(dialogs.Texts()[0].find(dir.Join("b")), std::string::npos);
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorve FD");
  ASSERT_EQ(labels_while_reported.size(), 3u);
  EXPECT_NE(labels_while_reported[2], "－");  // the previous values stand meanwhile
  EXPECT_EQ(Labels(), NoValues());
  EXPECT_TRUE(Form1->Edit2->Text().empty());
  EXPECT_TRUE(Form1->Edit2->DrawnBytes().empty());
}

TEST_F(InfoPanelTest, ThePreviewStaysUntilTheBoxTextChangesOrTheBoxResizes) {
  for (const char* f : {"a", "b", "c"}) WriteFile(dir.Join(f), f);
  SearchFiles();
  Form1->ListBox1->SetRunsSelected({{0, 1}}, true);
  Form1->UpdateFileInfo();
  const std::string summary = Form1->Edit2->Text();
  SelectOnly(2);
  ASSERT_FALSE(Form1->Edit2->DrawnBytes().empty());
  // Back to the same summary: the text does not change, the preview stays.
  Form1->ListBox1->SetRunsSelected({{0, 1}}, true);
  Form1->ListBox1->SetRunsSelected({{2, 2}}, false);
  Form1->UpdateFileInfo();
  EXPECT_EQ(Form1->Edit2->Text(), summary);
  EXPECT_FALSE(Form1->Edit2->DrawnBytes().empty());
  // A new summary text wipes it.
  Form1->ListBox1->SetRunsSelected({{2, 2}}, true);
  Form1->UpdateFileInfo();
  EXPECT_TRUE(Form1->Edit2->DrawnBytes().empty());
  // So does a resize of the box.
  SelectOnly(0);
  ASSERT_FALSE(Form1->Edit2->DrawnBytes().empty());
  Form1->SetClientSize(Form1->ClientWidth() + 50, Form1->ClientHeight());
  vcl::ProcessMessages();
  EXPECT_TRUE(Form1->Edit2->DrawnBytes().empty());
}

}  // namespace
}  // namespace zorvel::ui
