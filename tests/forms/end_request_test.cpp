// A request to end the program (a signal, a logout, the console's Ctrl+C) as
// the window logic carries it out, and the close when the settings cannot be
// written: driven through the control layer alone, on every toolkit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/profile.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scripted_vcl_dialogs.h"
#include "tests/support/toolkit.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/app.h"
#include "ui/forms/messages.h"
#include "ui/forms/settings_file.h"
#include "ui/forms/yield.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zorvel::ui {
namespace {

int quits = 0;

// Sets an environment variable for the test's lifetime.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value.c_str());
  }
  ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const char* value) {
#ifdef _WIN32
    ::SetEnvironmentVariableA(name_, value);
#else
    if (value != nullptr) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
#endif
  }
  const char* name_;
  std::optional<std::string> old_;
};

class EndRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quits = 0;
    SetQuitAction([] { ++quits; });
  }
  void TearDown() override {
    if (started_) test::DestroyWindows();
    SetQuitAction([] {});
  }

  void Start(const std::string& executable) {
    test::CreateWindows(executable);
    started_ = true;
  }
  void Stop() {
    test::DestroyWindows();
    started_ = false;
  }

  // `count` files in the searched folder, listed and all selected.
  std::vector<std::string> ListAndSelect(int count) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
      files.push_back(dir.Join(std::to_string(100 + i).append(".txt")));
      test::WriteFile(files.back(), "x");
    }
    Form1->Edit1->SetText(vcl::FileNameText(dir.path()));
    Form1->Button2->Click();
    Form1->Button9->Click();
    EXPECT_EQ(Form1->ListBox1->SelCount(), count);
    return files;
  }

  static int Remaining(const std::vector<std::string>& files) {
    int remaining = 0;
    for (const std::string& file : files) remaining += test::Exists(file) ? 1 : 0;
    return remaining;
  }

  test::TempDir settings_dir;
  test::TempDir dir;
  test::ScriptedVclDialogs dialogs;

 private:
  bool started_ = false;
};

// The request arrives while a question is up; the box then returns whatever
// it returns (here Yes, the worst case): no file may be deleted, no further
// question asked, and the settings are saved before the program ends.
TEST_F(EndRequestTest, AQuestionOpenAtTheRequestIsNeverAYesAndTheDeletionStops) {
  // One file (Yes and No), several (and "すべてはい", "中止").
  for (const int count : {1, 5}) {
    SCOPED_TRACE(count);
    Start(settings_dir.Join("zorvel"));
    const std::vector<std::string> files = ListAndSelect(count);
    dialogs.Clear();
    quits = 0;
    dialogs.OnShow([](const vcl::MessageRequest&) { RequestEnd(); });
    dialogs.AnswerQuestions({kIdYes, kIdYes, kIdYes, kIdYes, kIdYes});
    Form1->Button5->Click();
    dialogs.OnShow(nullptr);

    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(Remaining(files), count);
    EXPECT_TRUE(EndRequested());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(
        ReadProfileValue(test::Contents(settings_dir.Join("zorvel.ini")), "Folder", "SelectFolder"),
        std::optional<std::string>(dir.path()));
    Stop();
    // The next start begins without the request.
    EXPECT_FALSE(EndRequested());
    for (const std::string& file : files) test::RemoveTree(file);
  }
}

// Once the end is requested nothing more is asked: a box asked for then is
// not shown and answers as dismissed, never Yes; a running loop's poll reads
// a cancel at every call, which a walk cannot consume level by level.
TEST_F(EndRequestTest, AfterTheRequestNoBoxIsShownAndEveryPollStops) {
  Start(settings_dir.Join("zorvel"));
  RequestEnd();
  EXPECT_EQ(quits, 1);
  dialogs.AnswerQuestions({kIdYes, kIdYes});
  EXPECT_EQ(ProgramMessageBox("q", kMbQuestion), kIdCancel);
  EXPECT_EQ(DeletionQuestion("q"), kIdAbort);
  EXPECT_EQ(ProgramMessageBox("w", kMbWarning), kIdOk);
  EXPECT_TRUE(dialogs.shown().empty());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Form1->YieldAndTakeCancel());
  // A second request changes nothing: the settings are not saved twice.
  test::RemoveTree(settings_dir.Join("zorvel.ini"));
  RequestEnd();
  EXPECT_FALSE(test::Exists(settings_dir.Join("zorvel.ini")));
  EXPECT_EQ(quits, 1);
}

TEST_F(EndRequestTest, ASearchStartedAfterTheRequestListsAtMostItsFirstSteps) {
  for (int folder = 0; folder < 20; ++folder) {
    for (int file = 0; file < 5; ++file)
      test::WriteFile(dir.Join(std::to_string(folder).append("/").append(std::to_string(file))),
                      "x");
  }
  Start(settings_dir.Join("zorvel"));
  Form1->Edit1->SetText(vcl::FileNameText(dir.path()));
  Form1->CheckBox1->SetChecked(true);
  Form1->Button2->Click();
  EXPECT_EQ(Form1->ListBox1->Count(), 100);
  SetEndRequested(true);
  Form1->Button2->Click();
  // One step of the top folder at most: every level ends, not just one.
  EXPECT_LE(Form1->ListBox1->Count(), 1);
  EXPECT_TRUE(Form1->Button2->Enabled());
}

// The settings file's place cannot be written: its folder is a file (as with
// XDG_CONFIG_HOME or APPDATA naming a file).
class UnwritableSettingsTest : public EndRequestTest {
 protected:
  void SetUp() override {
    EndRequestTest::SetUp();
    test::WriteFile(blocker(), "not a folder");
#ifdef _WIN32
    config_ = std::make_unique<ScopedVariable>("APPDATA", blocker());
#else
    config_ = std::make_unique<ScopedVariable>("XDG_CONFIG_HOME", blocker());
#endif
    Start(blocker() + (settings_dir.path().find('\\') != std::string::npos ? "\\" : "/") +
          "zorvel");
    Form1->Edit1->SetText("changed");
    dialogs.Clear();
  }
  std::string blocker() const { return settings_dir.Join("file"); }
  std::unique_ptr<ScopedVariable> config_;
};

TEST_F(UnwritableSettingsTest, TheCloseReportsTheFileThenAsksWhetherToEndWithoutSaving) {
  const std::string path = SettingsPath();
  const std::string report = path + " に書き込めません.";
  const std::string question = "設定を保存せずに終了しますか？";
  // No, and a question dismissed (Escape, close box): the window stays, and
  // every close asks again.
  dialogs.AnswerQuestions({kIdNo, kIdCancel, kIdYes});
  Form1->Close();
  Form1->Close();
  EXPECT_EQ(quits, 0);
  ASSERT_EQ(dialogs.Texts(), (std::vector<std::string>{report, question, report, question}));
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorve FD");
  EXPECT_EQ(dialogs.shown()[0].icon, vcl::BoxIcon::kStop);
  EXPECT_EQ(dialogs.shown()[1].caption, "Zorvel");
  EXPECT_EQ(dialogs.shown()[1].icon, vcl::BoxIcon::kQuestion);
  EXPECT_TRUE(dialogs.shown()[1].yes_no);
  EXPECT_FALSE(dialogs.shown()[1].yes_to_all);
  // Yes: the program ends without the settings.
  Form1->Close();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(dialogs.Texts().size(), 6u);
  EXPECT_FALSE(test::Exists(path));
}

TEST_F(UnwritableSettingsTest, ARequestToEndEndsWithoutAsking) {
  RequestEnd();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace
}  // namespace zorvel::ui
