/*
 * Drives the settings file through the windows' start and close. SetUp points the executable path
 * into the per-test folder, so the settings file is looked up there. Each test then writes or
 * omits that file, Start creates the forms that read it, and CloseMainWindow sends a close event
 * and reports whether the program asked to end. The cases cover the questions for another title or
 * version, defaults and bad values, a read-only file, the per-user file of an installed copy,
 * files too odd to read, the path beside an executable, a close during a search, and the version
 * window.
 */
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "core/extension_list.h"
#include "core/platform.h"
#include "core/profile.h"
#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/forms_fixture.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"

namespace zorvel::ui {
namespace {

using test::WriteFile;

// Asked when the file's SoftTitle differs from the expected title, a case difference included; a
// file without SoftTitle is not asked this.
const char kFirstQuestion[] =
    "これはZorveのiniファイルではありません。このiniファイルを使用しますか？\n"
    "はいを選択した場合：Zorveの動作が不安定になる可能性が高いです。\n"
    "いいえを選択した場合：このiniファイルは破棄され、Zorveは初期設定で起動します";
// Asked when Version differs, whether newer or older; a No to the first question ends the reading
// before this one.
const char kSecondQuestion[] =
    "このiniファイルは古いバージョンのものです。このiniファイルを使用しますか？\n"
    "はいを選択した場合：Zorveの動作が不安定になる可能性があります。\n"
    "いいえを選択した場合：このiniファイルは破棄され、Zorveは初期設定で起動します";

// Each test writes its settings file, then starts the windows on it.
class SettingsFileTest : public test::FormsTest {
 protected:
  // Only the path is set here; the forms are created later by Start, so each test can write its
  // file first.
  void SetUp() override { SetExecutablePath(settings_dir.Join("zorvel")); }
  void Start() { CreateForms(); }
  // Some tests destroy the forms themselves, so the forms are destroyed here only while they
  // exist.
  void TearDown() override {
    if (Form1 != nullptr) DestroyForms();
  }
  void ExpectDefaults() {
    EXPECT_TRUE(Shown(Form1->Edit1->Text()).isEmpty());
    EXPECT_FALSE(Form1->CheckBox1->Checked());
    EXPECT_EQ(Form2->Edit1->Text(), "256");
    EXPECT_EQ(Items(Form2->ListBox1), Of(kDefaultImageExtensions));
    EXPECT_EQ(Items(Form2->ListBox2), Of(kDefaultMusicExtensions));
    EXPECT_EQ(Items(Form2->ListBox3), Of(kDefaultVideoExtensions));
  }
  std::string Saved() { return test::Contents(SettingsFile()); }
  // Closes the main window as the user would; true when it asked to end.
  bool CloseMainWindow() {
    // The close counts as a request to end only when quit_requests rose by exactly one during the
    // event.
    const int before = test::quit_requests;
    QCloseEvent event;
    QApplication::sendEvent(qt::Widget(Form1), &event);
    return test::quit_requests == before + 1;
  }
};

TEST_F(SettingsFileTest, WithoutAFileEverythingIsDefaultNothingIsAskedOrCreated) {
  Start();
  EXPECT_TRUE(dialogs.shown().empty());
  ExpectDefaults();
  EXPECT_EQ(Shown(Form3->Label2->Caption()), "Version 0.1.2");
  // Nothing is written before the first close.
  EXPECT_FALSE(test::Exists(SettingsFile()));
}

TEST_F(SettingsFileTest, TheFirstCloseWritesTheFileTheNextStartReadsBack) {
  Start();
  EXPECT_TRUE(CloseMainWindow());
  // The first close writes every key, defaults included, in this fixed order of sections and keys.
  EXPECT_EQ(Saved(),
            "[Zorve]\nSoftTitle=Zorvel\nVersion=0.1.2\n[Folder]\nSelectFolder=\nOnSubCheck=0\n"
            "[FileOperation]\nFileNameNum=256\nGraphicExtentionList=" +
                std::string(kDefaultImageExtensions) +
                "\nMusicExtentionList=" + std::string(kDefaultMusicExtensions) +
                "\nMovieExtentionList=" + std::string(kDefaultVideoExtensions) +
                "\nRemoveEmptyFolders=0\n");
  EXPECT_FALSE(Form2->CheckBox1->Checked());
  Form1->Edit1->SetText(Std(Utf8("/データ/")));
  Form1->CheckBox1->SetChecked(true);
  Form2->CheckBox1->SetChecked(true);
  Form2->Edit1->SetText("1000");
  SetItems(Form2->ListBox1, {".tar.gz", ".png"});
  EXPECT_TRUE(CloseMainWindow());
  DestroyForms();
  Start();
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(Shown(Form1->Edit1->Text()), Utf8("/データ/"));
  EXPECT_TRUE(Form1->CheckBox1->Checked());
  EXPECT_EQ(Form2->Edit1->Text(), "1000");  // longer than the typing limit, kept whole
  // The list is split at each dot when read back: ".tar.gz" returns as ".tar" and ".gz".
  EXPECT_EQ(Items(Form2->ListBox1), (QStringList{".tar", ".gz", ".png"}));
  EXPECT_TRUE(Form2->CheckBox1->Checked());
}

TEST_F(SettingsFileTest, AForeignFileAsksFirstAndNoDiscardsIt) {
  WriteFile(SettingsFile(),
            "[Zorve]\nSoftTitle=zorvel\nVersion=9.9\n[Folder]\nSelectFolder=/kept\n");
  dialogs.AnswerQuestions({kIdNo});
  Start();
  // After No the file is deleted and the second question is never reached, though Version 9.9 also
  // differs.
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{Utf8(kFirstQuestion)});
  EXPECT_EQ(dialogs.shown()[0].icon, BoxIcon::kQuestion);
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorvel");
  EXPECT_FALSE(test::Exists(SettingsFile()));
  ExpectDefaults();
}

TEST_F(SettingsFileTest, AQuestionDismissedWithoutAnAnswerKeepsTheFile) {
  const std::string content =
      "[Zorve]\nSoftTitle=zorvel\nVersion=9.9\n[Folder]\nSelectFolder=/kept\n";
  WriteFile(SettingsFile(), content);
  // kIdCancel counts as no answer: both questions are asked, and the file stays unchanged with its
  // values used.
  dialogs.AnswerQuestions({kIdCancel, kIdCancel});
  Start();
  EXPECT_EQ(dialogs.Texts(), (std::vector<QString>{Utf8(kFirstQuestion), Utf8(kSecondQuestion)}));
  EXPECT_EQ(Saved(), content);
  EXPECT_EQ(Shown(Form1->Edit1->Text()), "/kept");
}

TEST_F(SettingsFileTest, BothWrongAnsweredYesTwiceUsesTheFile) {
  WriteFile(
      SettingsFile(),
      "[Zorve]\nSoftTitle=Other\nVersion=0.1.1\n[Folder]\nSelectFolder=/kept\nOnSubCheck=2\n");
  // No answers are scripted, so both questions get kIdYes; OnSubCheck=2 reads as checked.
  Start();
  EXPECT_EQ(dialogs.Texts(), (std::vector<QString>{Utf8(kFirstQuestion), Utf8(kSecondQuestion)}));
  EXPECT_EQ(Shown(Form1->Edit1->Text()), "/kept");
  EXPECT_TRUE(Form1->CheckBox1->Checked());
  EXPECT_TRUE(test::Exists(SettingsFile()));
}

TEST_F(SettingsFileTest, AnotherVersionAsksTheSecondQuestionOnly) {
  for (const char* version : {"0.1.3", "0.0.9"}) {
    WriteFile(SettingsFile(),
              std::string("[Zorve]\nVersion=") + version + "\n[Folder]\nSelectFolder=/x\n");
    dialogs.AnswerQuestions({kIdNo});
    Start();
    EXPECT_EQ(dialogs.Texts().back(), Utf8(kSecondQuestion)) << version;
    EXPECT_FALSE(test::Exists(SettingsFile()));
    EXPECT_TRUE(Shown(Form1->Edit1->Text()).isEmpty());
    DestroyForms();
  }
  // One question per start, across the two starts.
  EXPECT_EQ(dialogs.shown().size(), 2u);
}

TEST_F(SettingsFileTest, StoredListsThresholdAndMissingSections) {
  WriteFile(SettingsFile(),
            "[FileOperation]\nGraphicExtentionList=\nMusicExtentionList=jpg\nFileNameNum=1000\n");
  Start();
  EXPECT_TRUE(dialogs.shown().empty());  // no Zorve section: no question
  // An empty list value gives an empty list, "jpg" gives one empty entry, the missing video list
  // keeps its default, and 1000 is taken as stored.
  EXPECT_TRUE(Items(Form2->ListBox1).isEmpty());
  EXPECT_EQ(Items(Form2->ListBox2), QStringList{""});
  EXPECT_EQ(Items(Form2->ListBox3), Of(kDefaultVideoExtensions));
  EXPECT_EQ(Form2->Edit1->Text(), "1000");
}

TEST_F(SettingsFileTest, ABadStoredThresholdIsReportedAndTheListsStillLoad) {
  WriteFile(SettingsFile(), "[FileOperation]\nFileNameNum=abc\nMusicExtentionList=.x.y\n");
  Start();
  // The non-integer value is reported and kept as text, and the reading goes on to the lists.
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{Utf8("'abc' は整数ではありません.")});
  EXPECT_EQ(Form2->Edit1->Text(), "abc");
  EXPECT_EQ(Items(Form2->ListBox2), (QStringList{".x", ".y"}));
  EXPECT_EQ(Items(Form2->ListBox1), Of(kDefaultImageExtensions));
}

TEST_F(SettingsFileTest, ANegativeStoredThresholdBecomesZero) {
  WriteFile(SettingsFile(), "[FileOperation]\nFileNameNum=-7\n");
  Start();
  // -7 becomes 0 without any box.
  EXPECT_EQ(Form2->Edit1->Text(), "0");
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SettingsFileTest, AReadOnlyFileIsReportedAndTheUserChoosesToStayOrToEndWithoutIt) {
  WriteFile(SettingsFile(), "[Zorve]\nSoftTitle=Zorvel\n");
  ASSERT_EQ(::chmod(SettingsFile().c_str(), 0444), 0);
  Start();
  Form1->Show();
  const QString report = QString::fromLocal8Bit(SettingsFile()) + Utf8(" に書き込めません.");
  const QString question = Utf8("設定を保存せずに終了しますか？");
  {
    // Without the DAC capabilities the 0444 file cannot be written, even when the tests run
    // privileged.
    test::DropDacCapabilities unprivileged;
    // No keeps the window open, and every close tries again; Yes ends the
    // program without the settings.
    dialogs.AnswerQuestions({kIdNo, kIdNo, kIdYes});
    EXPECT_FALSE(CloseMainWindow());
    EXPECT_FALSE(CloseMainWindow());
    EXPECT_TRUE(qt::Widget(Form1)->isVisible());
    EXPECT_TRUE(CloseMainWindow());
  }
  // Each close reports the failed write under the plain-message caption, then asks the yes/no
  // question; the file keeps its content.
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<QString>{report, question, report, question, report, question}));
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorve FD");
  EXPECT_EQ(dialogs.shown()[1].caption, "Zorvel");
  EXPECT_TRUE(dialogs.shown()[1].yes_no);
  EXPECT_EQ(Saved(), "[Zorve]\nSoftTitle=Zorvel\n");
}

TEST_F(SettingsFileTest, AnInstalledCopyKeepsItsSettingsInThePerUserFileAndCloses) {
  // The executable's folder may not be written and holds no settings file.
  const std::string installed = settings_dir.Join("installed");
  test::MakeDirs(installed);
  // The installed folder is read-only and holds no settings file, so the per-user file under
  // XDG_CONFIG_HOME is read and written instead.
  ASSERT_EQ(::chmod(installed.c_str(), 0555), 0);
  const std::string config = settings_dir.Join("config");
  const std::string user_file = config + "/zorvel/zorvel.ini";
  WriteFile(user_file, "[Folder]\nSelectFolder=/from-user-file\n");
  ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
  SetExecutablePath(installed + "/zorvel");
  {
    test::DropDacCapabilities unprivileged;
    Start();
    EXPECT_EQ(Shown(Form1->Edit1->Text()), "/from-user-file");
    Form1->Edit1->SetText(Std("/changed"));
    EXPECT_TRUE(CloseMainWindow());
  }
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_FALSE(test::Exists(installed + "/zorvel.ini"));
  // The value changed before the close is found in the per-user file.
  EXPECT_EQ(ReadProfileValue(test::Contents(user_file), "Folder", "SelectFolder"), "/changed");
  ::chmod(installed.c_str(), 0755);
}

TEST_F(SettingsFileTest, WhatIsNoSettingsFileIsLeftAloneAndTheWindowCloses) {
  // A link to an endless device, and a sparse file of a gigabyte.
  for (const bool device : {true, false}) {
    SCOPED_TRACE(device ? "a link to /dev/zero" : "a huge file");
    ::unlink(SettingsFile().c_str());
    if (device) {
      ASSERT_EQ(::symlink("/dev/zero", SettingsFile().c_str()), 0);
    } else {
      WriteFile(SettingsFile(), "[Folder]\nSelectFolder=/x\n");
      // 1LL << 30 is 1073741824 bytes, far above the 1048576-byte limit named in the warning,
      // while the file stays sparse.
      ASSERT_EQ(::truncate(SettingsFile().c_str(), 1LL << 30), 0);
    }
    Start();
    const QString name =
        Utf8("設定ファイル「") + QString::fromLocal8Bit(SettingsFile()) + Utf8("」は");
    const QString why =
        device ? Utf8("通常のファイルではありません。")
               : Utf8("大きすぎるため（1048576 バイトまで）、設定ファイルではありません。");
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_EQ(dialogs.Texts()[0],
              name + why + Utf8("読み込まずに初期設定で起動します。このファイルは変更しません。"));
    EXPECT_EQ(dialogs.shown()[0].icon, BoxIcon::kWarning);
    ExpectDefaults();
    // The close writes nothing, shows a second notice with the same reason, and still ends the
    // program.
    EXPECT_TRUE(CloseMainWindow());
    ASSERT_EQ(dialogs.Texts().size(), 2u);
    EXPECT_EQ(dialogs.Texts()[1], name + why + Utf8("設定は保存しませんでした。"));
    struct stat st {};
    ASSERT_EQ(::lstat(SettingsFile().c_str(), &st), 0);
    // lstat, not stat, so the link itself is seen: it is left in place rather than replaced by a
    // regular file.
    EXPECT_EQ(S_ISLNK(st.st_mode), device);
    if (!device) {
      // st_blocks counts 512-byte units, so under 1024 means less than 512 KiB was allocated.
      EXPECT_LT(st.st_blocks, 1024);  // not filled in
    }
    DestroyForms();
    // Cleared so that the next round's boxes start again at index 0.
    dialogs.Clear();
  }
}

TEST(SettingsFilePlace, BesideAnExecutableWhoseFolderNameIsNotValidText) {
  test::TempDir dir;
  const std::string folder = dir.Join("\xFF\xFE folder");
  test::MakeDirs(folder);
  const std::string copy = folder + "/probe";
  // The probe program named by the build macro is copied into that folder and run from there; it
  // prints the settings path it would use.
  ASSERT_EQ(std::system(("cp '" ZORVEL_SETTINGS_PATH_PROBE "' '" + copy + "'").c_str()), 0);
  FILE* output = ::popen(("'" + copy + "'").c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::string printed;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;)
    printed.append(buffer, n);
  EXPECT_EQ(::pclose(output), 0);
  // The settings file sits beside the executable and is named after it: probe gives probe.ini,
  // with the folder's bytes kept as they are.
  EXPECT_EQ(printed, folder + "/probe.ini");
}

TEST_F(SettingsFileTest, ACloseDuringASearchSavesAtOnceAndTheSearchGoesOn) {
  Start();
  for (int i = 0; i < 20; ++i) WriteFile(settings_dir.Join("tree/f" + std::to_string(i)));
  Form1->Edit1->SetText(Std(QString::fromLocal8Bit(settings_dir.Join("tree"))));
  bool closed = false;
  const int quits = test::quit_requests;
  auto* model = qt::Widget(Form1->ListBox1)->rows();
  // The first listed row closes the window while the search is still running.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [&] {
    if (!closed) {
      closed = true;
      CloseMainWindow();
      EXPECT_TRUE(test::Exists(SettingsFile()));
      EXPECT_EQ(test::quit_requests, quits);  // not while the search runs
    }
  });
  QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
  EXPECT_TRUE(closed);
  EXPECT_EQ(test::quit_requests, quits + 1);  // once the search has returned
  // After the close, the search went on to list all 20 files.
  EXPECT_EQ(Form1->ListBox1->Count(), 20);
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 20 ファイル"));
}

TEST_F(SettingsFileTest, TheVersionWindowShowsNameAndVersionAndClosesWithOk) {
  Start();
  EXPECT_EQ(Shown(Form3->Label1->Caption()), "Zorvel");
  EXPECT_EQ(Shown(Form3->Button1->Caption()), "&OK");
  // Wider than designed where the caption needs it; the button keeps its
  // designed distance to the right edge.
  EXPECT_GE(qt::Widget(Form3)->width(), 184);
  EXPECT_EQ(qt::Widget(Form3)->height(), 95);
  EXPECT_EQ(qt::Widget(Form3->Button1)->geometry(),
            QRect(qt::Widget(Form3)->width() - 80, 64, 75, 25));
  bool was_shown = false;
  // The timer fires while Form3 is shown after Button11's click and presses OK, so the click on
  // Button11 can return.
  QTimer::singleShot(0, qt::Widget(Form3), [&] {
    was_shown = qt::Widget(Form3)->isVisible();
    QTest::mouseClick(qt::Widget(Form3->Button1), Qt::LeftButton);
  });
  QTest::mouseClick(qt::Widget(Form1->Button11), Qt::LeftButton);
  EXPECT_TRUE(was_shown);
  EXPECT_FALSE(qt::Widget(Form3)->isVisible());
}

}  // namespace
}  // namespace zorvel::ui
