// The move's cases that need Linux: paths beyond PATH_MAX, a second file
// system, names that are not UTF-8, hard links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/move.h"
#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/recording_move_prompt.h"

namespace zorvel {
namespace {

using test::Contents;
using test::Exists;
using test::TempDir;
using test::WriteFile;

// The content of the file `name` of the folder `folder` (any path length).
std::string ContentAt(const std::string& folder, const char* name) {
  UniqueHandle dir;
  if (!OpenFolderForCalls(folder, &dir).ok()) return "<no folder>";
  UniqueHandle file;
  if (!OpenRegularForReading(dir.get(), name, &file).ok()) return "<missing>";
  std::string content(64 * 1024, '\0');
  content.resize(ReadAtMost(file.get(), content.data(), content.size()));
  return content;
}

TEST(MovePosix, AFileBeyondPathMaxMovesToAFolderBeyondPathMax) {
  TempDir dir;
  test::MakeDirs(dir.Join("from"));
  test::MakeDirs(dir.Join("to"));
  const std::string deep =
      test::MakeDeepChain(dir.Join("from"), 25, std::string(200, 's'), "f.bin");
  const std::string target_leaf =
      test::MakeDeepChain(dir.Join("to"), 25, std::string(200, 't'), "marker");
  const std::string target = target_leaf.substr(0, target_leaf.rfind('/'));
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  ASSERT_GT(target.size(), static_cast<std::size_t>(PATH_MAX));

  MoveDestination destination;
  ASSERT_TRUE(destination.Open(target).ok());
  ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  test::RecordingMovePrompt prompt;
  destination.MoveListedPath(deep, prompt);
  ASSERT_EQ(prompt.moved, std::vector<std::string>{target + "/f.bin"});
  EXPECT_EQ(ContentAt(target, "f.bin"), "");
  EXPECT_EQ(ContentAt(deep.substr(0, deep.rfind('/')), "f.bin"), "<missing>");
  EXPECT_EQ(ContentAt(target, "zorvel-移動-20261217-000000.tsv"),
            "\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\n" + deep + "\t" + target + "/f.bin\t0\n");
}

// A folder on another file system than TempDir's: /dev/shm (tmpfs), when
// it is one.
class SecondFileSystem {
 public:
  SecondFileSystem() {
    std::string pattern = "/dev/shm/zorvel-test-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~SecondFileSystem() {
    if (!path_.empty()) test::RemoveTree(path_);
  }
  // Empty when there is none, or it is the file system of `other`.
  std::string PathApartFrom(const std::string& other) const {
    struct stat a {};
    struct stat b {};
    if (path_.empty() || ::stat(path_.c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 ||
        a.st_dev == b.st_dev) {
      return {};
    }
    return path_;
  }

 private:
  std::string path_;
};

TEST(MovePosix, AcrossRealFileSystemsTheFileIsCopiedAndTheSourceDeleted) {
  TempDir dir;
  SecondFileSystem shm;
  const std::string other = shm.PathApartFrom(dir.path());
  if (other.empty()) GTEST_SKIP() << "no second file system (/dev/shm) apart from " << dir.path();
  WriteFile(dir.Join("sub/a.txt"), "across");
  ::chmod(dir.Join("sub/a.txt").c_str(), 0640);
  test::SetModifiedTime(dir.Join("sub/a.txt"), 1400000000, 500);
  MoveDestination destination;
  ASSERT_TRUE(destination.Open(other).ok());
  ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  test::RecordingMovePrompt prompt;
  destination.MoveListedPath(dir.Join("sub/a.txt"), prompt);
  ASSERT_EQ(prompt.moved, std::vector<std::string>{other + "/a.txt"});
  EXPECT_FALSE(Exists(dir.Join("sub/a.txt")));
  EXPECT_EQ(Contents(other + "/a.txt"), "across");
  struct stat st {};
  ASSERT_EQ(::stat((other + "/a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1400000000);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Contents(destination.log_path()), "\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\n" +
                                                  dir.Join("sub/a.txt") + "\t" + other +
                                                  "/a.txt\t6\n");
}

TEST(MovePosix, AcrossRealFileSystemsAFailingWriteLeavesTheSourceAndNoCopy) {
  TempDir dir;
  SecondFileSystem shm;
  const std::string other = shm.PathApartFrom(dir.path());
  if (other.empty()) GTEST_SKIP() << "no second file system (/dev/shm) apart from " << dir.path();
  const std::string content(1024 * 1024 + 3, 'x');
  WriteFile(dir.Join("a.bin"), content);
  MoveDestination destination;
  ASSERT_TRUE(destination.Open(other).ok());
  ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  test::RecordingMovePrompt prompt;
  MoveHooks hooks;
  hooks.write_fails = [](unsigned long long written) { return written > 0; };
  destination.MoveListedPath(dir.Join("a.bin"), prompt, nullptr, hooks);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, ENOSPC);
  EXPECT_EQ(Contents(dir.Join("a.bin")), content);
  EXPECT_FALSE(Exists(other + "/a.bin"));
}

TEST(MovePosix, ANameThatIsNotUtf8OrHoldsATabIsLoggedEscaped) {
  TempDir from;
  TempDir to;
  WriteFile(from.Join("bad\xFF\tname"), "b");
  MoveDestination destination;
  ASSERT_TRUE(destination.Open(to.path()).ok());
  ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  test::RecordingMovePrompt prompt;
  destination.MoveListedPath(from.Join("bad\xFF\tname"), prompt);
  ASSERT_EQ(prompt.moved.size(), 1u);
  EXPECT_EQ(Contents(to.Join("bad\xFF\tname")), "b");
  EXPECT_EQ(Contents(destination.log_path()), "\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\n" +
                                                  from.path() + "/bad%FF%09name\t" + to.path() +
                                                  "/bad%FF%09name\t1\n");
}

TEST(MovePosix, TwoListedNamesOfOneFileMoveItOnce) {
  TempDir from;
  TempDir to;
  WriteFile(from.Join("a"), "one");
  ASSERT_EQ(::link(from.Join("a").c_str(), from.Join("b").c_str()), 0);
  MoveDestination destination;
  ASSERT_TRUE(destination.Open(to.path()).ok());
  ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  test::RecordingMovePrompt prompt;
  destination.MoveListedPath(from.Join("a"), prompt);
  destination.MoveListedPath(from.Join("b"), prompt);
  EXPECT_EQ(prompt.moved, std::vector<std::string>{to.Join("a")});
  EXPECT_EQ(prompt.refusals, std::vector<MoveRefusal>{MoveRefusal::kAlreadyMoved});
  EXPECT_EQ(Contents(from.Join("b")), "one");
}

TEST(MovePosix, ALogThatCannotBeCreatedIsAFailureAndLeavesNothing) {
  TempDir to;
  ASSERT_EQ(::chmod(to.path().c_str(), 0500), 0);
  MoveDestination destination;
  ASSERT_TRUE(destination.Open(to.path()).ok());
  SysResult started;
  {
    test::DropDacCapabilities unprivileged;
    started = destination.StartLog("20261217-000000");
  }
  ::chmod(to.path().c_str(), 0700);
  EXPECT_EQ(started.error, EACCES);
  EXPECT_EQ(started.path, to.Join("zorvel-移動-20261217-000000.tsv"));
  EXPECT_TRUE(test::ListNames(to.path()).empty());
}

}  // namespace
}  // namespace zorvel
