// The information panel of the main window on POSIX file systems: a
// dangling link and a FIFO, whose content is never read. Driven through the
// control layer alone.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

class InfoPanelPosixTest : public test::WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    Form1->Show();
  }
  void SearchFiles() { Search(dir.path(), false); }
  static void SelectOnly(int row) {
    Form1->ListBox1->ClearSelection();
    Form1->ListBox1->SetRunsSelected({{row, row}}, true);
    Form1->UpdateFileInfo();
  }
  test::TempDir dir;
};

TEST_F(InfoPanelPosixTest, AFileThatCannotBeOpenedKeepsSizeAndTimes) {
  ASSERT_EQ(::symlink("nowhere", dir.Join("dangling").c_str()), 0);
  SearchFiles();
  SelectOnly(0);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(Form1->Label_FileSize->Caption(), "");
  EXPECT_NE(Form1->Label_UpdateDate->Caption(), "－");
  EXPECT_EQ(Form1->Edit2->Text(), "ファイルが開けず、ファイル内容が読み込めませんでした。");
  EXPECT_TRUE(Form1->Edit2->DrawnBytes().empty());
}

TEST_F(InfoPanelPosixTest, AFifoIsNeverOpenedSoAWaitingWriterKeepsWaiting) {
  const std::string fifo = dir.Join("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  SearchFiles();
  // A writer waits for a reader; opening the FIFO would take its data.
  std::atomic<bool> delivered = false;
  ::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    delivered = true;
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(fd, "secret", 6);
      ::close(fd);
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  SelectOnly(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(delivered);
  EXPECT_EQ(Form1->Edit2->Text(), "ファイルが開けず、ファイル内容が読み込めませんでした。");
  EXPECT_NE(Form1->Label_UpdateDate->Caption(), "－");
  EXPECT_TRUE(Form1->Edit2->DrawnBytes().empty());
  EXPECT_TRUE(dialogs.shown().empty());
  // Lets the writer go.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  ::close(reader);
}

}  // namespace
}  // namespace zorvel::ui
