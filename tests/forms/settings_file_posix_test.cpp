// The settings file on POSIX systems: an installed copy whose folder may not
// be written keeps its settings in the per-user file; what is no settings
// file (a link to an endless device, a huge sparse file) is left alone.
// Driven through the control layer alone.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/extension_list.h"
#include "core/profile.h"
#include "tests/support/capabilities.h"
#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::WriteFile;

class SettingsFilePosixTest : public test::WindowsTest {
 protected:
  void SetUp() override {}
  static void ExpectDefaults() {
    EXPECT_TRUE(Form1->Edit1->Text().empty());
    EXPECT_FALSE(Form1->CheckBox1->Checked());
    EXPECT_EQ(Form2->Edit1->Text(), "256");
    EXPECT_EQ(Items(Form2->ListBox1), Of(kDefaultImageExtensions));
    EXPECT_EQ(Items(Form2->ListBox2), Of(kDefaultMusicExtensions));
    EXPECT_EQ(Items(Form2->ListBox3), Of(kDefaultVideoExtensions));
  }
};

TEST_F(SettingsFilePosixTest, AnInstalledCopyKeepsItsSettingsInThePerUserFileAndCloses) {
  // The executable's folder may not be written and holds no settings file.
  const std::string installed = settings_dir.Join("installed");
  test::MakeDirs(installed);
  ASSERT_EQ(::chmod(installed.c_str(), 0555), 0);
  const std::string config = settings_dir.Join("config");
  const std::string user_file = config + "/zorvel/zorvel.ini";
  WriteFile(user_file, "[Folder]\nSelectFolder=/from-user-file\n");
  ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
  {
    test::DropDacCapabilities unprivileged;
    StartAt(installed + "/zorvel");
    EXPECT_EQ(Form1->Edit1->Text(), "/from-user-file");
    Form1->Edit1->SetText("/changed");
    EXPECT_TRUE(CloseMainWindow());
  }
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_FALSE(test::Exists(installed + "/zorvel.ini"));
  EXPECT_EQ(ReadProfileValue(test::Contents(user_file), "Folder", "SelectFolder"), "/changed");
  ::chmod(installed.c_str(), 0755);
}

TEST_F(SettingsFilePosixTest, WhatIsNoSettingsFileIsLeftAloneAndTheWindowCloses) {
  // A link to an endless device, and a sparse file of a gigabyte.
  for (const bool device : {true, false}) {
    SCOPED_TRACE(device ? "a link to /dev/zero" : "a huge file");
    ::unlink(SettingsFile().c_str());
    if (device) {
      ASSERT_EQ(::symlink("/dev/zero", SettingsFile().c_str()), 0);
    } else {
      WriteFile(SettingsFile(), "[Folder]\nSelectFolder=/x\n");
      ASSERT_EQ(::truncate(SettingsFile().c_str(), 1LL << 30), 0);
    }
    Start();
    const std::string name = "設定ファイル「" + vcl::FileNameText(SettingsFile()) + "」は";
    const std::string why =
        device ? "通常のファイルではありません。"
               : "大きすぎるため（1048576 バイトまで）、設定ファイルではありません。";
    ASSERT_EQ(dialogs.Texts().size(), 1u);
    EXPECT_EQ(dialogs.Texts()[0],
              name + why + "読み込まずに初期設定で起動します。このファイルは変更しません。");
    EXPECT_EQ(dialogs.shown()[0].icon, vcl::BoxIcon::kWarning);
    ExpectDefaults();
    EXPECT_TRUE(CloseMainWindow());
    ASSERT_EQ(dialogs.Texts().size(), 2u);
    EXPECT_EQ(dialogs.Texts()[1], name + why + "設定は保存しませんでした。");
    struct stat st {};
    ASSERT_EQ(::lstat(SettingsFile().c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), device);
    if (!device) {
      EXPECT_LT(st.st_blocks, 1024);  // not filled in
    }
    Stop();
    dialogs.Clear();
  }
}

TEST_F(SettingsFilePosixTest, AReadOnlyFileIsReportedAndTheUserChoosesToStayOrToEndWithoutIt) {
  WriteFile(SettingsFile(), "[Zorve]\nSoftTitle=Zorvel\n");
  ASSERT_EQ(::chmod(SettingsFile().c_str(), 0444), 0);
  Start();
  Form1->Show();
  const std::string report = vcl::FileNameText(SettingsFile()) + " に書き込めません.";
  const std::string question = "設定を保存せずに終了しますか？";
  {
    test::DropDacCapabilities unprivileged;
    // No keeps the window open, and every close tries again; Yes ends the
    // program without the settings.
    dialogs.AnswerQuestions({vcl::kIdNo, vcl::kIdNo, vcl::kIdYes});
    EXPECT_FALSE(CloseMainWindow());
    EXPECT_FALSE(CloseMainWindow());
    EXPECT_TRUE(Form1->Visible());
    EXPECT_TRUE(CloseMainWindow());
  }
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{report, question, report, question, report, question}));
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorve FD");
  EXPECT_EQ(dialogs.shown()[1].caption, "Zorvel");
  EXPECT_TRUE(dialogs.shown()[1].yes_no);
  EXPECT_EQ(test::Contents(SettingsFile()), "[Zorve]\nSoftTitle=Zorvel\n");
}

}  // namespace
}  // namespace zorvel::ui
