// The move on Windows: paths longer than the ordinary calls take, a second
// drive letter, names that differ only in case.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/move.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/recording_move_prompt.h"

namespace zorvel {
namespace {

using test::Contents;
using test::Exists;
using test::TempDir;
using test::WriteFile;

TEST(MoveWindows, APathBeyond260CharactersMovesToAFolderBeyond260Characters) {
  TempDir dir;
  const std::string level(100, 'l');
  const std::string from = dir.Join("from/" + level + "/" + level + "/" + level + "/f.txt");
  const std::string to = dir.Join("to/" + level + "/" + level + "/" + level);
  ASSERT_GT(from.size(), 260u);
  ASSERT_GT(to.size(), 260u);
  WriteFile(from, "long");
  test::MakeDirs(to);
  MoveDestination destination;
  ASSERT_TRUE(destination.Open(to).ok());
  ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  test::RecordingMovePrompt prompt;
  destination.MoveListedPath(from, prompt);
  EXPECT_EQ(prompt.moved, std::vector<std::string>{to + "\\f.txt"});
  EXPECT_FALSE(Exists(from));
  EXPECT_EQ(Contents(to + "\\f.txt"), "long");
  const std::string header = "\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\t状態\r\n";
  EXPECT_EQ(Contents(destination.log_path()), header + EscapeLogField(from) + "\t" +
                                                  EscapeLogField(to + "\\f.txt") + "\t4\t移動\r\n");
}

TEST(MoveWindows, ANameTakenInAnotherCaseIsTaken) {
  TempDir from;
  TempDir to;
  WriteFile(to.Join("A.TXT"), "old");
  WriteFile(from.Join("a.txt"), "new");
  MoveDestination destination;
  ASSERT_TRUE(destination.Open(to.path()).ok());
  ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  test::RecordingMovePrompt prompt;
  destination.MoveListedPath(from.Join("a.txt"), prompt);
  EXPECT_EQ(prompt.moved, std::vector<std::string>{to.Join("a (2).txt")});
  EXPECT_EQ(Contents(to.Join("A.TXT")), "old");
  EXPECT_EQ(Contents(to.Join("a (2).txt")), "new");
}

// A folder on a second drive letter, removed with the object: on the drive
// that ZORVEL_TEST_SECOND_DRIVE names ("Y:", mapped by scripts/test-windows
// in the Wine prefix), else on a letter defined here for a temporary folder.
class SecondDrive {
 public:
  SecondDrive() {
    if (const char* drive = std::getenv("ZORVEL_TEST_SECOND_DRIVE"); drive != nullptr) {
      folder_ =
          std::string(drive) + "\\zorvel-move-test-" + std::to_string(::GetCurrentProcessId());
      if (::CreateDirectoryW(test::LongPathW(folder_).c_str(), nullptr)) return;
      folder_.clear();
      return;
    }
    const DWORD used = ::GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'X'; ++letter) {
      if ((used & (1u << (letter - L'A'))) != 0) continue;
      const std::wstring target = test::LongPathW(target_.path()).substr(4);  // without "\\?\"
      const wchar_t device[3] = {letter, L':', L'\0'};
      if (!::DefineDosDeviceW(0, device, target.c_str())) return;
      letter_ = letter;
      folder_ = std::string(1, static_cast<char>(letter)) + ":";
      return;
    }
  }
  ~SecondDrive() {
    if (letter_ != 0) {
      const wchar_t device[3] = {letter_, L':', L'\0'};
      ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, device, nullptr);
    } else if (!folder_.empty()) {
      test::RemoveTree(folder_);
    }
  }
  // The folder, without a trailing separator ("Q:" for a drive's root);
  // empty when there is none.
  const std::string& folder() const { return folder_; }

 private:
  TempDir target_;
  wchar_t letter_ = 0;
  std::string folder_;
};

TEST(MoveWindows, ToAnotherDriveTheFileIsMovedOrCopiedAndItsSourceDeleted) {
  TempDir from;
  SecondDrive drive;
  if (drive.folder().empty()) GTEST_SKIP() << "no second drive letter";
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "rename");
    const std::string name = copy ? "copied.txt" : "renamed.txt";
    WriteFile(from.Join(name), name);
    MoveDestination destination;
    ASSERT_TRUE(destination.Open(drive.folder() + "\\").ok()) << drive.folder();
    // One log a pass: the second of the same second takes a numbered name.
    ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
    test::RecordingMovePrompt prompt;
    MoveHooks hooks;
    // Wine maps every drive to one Linux file system, and a drive letter
    // given to a folder is on its volume: the copy is what a drive on
    // another volume gets.
    hooks.copy_always = copy;
    destination.MoveListedPath(from.Join(name), prompt, nullptr, hooks);
    EXPECT_EQ(prompt.moved, std::vector<std::string>{drive.folder() + "\\" + name})
        << (prompt.failures.empty() ? std::string()
                                    : prompt.failures[0].call + std::string(" ") +
                                          std::to_string(prompt.failures[0].native));
    EXPECT_FALSE(Exists(from.Join(name)));
    EXPECT_EQ(Contents(drive.folder() + "\\" + name), name);
  }
}

}  // namespace
}  // namespace zorvel
