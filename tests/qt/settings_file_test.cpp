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

// Each test writes its settings file, then starts the windows on it. The
// settings file's other cases run on every toolkit (tests/forms/
// settings_file_test.cpp, settings_file_posix_test.cpp); these stay: a close
// while the search runs (made as Qt's list model reports rows), and the
// settings file beside a copy of a Qt program in a folder whose name is not
// valid text.
class SettingsFileTest : public test::FormsTest {
 protected:
  void SetUp() override { SetExecutablePath(settings_dir.Join("zorvel")); }
  void Start() { CreateForms(); }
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
    const int before = test::quit_requests;
    QCloseEvent event;
    QApplication::sendEvent(qt::Widget(Form1), &event);
    return test::quit_requests == before + 1;
  }
};

TEST(SettingsFilePlace, BesideAnExecutableWhoseFolderNameIsNotValidText) {
  test::TempDir dir;
  const std::string folder = dir.Join("\xFF\xFE folder");
  test::MakeDirs(folder);
  const std::string copy = folder + "/probe";
  ASSERT_EQ(std::system(("cp '" ZORVEL_SETTINGS_PATH_PROBE "' '" + copy + "'").c_str()), 0);
  FILE* output = ::popen(("'" + copy + "'").c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::string printed;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;)
    printed.append(buffer, n);
  EXPECT_EQ(::pclose(output), 0);
  EXPECT_EQ(printed, folder + "/probe.ini");
}

TEST_F(SettingsFileTest, ACloseDuringASearchSavesAtOnceAndTheSearchGoesOn) {
  Start();
  for (int i = 0; i < 20; ++i) WriteFile(settings_dir.Join("tree/f" + std::to_string(i)));
  Form1->Edit1->SetText(Std(QString::fromLocal8Bit(settings_dir.Join("tree"))));
  bool closed = false;
  const int quits = test::quit_requests;
  auto* model = qt::Widget(Form1->ListBox1)->rows();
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
  EXPECT_EQ(Form1->ListBox1->Count(), 20);
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 20 ファイル"));
}

}  // namespace
}  // namespace zorvel::ui
