// The settings file the windows load at start-up and write at the close:
// the defaults without a file, the questions about a foreign or older file
// and their answers, stored lists and threshold, the first write and the
// next start reading it back. Driven through the control layer alone; the
// same cases run on every toolkit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/extension_list.h"
#include "tests/support/windows_fixture.h"
#include "ui/vcl/dialogs.h"

namespace zorvel::ui {
namespace {

using test::WriteFile;

// Asked when the Zorve section's SoftTitle is not exactly the program's title: "zorvel" in lower
// case asks it too, so the comparison is case-sensitive.
const char kFirstQuestion[] =
    "これはZorveのiniファイルではありません。このiniファイルを使用しますか？\n"
    "はいを選択した場合：Zorveの動作が不安定になる可能性が高いです。\n"
    "いいえを選択した場合：このiniファイルは破棄され、Zorveは初期設定で起動します";
const char kSecondQuestion[] =
    "このiniファイルは古いバージョンのものです。このiniファイルを使用しますか？\n"
    "はいを選択した場合：Zorveの動作が不安定になる可能性があります。\n"
    "いいえを選択した場合：このiniファイルは破棄され、Zorveは初期設定で起動します";

// Each test writes its settings file, then starts the windows on it.
class SettingsFileTest : public test::WindowsTest {
 protected:
  // The empty override keeps the base fixture's SetUp from running, so no window exists until the
  // test has written its file and calls Start itself.
  void SetUp() override {}
  static void ExpectDefaults() {
    EXPECT_TRUE(Form1->Edit1->Text().empty());
    EXPECT_FALSE(Form1->CheckBox1->Checked());
    EXPECT_EQ(Form2->Edit1->Text(), "256");
    EXPECT_EQ(Items(Form2->ListBox1), Of(kDefaultImageExtensions));
    EXPECT_EQ(Items(Form2->ListBox2), Of(kDefaultMusicExtensions));
    EXPECT_EQ(Items(Form2->ListBox3), Of(kDefaultVideoExtensions));
  }
  // Reads the whole settings file as written, so tests compare its exact bytes.
  std::string Saved() const { return test::Contents(SettingsFile()); }
};

TEST_F(SettingsFileTest, WithoutAFileEverythingIsDefaultNothingIsAskedOrCreated) {
  // Start-up only reads; the file is first written at a close (see the next test).
  Start();
  EXPECT_TRUE(dialogs.shown().empty());
  ExpectDefaults();
  // The same version string the first close writes as Version=0.1.2.
  EXPECT_EQ(Form3->Label2->Caption(), "Version 0.1.2");
  EXPECT_FALSE(test::Exists(SettingsFile()));
}

TEST_F(SettingsFileTest, TheFirstCloseWritesTheFileTheNextStartReadsBack) {
  Start();
  EXPECT_TRUE(CloseMainWindow());
  // Every key is written even at its defaults; an empty folder box gives "SelectFolder=" with
  // nothing after it.
  EXPECT_EQ(Saved(),
            "[Zorve]\nSoftTitle=Zorvel\nVersion=0.1.2\n[Folder]\nSelectFolder=\nOnSubCheck=0\n"
            "[FileOperation]\nFileNameNum=256\nGraphicExtentionList=" +
                std::string(kDefaultImageExtensions) +
                "\nMusicExtentionList=" + std::string(kDefaultMusicExtensions) +
                "\nMovieExtentionList=" + std::string(kDefaultVideoExtensions) +
                "\nRemoveEmptyFolders=0\nLengthUnit=bytes\n");
  // Unchecked by default, matching RemoveEmptyFolders=0 above.
  EXPECT_FALSE(Form2->CheckBox1->Checked());
  Form1->Edit1->SetText("/データ/");
  Form1->CheckBox1->SetChecked(true);
  Form2->CheckBox1->SetChecked(true);
  Form2->Edit1->SetText("1000");
  SetItems(Form2->ListBox1, {".tar.gz", ".png"});
  EXPECT_TRUE(CloseMainWindow());
  // Stop then Start makes the windows reload everything from the file just written.
  Stop();
  Start();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(Form1->Edit1->Text(), "/データ/");
  EXPECT_TRUE(Form1->CheckBox1->Checked());
  EXPECT_EQ(Form2->Edit1->Text(), "1000");  // longer than the typing limit, kept whole
  // The list is stored joined as ".tar.gz.png" and read back split at each dot, so ".tar.gz"
  // returns as two items.
  EXPECT_EQ(Items(Form2->ListBox1), (Texts{".tar", ".gz", ".png"}));
  EXPECT_TRUE(Form2->CheckBox1->Checked());
}

TEST_F(SettingsFileTest, AForeignFileAsksFirstAndNoDiscardsIt) {
  WriteFile(SettingsFile(),
            "[Zorve]\nSoftTitle=zorvel\nVersion=9.9\n[Folder]\nSelectFolder=/kept\n");
  // One answer is enough: No to the first question deletes the file and ends the questioning.
  dialogs.AnswerQuestions({vcl::kIdNo});
  Start();
  EXPECT_EQ(dialogs.Texts(), Texts{kFirstQuestion});
  EXPECT_EQ(dialogs.shown()[0].icon, vcl::BoxIcon::kQuestion);
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorvel");
  EXPECT_FALSE(test::Exists(SettingsFile()));
  ExpectDefaults();
}

TEST_F(SettingsFileTest, AQuestionDismissedWithoutAnAnswerKeepsTheFile) {
  const std::string content =
      "[Zorve]\nSoftTitle=zorvel\nVersion=9.9\n[Folder]\nSelectFolder=/kept\n";
  WriteFile(SettingsFile(), content);
  // Cancel is neither Yes nor No. After the first Cancel the second question is still asked, and
  // after both the file is kept and used.
  dialogs.AnswerQuestions({vcl::kIdCancel, vcl::kIdCancel});
  Start();
  EXPECT_EQ(dialogs.Texts(), (Texts{kFirstQuestion, kSecondQuestion}));
  EXPECT_EQ(Saved(), content);
  EXPECT_EQ(Form1->Edit1->Text(), "/kept");
}

TEST_F(SettingsFileTest, BothWrongAnsweredYesTwiceUsesTheFile) {
  WriteFile(
      SettingsFile(),
      "[Zorve]\nSoftTitle=Other\nVersion=0.1.1\n[Folder]\nSelectFolder=/kept\nOnSubCheck=2\n");
  // No answers are scripted; as the test's name says, both questions are answered Yes, and the
  // file's values are used.
  Start();
  EXPECT_EQ(dialogs.Texts(), (Texts{kFirstQuestion, kSecondQuestion}));
  EXPECT_EQ(Form1->Edit1->Text(), "/kept");
  // Any non-zero OnSubCheck (here 2) checks the box.
  EXPECT_TRUE(Form1->CheckBox1->Checked());
  EXPECT_TRUE(test::Exists(SettingsFile()));
}

TEST_F(SettingsFileTest, AnotherVersionAsksTheSecondQuestionOnly) {
  // Without a SoftTitle key only the version is questioned. Each pass deletes its file on No, so
  // the next pass writes a fresh one.
  for (const char* version : {"0.1.3", "0.0.9"}) {
    WriteFile(SettingsFile(),
              std::string("[Zorve]\nVersion=") + version + "\n[Folder]\nSelectFolder=/x\n");
    dialogs.AnswerQuestions({vcl::kIdNo});
    Start();
    EXPECT_EQ(dialogs.Texts().back(), kSecondQuestion) << version;
    EXPECT_FALSE(test::Exists(SettingsFile()));
    EXPECT_TRUE(Form1->Edit1->Text().empty());
    Stop();
  }
  // The recorded dialogs survive Stop and Start: one question per pass, two in all.
  EXPECT_EQ(dialogs.shown().size(), 2u);
}

TEST_F(SettingsFileTest, StoredListsThresholdAndMissingSections) {
  // An empty key gives an empty list. "jpg", which has no dot, gives one empty item. A missing key
  // keeps the default list.
  WriteFile(SettingsFile(),
            "[FileOperation]\nGraphicExtentionList=\nMusicExtentionList=jpg\nFileNameNum=1000\n");
  Start();
  EXPECT_TRUE(dialogs.shown().empty());  // no Zorve section: no question
  EXPECT_TRUE(Items(Form2->ListBox1).empty());
  EXPECT_EQ(Items(Form2->ListBox2), Texts{""});
  EXPECT_EQ(Items(Form2->ListBox3), Of(kDefaultVideoExtensions));
  EXPECT_EQ(Form2->Edit1->Text(), "1000");
}

TEST_F(SettingsFileTest, ABadStoredThresholdIsReportedAndTheListsStillLoad) {
  // The threshold's error does not stop the loading that follows. The raw text stays in the box,
  // and ".x.y" still loads as two items.
  WriteFile(SettingsFile(), "[FileOperation]\nFileNameNum=abc\nMusicExtentionList=.x.y\n");
  Start();
  EXPECT_EQ(dialogs.Texts(), Texts{"'abc' は整数ではありません."});
  EXPECT_EQ(Form2->Edit1->Text(), "abc");
  EXPECT_EQ(Items(Form2->ListBox2), (Texts{".x", ".y"}));
  EXPECT_EQ(Items(Form2->ListBox1), Of(kDefaultImageExtensions));
}

TEST_F(SettingsFileTest, ANegativeStoredThresholdBecomesZero) {
  // A negative number is clamped to 0 with no report.
  WriteFile(SettingsFile(), "[FileOperation]\nFileNameNum=-7\n");
  Start();
  EXPECT_EQ(Form2->Edit1->Text(), "0");
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SettingsFileTest, TheVersionWindowShowsNameAndVersionAndClosesWithOk) {
  Start();
  EXPECT_EQ(Form3->Label1->Caption(), "Zorvel");
  EXPECT_EQ(Form3->Button1->Caption(), "&OK");
  // Wider than designed where the caption needs it; the button keeps its
  // designed distance to the right edge.
  EXPECT_GE(Form3->ClientWidth(), 184);
  EXPECT_EQ(Form3->ClientHeight(), 95);
  // The button's right edge is ClientWidth - 80 + 75, which keeps it 5 pixels from the right edge
  // at any width.
  EXPECT_EQ(Form3->Button1->Bounds(), (vcl::TBounds{Form3->ClientWidth() - 80, 64, 75, 25}));
  bool was_shown = false;
  // Button11 shows Form3 modally, so the check runs from inside that show. Clicking OK ends it,
  // which lets Click return.
  test::RunSoon([&] {
    was_shown = Form3->Visible();
    Form3->Button1->Click();
  });
  Form1->Button11->Click();
  EXPECT_TRUE(was_shown);
  EXPECT_FALSE(Form3->Visible());
}

}  // namespace
}  // namespace zorvel::ui
