// The main and version windows, and the start-up and close around them,
// driven through the control layer alone: the same cases run on every
// toolkit (on Windows under Wine, with the Japanese code page).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/extension_list.h"
#include "core/file_info.h"
#include "core/version.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/windows_fixture.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"
#include "ui/forms/app.h"
#include "ui/forms/messages.h"

namespace zorvel::ui {
namespace {

constexpr char kQuestion[] = "次のファイルを削除します。よろしいですか？\n\n";

// The windows are made by each test itself (Start()), after it has written
// the settings file it needs.
class MainWindowFormsTest : public test::WindowsTest {
 protected:
  void SetUp() override {}

  static std::string DeletionQuestion(const std::string& path) {
    return kQuestion + vcl::FileNameText(path);
  }
};

// A small tree: Japanese names, one of each rule's kinds, and one path of
// more than 300 characters.
class SmallTreeTest : public MainWindowFormsTest {
 protected:
  void SetUp() override {
    for (const char* name : {"写真.JPG", "曲.mp3", "動画.mp4", "メモ.txt", "sub/表.png"})
      test::WriteFile(dir.Join(name), "x");
    long_path = dir.Join(std::string(150, 'f') + "/" + std::string(150, 'g') + ".txt");
    test::WriteFile(long_path, "long");
    Start();
  }
  std::string long_path;
  test::TempDir dir;
};

TEST_F(MainWindowFormsTest, TheWindowsOpenWithTheirDesignedSizesAndTheDefaultsWithoutAFile) {
  Start();
  EXPECT_EQ(Form1->Caption(), "Zorvel");
  EXPECT_EQ(Form1->BorderStyle(), vcl::TBorderStyle::bsSizeable);
  EXPECT_EQ(Form1->ClientWidth(), TForm1::kDesignWidth);
  EXPECT_EQ(Form1->ClientHeight(), TForm1::kDesignHeight);
  EXPECT_EQ(Form2->ClientWidth(), 600);
  EXPECT_EQ(Form2->ClientHeight(), 295);
  EXPECT_EQ(Form3->Caption(), "Zorvel - バージョン情報");
  EXPECT_GE(Form3->ClientWidth(), 184);
  EXPECT_EQ(Form3->ClientHeight(), 95);
  EXPECT_EQ(Form3->Label2->Caption(), std::string("Version ").append(kVersion));
  EXPECT_EQ(Form1->ListBox1->Bounds(), (vcl::TBounds{8, 64, 561, 153}));
  EXPECT_EQ(Form1->Edit2->Bounds(), (vcl::TBounds{80, 30, 473, 19}));
  EXPECT_EQ(Form1->Button5->Bounds(), (vcl::TBounds{392, 48, 153, 25}));
  EXPECT_TRUE(Form1->Button5->Bold());
  EXPECT_FALSE(Form1->Button10->Enabled());

  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(Form1->Edit1->Text(), "");
  EXPECT_FALSE(Form1->CheckBox1->Checked());
  EXPECT_EQ(Form2->Edit1->Text(), "256");
  EXPECT_EQ(ExtensionItems(Form2->ListBox2), SplitExtensionList(kDefaultMusicExtensions));
  EXPECT_FALSE(Form2->CheckBox1->Checked());
}

TEST_F(MainWindowFormsTest, TheSettingsAreSavedAtTheCloseAndLoadedAtTheNextStart) {
  test::TempDir folder;
  Start();
  Form1->Edit1->SetText(vcl::FileNameText(folder.Join("表示")));
  Form1->CheckBox1->SetChecked(true);
  Form2->Edit1->SetText("300");
  Form1->Close();
  ASSERT_TRUE(test::Exists(SettingsFile()));
  EXPECT_NE(test::Contents(SettingsFile()).find("FileNameNum=300"), std::string::npos);
  Stop();

  Start();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(Form1->Edit1->Text(), vcl::FileNameText(folder.Join("表示")));
  EXPECT_TRUE(Form1->CheckBox1->Checked());
  EXPECT_EQ(Form2->Edit1->Text(), "300");
}

// Values far beyond a few kilobytes (a folder deep below, an extension list
// of many items) come into the windows whole and are saved back whole.
TEST_F(MainWindowFormsTest, LongSettingsAreLoadedWholeAndSavedBackWhole) {
  std::string folder;
  while (folder.size() < 40000) folder += "/" + std::string(200, 'd');
  folder += "/";
  std::vector<std::string> items;
  for (int i = 0; i < 100000; ++i) items.push_back(".e" + std::to_string(i));
  const std::string list = JoinExtensionList(items);
  test::WriteFile(SettingsFile(),
                  "[Zorve]\nSoftTitle=Zorvel\nVersion=0.1.2\n[Folder]\nSelectFolder=" + folder +
                      "\n[FileOperation]\nGraphicExtentionList=" + list + "\n");
  Start();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(vcl::FileNameOfText(Form1->Edit1->Text()), folder);
  EXPECT_EQ(ExtensionItems(Form2->ListBox1), items);
  Form1->Close();
  const std::string saved = test::Contents(SettingsFile());
  EXPECT_NE(saved.find("\nSelectFolder=" + folder + "\n"), std::string::npos);
  EXPECT_NE(saved.find("\nGraphicExtentionList=" + list + "\n"), std::string::npos);
}

// A file of another program is asked about: No discards it and starts with
// the defaults, Yes keeps its values.
TEST_F(MainWindowFormsTest, AForeignSettingsFileIsAskedAbout) {
  const std::string foreign =
      "[Zorve]\nSoftTitle=Other\n[Folder]\nSelectFolder=somewhere\n[FileOperation]\n"
      "FileNameNum=120\n";
  for (const int answer : {kIdNo, kIdYes}) {
    SCOPED_TRACE(answer);
    test::WriteFile(SettingsFile(), foreign);
    dialogs.AnswerQuestions({answer});
    Start();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const vcl::MessageRequest& box = dialogs.shown().back();
    EXPECT_EQ(box.caption, "Zorvel");
    EXPECT_TRUE(box.yes_no);
    EXPECT_EQ(box.icon, vcl::BoxIcon::kQuestion);
    EXPECT_EQ(box.text.substr(0, box.text.find('\n')),
              "これはZorveのiniファイルではありません。このiniファイルを使用しますか？");
    EXPECT_EQ(test::Exists(SettingsFile()), answer == kIdYes);
    EXPECT_EQ(Form1->Edit1->Text(), answer == kIdYes ? "somewhere" : "");
    EXPECT_EQ(Form2->Edit1->Text(), answer == kIdYes ? "120" : "256");
    Stop();
    dialogs.Clear();
  }
}

TEST_F(SmallTreeTest, TheSearchListsSortedFullPathsAndWritesTheCountLine) {
  Search(dir.path(), false);
  const Paths top = Listed();
  EXPECT_EQ(top.size(), 4u);
  EXPECT_TRUE(std::is_sorted(top.begin(), top.end()));
  EXPECT_GE(RowOf(dir.Join("写真.JPG")), 0);
  EXPECT_EQ(Form1->Edit2->Text(), "全 4 ファイル");

  Search(dir.path(), true);
  const Paths all = Listed();
  EXPECT_EQ(all.size(), 6u);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_GE(RowOf(dir.Join("sub/表.png")), 0);
  EXPECT_GE(RowOf(long_path), 0);
  EXPECT_GT(long_path.size(), 300u);
  EXPECT_EQ(Form1->Edit2->Text(), "全 6 ファイル");
  EXPECT_EQ(Form1->Button2->Caption(), "ファイル検索");
  EXPECT_TRUE(Form1->Button2->Enabled());
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SmallTreeTest, EachRuleSelectsItsEntriesAndTheSummaryFollows) {
  Search(dir.path(), true);
  const struct {
    vcl::TButton* button;
    Paths selected;
    const char* idle;
  } rules[] = {
      {Form1->Button6, {dir.Join("sub/表.png"), dir.Join("写真.JPG")}, "画像ファイルを選択"},
      {Form1->Button7, {dir.Join("曲.mp3")}, "音楽ファイルを選択"},
      {Form1->Button8, {dir.Join("動画.mp4")}, "動画ファイルを選択"},
      {Form1->Button4, {long_path}, "長いファイル名を選択"},
  };
  for (const auto& rule : rules) {
    SCOPED_TRACE(rule.idle);
    rule.button->Click();
    Paths expected = rule.selected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Selected(), expected);
    EXPECT_EQ(rule.button->Caption(), rule.idle);
    if (expected.size() != 1) {
      EXPECT_EQ(Form1->Edit2->Text(),
                std::to_string(expected.size()) + " ファイル選択／全 6 ファイル中");
      EXPECT_EQ(Form1->Label_FileSize->Caption(), "－");
    }
  }
  Form1->Button9->Click();
  EXPECT_EQ(Form1->ListBox1->SelCount(), 6);
  EXPECT_EQ(Form1->Edit2->Text(), "6 ファイル選択／全 6 ファイル中");
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SmallTreeTest, ThePanelShowsTheSizeTheTimesAndTheFirstBytesOfOneFile) {
  const std::string file = dir.Join("メモ.txt");
  test::WriteFile(file, std::string(300, 'm'));
  constexpr std::int64_t kModified = 1700000000;
  test::SetModifiedTime(file, kModified, 0);
  Search(dir.path(), false);
  SelectOnly({file});
  EXPECT_EQ(Form1->Label_FileSize->Caption(), FormatFileSize(300, DecimalSymbol()));
  EXPECT_EQ(Form1->Label_UpdateDate->Caption(), vcl::FileTimeText(kModified));
  EXPECT_FALSE(Form1->Label_CreateDate->Caption().empty());
  EXPECT_EQ(Form1->Edit2->DrawnBytes(), std::string(260, 'm'));

  SelectOnly({file, dir.Join("曲.mp3")});
  EXPECT_EQ(Form1->Label_UpdateDate->Caption(), "－");
  EXPECT_EQ(Form1->Edit2->DrawnBytes(), "");
  EXPECT_EQ(Form1->Edit2->Text(), "2 ファイル選択／全 4 ファイル中");
  EXPECT_TRUE(dialogs.shown().empty());
}

// A value wider than its designed room pushes the captions after it to the
// right; a narrow one again lets them back to their designed places.
TEST_F(MainWindowFormsTest, ThePanelsCaptionsMakeRoomForWideValuesAndComeBack) {
  Start();
  Form1->Show();
  const std::string wide = vcl::FileTimeText(1700000000) + " " + std::string(20, '8');
  Form1->Label_CreateDate->SetCaption(wide);
  const vcl::TBounds value = Form1->Label_CreateDate->Bounds();
  EXPECT_GT(Form1->Label5->Bounds().left, value.left + value.width);
  EXPECT_GT(Form1->Label_UpdateDate->Bounds().left, Form1->Label5->Bounds().left);
  Form1->Label_CreateDate->SetCaption("－");
  EXPECT_EQ(Form1->Label5->Bounds().left, 368);
  EXPECT_EQ(Form1->Label_UpdateDate->Bounds().left, 424);
}

// Each caption keeps the control after it clear of its text, however wide
// the font draws it; a box anchored to both sides keeps its right edge where
// its anchor holds it, before and after the window grows.
TEST_F(MainWindowFormsTest, TheCaptionsKeepTheControlsAfterThemClear) {
  Start();
  Form1->Show();
  for (const int grown : {0, 100}) {
    SCOPED_TRACE(grown);
    Form1->SetClientSize(TForm1::kDesignWidth + grown, TForm1::kDesignHeight + grown / 2);
    const struct {
      const vcl::TControl* caption;
      const vcl::TControl* after;
      int right;  // the right edge `after` keeps; 0: it keeps its width
      int width;
    } rows[] = {
        {Form1->Label6, Form1->Edit1, 497 + grown, 0},
        {Form1->Label1, Form1->CheckBox1, 0, 169},
        {Form1->Label2, Form1->Edit2, 553 + grown, 0},
    };
    for (const auto& [caption, after, right, width] : rows) {
      SCOPED_TRACE(after->Name());
      const vcl::TBounds c = caption->Bounds();
      const vcl::TBounds a = after->Bounds();
      EXPECT_LT(c.left + c.width, a.left);
      if (right > 0) {
        EXPECT_EQ(a.left + a.width, right);
      }
      if (width > 0) {
        EXPECT_EQ(a.width, width);
      }
    }
  }
}

TEST_F(SmallTreeTest, OneEntryIsDeletedAfterItsQuestionAndTheLongPathToo) {
  Search(dir.path(), true);
  for (const std::string& path : {dir.Join("メモ.txt"), long_path}) {
    SCOPED_TRACE(path.size());
    dialogs.Clear();
    SelectOnly({path});
    dialogs.AnswerQuestions({kIdYes});
    Form1->Button5->Click();
    EXPECT_FALSE(test::Exists(path));
    ASSERT_EQ(dialogs.Texts(),
              (std::vector<std::string>{DeletionQuestion(path), "削除しました。"}));
    EXPECT_FALSE(dialogs.shown()[0].yes_to_all);
  }
  // One deletion leaves the list as it was.
  EXPECT_EQ(Form1->ListBox1->Count(), 6);
}

TEST_F(SmallTreeTest, SeveralEntriesAreAskedAboutOneByOne) {
  Search(dir.path(), true);
  const Paths chosen = {dir.Join("sub/表.png"), dir.Join("写真.JPG"), dir.Join("動画.mp4"),
                        dir.Join("曲.mp3")};
  SelectOnly(chosen);
  const Paths order = Selected();
  // Yes, No, Abort: the first is deleted, the second kept, the rest not asked.
  dialogs.AnswerQuestions({kIdYes, kIdNo, kIdAbort});
  Form1->Button5->Click();
  ASSERT_EQ(dialogs.shown().size(), 4u);
  EXPECT_TRUE(dialogs.shown()[0].yes_to_all);
  EXPECT_EQ(dialogs.shown()[0].text, DeletionQuestion(order[0]));
  EXPECT_EQ(dialogs.shown()[1].text, "削除しました。");
  EXPECT_EQ(dialogs.shown()[2].text, DeletionQuestion(order[1]));
  EXPECT_EQ(dialogs.shown()[3].text, DeletionQuestion(order[2]));
  EXPECT_FALSE(test::Exists(order[0]));
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_TRUE(test::Exists(order[i])) << i;
  // The list is searched again.
  EXPECT_EQ(Form1->ListBox1->Count(), 5);
  EXPECT_EQ(RowOf(order[0]), -1);
  EXPECT_EQ(Form1->Edit2->Text(), "全 5 ファイル");
  EXPECT_EQ(Form1->Button5->Caption(), "選択したファイルを削除");

  // No, then Yes to all: nothing more is asked, and one summary ends it.
  dialogs.Clear();
  SelectOnly({order[1], order[2], order[3], long_path});
  const Paths second = Selected();
  dialogs.AnswerQuestions({kIdNo, kIdYesToAll});
  Form1->Button5->Click();
  ASSERT_EQ(dialogs.shown().size(), 3u);
  EXPECT_EQ(dialogs.shown()[0].text, DeletionQuestion(second[0]));
  EXPECT_EQ(dialogs.shown()[1].text, DeletionQuestion(second[1]));
  EXPECT_EQ(dialogs.shown()[2].text, "3 個のファイルを削除しました。");
  EXPECT_TRUE(test::Exists(second[0]));
  for (std::size_t i = 1; i < second.size(); ++i) EXPECT_FALSE(test::Exists(second[i])) << i;
  EXPECT_EQ(Form1->ListBox1->Count(), 2);
  EXPECT_EQ(Form1->Edit2->Text(), "全 2 ファイル");
}

TEST_F(SmallTreeTest, TheVersionWindowShowsAndClosesWithOk) {
  EXPECT_EQ(Form3->Label1->Caption(), "Zorvel");
  EXPECT_EQ(Form3->Label3->Caption(), "(C) Zorvel developers");
  EXPECT_EQ(Form3->Button1->Caption(), "&OK");
  Form3->Show();
  EXPECT_TRUE(Form3->Visible());
  Form3->Button1->Click();
  EXPECT_FALSE(Form3->Visible());
}

}  // namespace
}  // namespace zorvel::ui
