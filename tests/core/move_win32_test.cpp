// The move on Windows: paths longer than the ordinary calls take, a second
// drive letter, names that differ only in case.
#include <windows.h>

#include <gtest/gtest.h>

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
  const std::string header = "\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\r\n";
  EXPECT_EQ(Contents(destination.log_path()),
            header + EscapeLogField(from) + "\t" + EscapeLogField(to + "\\f.txt") + "\t4\r\n");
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

// A drive letter of its own for a folder, for the life of the object.
class SecondDrive {
 public:
  explicit SecondDrive(const std::string& folder) {
    const DWORD used = ::GetLogicalDrives();
    for (wchar_t letter = L'Q'; letter <= L'Z'; ++letter) {
      if ((used & (1u << (letter - L'A'))) != 0) continue;
      const std::wstring target = test::LongPathW(folder).substr(4);  // without "\\?\"
      const wchar_t device[3] = {letter, L':', L'\0'};
      if (!::DefineDosDeviceW(0, device, target.c_str())) return;
      letter_ = letter;
      return;
    }
  }
  ~SecondDrive() {
    if (letter_ == 0) return;
    const wchar_t device[3] = {letter_, L':', L'\0'};
    ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, device, nullptr);
  }
  // "Q:", or empty when no letter could be given.
  std::string root() const {
    return letter_ == 0 ? std::string() : std::string(1, static_cast<char>(letter_)) + ":";
  }

 private:
  wchar_t letter_ = 0;
};

TEST(MoveWindows, ToAnotherDriveTheFileIsMovedOrCopiedAndItsSourceDeleted) {
  TempDir from;
  TempDir target;
  SecondDrive drive(target.path());
  if (drive.root().empty()) GTEST_SKIP() << "no drive letter could be defined";
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "rename");
    const std::string name = copy ? "copied.txt" : "renamed.txt";
    WriteFile(from.Join(name), name);
    MoveDestination destination;
    ASSERT_TRUE(destination.Open(drive.root() + "\\").ok());
    // One log a pass: the second of the same second takes a numbered name.
    ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
    test::RecordingMovePrompt prompt;
    MoveHooks hooks;
    // The drive is the same volume: the copy is what a drive on another
    // volume gets.
    hooks.copy_always = copy;
    destination.MoveListedPath(from.Join(name), prompt, nullptr, hooks);
    EXPECT_EQ(prompt.moved, std::vector<std::string>{drive.root() + "\\" + name});
    EXPECT_FALSE(Exists(from.Join(name)));
    EXPECT_EQ(Contents(target.Join(name)), name);
  }
}

}  // namespace
}  // namespace zorvel
