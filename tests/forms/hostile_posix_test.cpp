// The windows under hostile trees and bad names, on real POSIX files: names
// no editor would make, files that are not regular files, trees deeper than
// any path limit and folders of hundreds of thousands of entries, and a soak
// of repeated search and deletion. Driven through the control layer alone.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime: heap bytes in use, without its quarantine.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "tests/support/windows_fixture.h"
#include "ui/forms/file_list_store.h"
#include "ui/forms/yield.h"

namespace zorvel::ui {
namespace {

using test::Exists;
using test::WriteFile;

// Bytes in use on the heap (without what a sanitizer keeps in quarantine).
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

class HostileTest : public test::WindowsTest {
 protected:
  static void SelectAllAndDelete() {
    Form1->Button9->Click();
    Form1->Button5->Click();
  }
  test::TempDir dir;
};

TEST_F(HostileTest, BadNamesAreListedShownSelectedAndDeleted) {
  const std::vector<std::string> names = {"line\nbreak", "back\\slash",         "co:lon",
                                          "-dash",       std::string(255, 'n'), "\xFF\xFE-not-utf8",
                                          "日本語.txt"};
  for (const std::string& name : names) WriteFile(dir.Join("bad/" + name), name);
  WriteFile(dir.Join("keep/untouched"), "stay");
  Search(dir.Join("bad"));
  ASSERT_EQ(Form1->ListBox1->Count(), static_cast<int>(names.size()));
  for (int row = 0; row < Form1->ListBox1->Count(); ++row) {
    Form1->ListBox1->ClearSelection();
    Form1->ListBox1->SetRunsSelected({{row, row}}, true);
    Form1->UpdateFileInfo();
    const std::string name = std::string(Form1->EntryText(row)).substr(dir.Join("bad/").size());
    EXPECT_TRUE(Form1->Edit2->DrawnBytes().starts_with(name)) << name;
  }
  EXPECT_TRUE(dialogs.shown().empty());
  SelectAllAndDelete();
  for (const std::string& name : names) EXPECT_FALSE(Exists(dir.Join("bad/" + name))) << name;
  EXPECT_TRUE(Exists(dir.Join("keep/untouched")));
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
  int deleted = 0;
  for (const std::string& text : dialogs.Texts()) deleted += text == "削除しました。";
  EXPECT_EQ(deleted, static_cast<int>(names.size()));
}

TEST_F(HostileTest, FilesThatAreNotRegularAreListedAndNeverBlockThePanel) {
  ASSERT_EQ(::mkfifo(dir.Join("fifo").c_str(), 0644), 0);
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir.Join("sock");
  socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  if (::mknod(dir.Join("null-device").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    ::close(s);
    GTEST_SKIP() << "making a device node needs CAP_MKNOD, which this run lacks";
  }
  Search(dir.path());
  ASSERT_EQ(Listed(), (Paths{dir.Join("fifo"), dir.Join("null-device"), dir.Join("sock")}));
  for (int row = 0; row < 3; ++row) {
    Form1->ListBox1->ClearSelection();
    Form1->ListBox1->SetRunsSelected({{row, row}}, true);
    Form1->UpdateFileInfo();  // returns: nothing waits for a writer or a device
    // None is opened: size and times stay, the box says so.
    EXPECT_EQ(Form1->Edit2->Text(), "ファイルが開けず、ファイル内容が読み込めませんでした。");
    EXPECT_NE(Form1->Label_UpdateDate->Caption(), "－");
  }
  EXPECT_TRUE(dialogs.shown().empty());
  ::close(s);
}

TEST_F(HostileTest, AChainOfTwoThousandFoldersIsSearchedShownAndDeletedWithoutLeaks) {
  const std::string deepest = test::MakeDeepChain(dir.path(), 2000, "deep-folder", "bottom.txt");
  ASSERT_GT(deepest.size(), 20000u);
  const int descriptors = test::OpenDescriptorCount();
  Search(dir.path());
  EXPECT_EQ(Listed(), Paths{deepest});
  EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
  Form1->ListBox1->SetRunsSelected({{0, 0}}, true);
  Form1->UpdateFileInfo();
  EXPECT_EQ(Form1->Label_FileSize->Caption(), "");
  EXPECT_NE(Form1->Label_UpdateDate->Caption(), "－");
  EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
  Form1->Button5->Click();
  EXPECT_EQ(dialogs.Texts().back(), "削除しました。");
  EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
  Search(dir.path());
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
}

TEST_F(HostileTest, AFolderOfTwoHundredThousandFilesIsSearchedAndDeletedInABatch) {
  // Real pacing for this size: flushes and yields as the program makes them.
  SetYieldIntervalMs(10);
  FileListStore::SetFlushIntervalMs(250);
  const std::string wide = dir.Join("wide");
  test::MakeDirs(wide);
  constexpr int kFiles = 200000;
  for (int i = 0; i < kFiles; ++i) WriteFile(wide + "/file-" + std::to_string(i));
  dialogs.KeepCountsOnly();
  const int descriptors = test::OpenDescriptorCount();
  Search(wide, false);
  EXPECT_EQ(Form1->ListBox1->Count(), kFiles);
  EXPECT_EQ(Form1->Edit2->Text(), "全 200000 ファイル");
  SelectAllAndDelete();
  SetYieldIntervalMs(0);
  FileListStore::SetFlushIntervalMs(0);
  EXPECT_EQ(dialogs.count(), 2 * kFiles);  // a question and a report per file
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
  EXPECT_EQ(Form1->Edit2->Text(), "全 0 ファイル");
  EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
}

TEST_F(HostileTest, TwentyRoundsOfSearchSelectAndDeleteNeitherLeakNorGrow) {
  const std::string tree = dir.Join("soak");
  std::size_t heap_after_warm_up = 0;
  int descriptors = 0;
  dialogs.KeepCountsOnly();
  for (int round = 0; round < 20; ++round) {
    for (int folder = 0; folder < 5; ++folder) {
      for (int file = 0; file < 40; ++file) {
        WriteFile(tree + "/d" + std::to_string(folder) + "/f" + std::to_string(file), "content");
      }
    }
    Search(tree);
    ASSERT_EQ(Form1->ListBox1->Count(), 200) << "round " << round;
    SelectAllAndDelete();
    ASSERT_EQ(Form1->ListBox1->Count(), 0) << "round " << round;
    vcl::ProcessMessages();
    if (round == 2) {
      heap_after_warm_up = HeapInUse();
      descriptors = test::OpenDescriptorCount();
    }
  }
  EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
  EXPECT_LT(HeapInUse(), heap_after_warm_up + (1u << 20)) << "heap grew across rounds";
}

}  // namespace
}  // namespace zorvel::ui
