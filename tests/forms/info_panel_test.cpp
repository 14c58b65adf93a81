// The information panel of the main window: the summary line when the
// selection is not one entry, one file's size, times and first bytes, a file
// gone since the search, and the drawing of the bytes kept or wiped. Driven
// through the control layer alone; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/file_info.h"
#include "core/platform.h"
#include "tests/support/windows_fixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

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

#ifdef _WIN32
std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            static_cast<int>(wide.size()))));
  return wide;
}

// A cloud file not on this disk (a placeholder, recalled on access, or an
// offline file) is never read, which would download it: the panel shows its
// size and times and says why its content is not shown.
TEST_F(InfoPanelTest, ACloudFilesContentIsNeitherReadNorShown) {
  // Every attribute that marks such a file; not what a plain file has.
  for (const DWORD attribute : {0x00040000ul, 0x00400000ul, 0x00001000ul})
    EXPECT_TRUE(IsCloudPlaceholder(attribute | FILE_ATTRIBUTE_ARCHIVE)) << attribute;
  EXPECT_FALSE(IsCloudPlaceholder(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY |
                                  FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_REPARSE_POINT));

  WriteFile(dir.Join("cloud.txt"), std::string(1500, 'c'));
  constexpr std::int64_t kModified = 1700000000;
  test::SetModifiedTime(dir.Join("cloud.txt"), kModified, 0);
  // The offline attribute is the one a program may set (the recall ones are
  // the cloud's own).
  const std::wstring wide = Wide(dir.Join("cloud.txt"));
  ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_OFFLINE));
  if ((::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_OFFLINE) == 0)
    GTEST_SKIP() << "this file system keeps no offline attribute";
  SearchFiles();
  SelectOnly(0);
  EXPECT_EQ(Form1->Label_FileSize->Caption(), "1.5 KB");
  EXPECT_EQ(Form1->Label_UpdateDate->Caption(), vcl::FileTimeText(kModified));
  EXPECT_EQ(Form1->Edit2->Text(), "（クラウド上のファイルのため内容を表示しません）");
  EXPECT_EQ(Form1->Edit2->DrawnBytes(), "");
  std::array<char, kSampleSize> sample;
  EXPECT_EQ(ReadFileSample(dir.Join("cloud.txt"), &sample).error, EINVAL);
  EXPECT_TRUE(dialogs.shown().empty());
  ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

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
