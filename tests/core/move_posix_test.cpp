// The move's cases that need Linux: paths beyond PATH_MAX, a second file
// system, names that are not UTF-8, hard links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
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
  // Opens the folder as a handle and then the file relative to it, so no call is given the whole
  // path and paths beyond PATH_MAX still work.
  UniqueHandle dir;
  if (!OpenFolderForCalls(folder, &dir).ok()) return "<no folder>";
  UniqueHandle file;
  if (!OpenRegularForReading(dir.get(), name, &file).ok()) return "<missing>";
  // Reads at most 64 KiB: the buffer is sized first, then cut to the count that ReadAtMost
  // returns.
  std::string content(64 * 1024, '\0');
  content.resize(ReadAtMost(file.get(), content.data(), content.size()));
  return content;
}

TEST(MovePosix, AFileBeyondPathMaxMovesToAFolderBeyondPathMax) {
  TempDir dir;
  test::MakeDirs(dir.Join("from"));
  test::MakeDirs(dir.Join("to"));
  // Twenty-five levels of 200-character names give well over 5000 bytes, which the assertions
  // below compare against PATH_MAX.
  const std::string deep =
      test::MakeDeepChain(dir.Join("from"), 25, std::string(200, 's'), "f.bin");
  const std::string target_leaf =
      test::MakeDeepChain(dir.Join("to"), 25, std::string(200, 't'), "marker");
  // The chain ends in a marker file; cutting at the last slash leaves the deep folder itself.
  const std::string target = target_leaf.substr(0, target_leaf.rfind('/'));
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  ASSERT_GT(target.size(), static_cast<std::size_t>(PATH_MAX));

  MoveDestination destination;
  ASSERT_TRUE(destination.Open(target).ok());
  ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  test::RecordingMovePrompt prompt;
  destination.MoveListedPath(deep, prompt);
  ASSERT_EQ(prompt.moved, std::vector<std::string>{target + "/f.bin"});
  // The moved file is empty, which matches the size 0 in its log line.
  EXPECT_EQ(ContentAt(target, "f.bin"), "");
  EXPECT_EQ(ContentAt(deep.substr(0, deep.rfind('/')), "f.bin"), "<missing>");
  // The log lies in the destination folder and is named from the stamp passed to StartLog. It
  // holds the byte order mark, the header, then one tab-separated line per moved file.
  EXPECT_EQ(ContentAt(target, "zorvel-移動-20261217-000000.tsv"),
            "\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\t状態\n" + deep + "\t" + target +
                "/f.bin\t0\t移動\n");
}

// A folder on another file system than TempDir's: /dev/shm (tmpfs), when
// it is one.
class SecondFileSystem {
 public:
  SecondFileSystem() {
    std::string pattern = "/dev/shm/zorvel-test-XXXXXX";
    // mkdtemp fills in the X's in place; on failure path_ stays empty, which PathApartFrom reports
    // as no second file system.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~SecondFileSystem() {
    if (!path_.empty()) test::RemoveTree(path_);
  }
  // Empty when there is none, or it is the file system of `other`.
  std::string PathApartFrom(const std::string& other) const {
    struct stat a {};
    struct stat b {};
    // An equal st_dev means both paths lie on one file system, so the folder is not apart.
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
  // Size 6 is the byte length of "across".
  EXPECT_EQ(Contents(destination.log_path()), "\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\t状態\n" +
                                                  dir.Join("sub/a.txt") + "\t" + other +
                                                  "/a.txt\t6\t移動\n");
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
  // Every call after bytes have been written fails, so the copy breaks partway and the failure is
  // reported as ENOSPC.
  hooks.write_fails = [](unsigned long long written) { return written > 0; };
  destination.MoveListedPath(dir.Join("a.bin"), prompt, nullptr, hooks);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, ENOSPC);
  // The source keeps its full content and no partial copy remains in the destination.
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
  // The file keeps its raw name. Only the log escapes the 0xFF byte as %FF and the tab as %09,
  // since a tab would otherwise split the tab-separated columns.
  EXPECT_EQ(Contents(destination.log_path()), "\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\t状態\n" +
                                                  from.path() + "/bad%FF%09name\t" + to.path() +
                                                  "/bad%FF%09name\t1\t移動\n");
}

TEST(MovePosix, TwoListedNamesOfOneFileMoveItOnce) {
  TempDir from;
  TempDir to;
  WriteFile(from.Join("a"), "one");
  // a and b are two names of one inode, so the second listed path is refused instead of being
  // moved again.
  ASSERT_EQ(::link(from.Join("a").c_str(), from.Join("b").c_str()), 0);
  MoveDestination destination;
  ASSERT_TRUE(destination.Open(to.path()).ok());
  ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  test::RecordingMovePrompt prompt;
  destination.MoveListedPath(from.Join("a"), prompt);
  destination.MoveListedPath(from.Join("b"), prompt);
  EXPECT_EQ(prompt.moved, std::vector<std::string>{to.Join("a")});
  EXPECT_EQ(prompt.refusals, std::vector<MoveRefusal>{MoveRefusal::kAlreadyMoved});
  // b still holds the content because it was left in place.
  EXPECT_EQ(Contents(from.Join("b")), "one");
}

TEST(MovePosix, ALogThatCannotBeCreatedIsAFailureAndLeavesNothing) {
  TempDir to;
  // Read and execute without write, so the log cannot be created in the folder.
  ASSERT_EQ(::chmod(to.path().c_str(), 0500), 0);
  MoveDestination destination;
  ASSERT_TRUE(destination.Open(to.path()).ok());
  SysResult started;
  {
    // Root would pass the permission check; dropping the DAC capabilities makes the refusal EACCES
    // for any user.
    test::DropDacCapabilities unprivileged;
    started = destination.StartLog("20261217-000000");
  }
  ::chmod(to.path().c_str(), 0700);
  EXPECT_EQ(started.error, EACCES);
  EXPECT_EQ(started.path, to.Join("zorvel-移動-20261217-000000.tsv"));
  EXPECT_TRUE(test::ListNames(to.path()).empty());
}

// A destination on /dev/shm and its log, for the copies across real file
// systems; skipped where /dev/shm is no other file system.
class CopyAcrossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    other = shm.PathApartFrom(dir.path());
    // Skipping in SetUp skips the test body, since there is no folder on a second file system to
    // move to.
    if (other.empty()) GTEST_SKIP() << "no second file system (/dev/shm) apart from " << dir.path();
    ASSERT_TRUE(destination.Open(other).ok());
    ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
  }
  std::string LogLines() const {
    const std::string log = Contents(destination.log_path());
    // Drops the first line, the header, and keeps only the files' lines.
    return log.substr(log.find('\n') + 1);
  }
  // The names in the destination but the log.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const std::string& name : test::ListNames(other))
      if (!name.starts_with("zorvel-移動-")) names.push_back(name);
    return names;
  }

  TempDir dir;
  SecondFileSystem shm;
  std::string other;
  MoveDestination destination;
  test::RecordingMovePrompt prompt;
};

// Rewrites one byte of `path` in place: same size, new content.
void RewriteInPlace(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Byte 10 turns into 'N' while the size stays the same, so only the content shows the change.
  ASSERT_EQ(::pwrite(fd, "N", 1, 10), 1);
  ::close(fd);
}

TEST_F(CopyAcrossTest, ASourceRewrittenDuringOrAfterItsCopyStaysAndTheCopyGoes) {
  const std::string content(3 * 1024 * 1024, 'o');
  std::string rewritten = content;
  // This is the expected source content after either rewrite.
  rewritten[10] = 'N';
  // During the copy, and after the copy was checked and named but before
  // the source is deleted.
  for (const bool during : {true, false}) {
    SCOPED_TRACE(during ? "during the copy" : "before the deletion");
    // The prompt is cleared each round so the checks below see only this file's results.
    prompt = {};
    const std::string name = during ? "during.bin" : "after.bin";
    WriteFile(dir.Join(name), content);
    MoveHooks hooks;
    if (during) {
      hooks.write_fails = [&](unsigned long long written) {
        // At exactly 1 MiB written the source changes mid-copy; returning false keeps the write
        // itself from failing.
        if (written == 1024 * 1024) RewriteInPlace(dir.Join(name));
        return false;
      };
    } else {
      // In this case the copy is whole and named before the source changes.
      hooks.before_source_deleted = [&] { RewriteInPlace(dir.Join(name)); };
    }
    destination.MoveListedPath(dir.Join(name), prompt, nullptr, hooks);
    EXPECT_EQ(prompt.refusals, std::vector<MoveRefusal>{MoveRefusal::kSourceChanged});
    EXPECT_TRUE(prompt.moved.empty());
    EXPECT_EQ(Contents(dir.Join(name)), rewritten);
    // Either way the copy is removed and the source is kept.
    EXPECT_TRUE(Others().empty());
  }
  // Only the copy that was named has its line, and the line of its failure.
  const std::string to = other + "/after.bin";
  // 3145728 = 3 × 1024 × 1024. The after case logs its move once the copy is named, then logs its
  // failure.
  EXPECT_EQ(LogLines(), dir.Join("after.bin") + "\t" + to + "\t3145728\t移動\n" +
                            dir.Join("after.bin") + "\t" + to + "\t3145728\t失敗\n");
}

TEST_F(CopyAcrossTest, ACopyIsWrittenUnderATemporaryNameAndAStopRemovesIt) {
  const std::string content(5 * 1024 * 1024, 'p');
  WriteFile(dir.Join("a.bin"), content);
  WriteFile(dir.Join("b.bin"), "b");
  std::vector<std::vector<std::string>> seen;
  MoveHooks hooks;
  // Each write records what the destination then holds besides the log.
  hooks.write_fails = [&](unsigned long long) {
    seen.push_back(Others());
    return false;
  };
  int checks = 0;
  // The third check asks for the stop; by then two writes had happened, both under the temporary
  // name.
  destination.SetStopCheck([&] { return ++checks == 3; });
  destination.MoveListedPath(dir.Join("a.bin"), prompt, nullptr, hooks);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(seen, std::vector<std::vector<std::string>>(2, {"~zorvel-move-1.part"}));
  EXPECT_EQ(prompt.refusals, std::vector<MoveRefusal>{MoveRefusal::kInterrupted});
  EXPECT_EQ(Contents(dir.Join("a.bin")), content);
  EXPECT_TRUE(Others().empty());
  // The interrupted copy never got its name, so it wrote no log line.
  EXPECT_EQ(LogLines(), "");

  // Whole and checked, the copy takes its name.
  destination.SetStopCheck(nullptr);
  seen.clear();
  // Just before the rename, the temporary name is still the only one, and the hook is given that
  // name.
  hooks.before_copy_named = [&](NativeHandle, std::string_view name) {
    EXPECT_EQ(name, "~zorvel-move-1.part");
    seen.push_back(Others());
  };
  destination.MoveListedPath(dir.Join("a.bin"), prompt, nullptr, hooks);
  EXPECT_EQ(seen.back(), std::vector<std::string>{"~zorvel-move-1.part"});
  // The first attempt was interrupted, so moved holds only this second, successful one.
  EXPECT_EQ(prompt.moved, std::vector<std::string>{other + "/a.bin"});
  EXPECT_EQ(Others(), std::vector<std::string>{"a.bin"});
  EXPECT_EQ(Contents(other + "/a.bin"), content);
}

TEST_F(CopyAcrossTest, ANameTakenDuringTheCopyGivesTheNextNumberAndReplacesNothing) {
  WriteFile(dir.Join("a.txt"), "mine");
  MoveHooks hooks;
  // Another file takes the name between the end of the copy and its naming.
  hooks.before_copy_named = [&](NativeHandle, std::string_view) {
    WriteFile(other + "/a.txt", "theirs");
  };
  // The file's line is in the log as soon as it has its name.
  std::string logged;
  hooks.before_source_deleted = [&] { logged = LogLines(); };
  destination.MoveListedPath(dir.Join("a.txt"), prompt, nullptr, hooks);
  // The line is logged before the source is deleted, with the name the copy actually got.
  EXPECT_EQ(logged, dir.Join("a.txt") + "\t" + other + "/a (2).txt\t4\t移動\n");
  EXPECT_EQ(prompt.moved, std::vector<std::string>{other + "/a (2).txt"});
  EXPECT_EQ(Contents(other + "/a.txt"), "theirs");
  EXPECT_EQ(Contents(other + "/a (2).txt"), "mine");
  EXPECT_FALSE(Exists(dir.Join("a.txt")));
}

TEST_F(CopyAcrossTest, TheHolesOfASparseFileStayHoles) {
  const std::string path = dir.Join("sparse.img");
  // The file is 256 MiB long, with 1 MiB of data at 64 MiB and three bytes at the end; the rest
  // are holes.
  constexpr off_t kSize = 256 * 1024 * 1024;
  const std::string data(1024 * 1024, 'd');
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), 64 * 1024 * 1024),
              static_cast<ssize_t>(data.size()));
    ASSERT_EQ(::pwrite(fd, "end", 3, kSize - 3), 3);
    ::close(fd);
  }
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // st_blocks counts 512-byte units. More than 8 MiB allocated means the file system filled the
  // holes, so the test cannot tell anything.
  if (before.st_blocks * 512 > 8 * 1024 * 1024) GTEST_SKIP() << "this file system keeps no holes";
  destination.MoveListedPath(path, prompt);
  ASSERT_EQ(prompt.moved, std::vector<std::string>{other + "/sparse.img"});
  struct stat after {};
  ASSERT_EQ(::stat((other + "/sparse.img").c_str(), &after), 0);
  EXPECT_EQ(after.st_size, kSize);
  // The copy must also stay below 8 MiB allocated, far under its 256 MiB size.
  EXPECT_LT(after.st_blocks * 512, 8 * 1024 * 1024) << "blocks " << after.st_blocks;
  const int fd = ::open((other + "/sparse.img").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string read(data.size(), '\0');
  EXPECT_EQ(::pread(fd, read.data(), read.size(), 64 * 1024 * 1024),
            static_cast<ssize_t>(read.size()));
  EXPECT_EQ(read, data);
  // Four zeroed bytes leave a terminator after the three bytes read, for EXPECT_STREQ.
  char tail[4] = {};
  EXPECT_EQ(::pread(fd, tail, 3, kSize - 3), 3);
  EXPECT_STREQ(tail, "end");
  // Offset 1000 lies in a hole and reads as zeros.
  EXPECT_EQ(::pread(fd, tail, 3, 1000), 3);
  EXPECT_EQ(std::string(tail, 3), std::string(3, '\0'));
  ::close(fd);
}

// Whether `folder`'s file system takes the extended attribute `name`.
bool TakesAttribute(const std::string& folder, const char* name) {
  // A throwaway file in the folder shows whether setxattr with this name succeeds there; it is
  // removed either way.
  const std::string probe = folder + "/xattr-probe";
  WriteFile(probe, "");
  const bool takes = ::setxattr(probe.c_str(), name, "v", 1, 0) == 0;
  ::unlink(probe.c_str());
  return takes;
}

std::string AttributeOf(const std::string& path, const char* name) {
  char value[64];
  const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(size));
}

TEST_F(CopyAcrossTest, AsRootTheOwnerModeAndExtendedAttributesAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a file another owner";
  const std::string path = dir.Join("theirs.txt");
  WriteFile(path, "private");
  ASSERT_EQ(::chown(path.c_str(), 4242, 4343), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  std::vector<const char*> names;
  // Trusted attributes need privilege; each name is used only where both file systems take it.
  for (const char* name : {"user.zorvel", "trusted.zorvel"}) {
    if (!TakesAttribute(dir.path(), name) || !TakesAttribute(other, name)) continue;
    ASSERT_EQ(::setxattr(path.c_str(), name, name, std::strlen(name), 0), 0);
    names.push_back(name);
  }
  if (names.empty()) GTEST_SKIP() << "no extended attribute both file systems take";
  destination.MoveListedPath(path, prompt);
  ASSERT_EQ(prompt.moved, std::vector<std::string>{other + "/theirs.txt"});
  // Running as root, the owner, the mode and every attribute set are kept, so nothing is reported
  // as not kept.
  EXPECT_TRUE(prompt.not_kept.empty());
  struct stat st {};
  ASSERT_EQ(::stat((other + "/theirs.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, 4343u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  for (const char* name : names) EXPECT_EQ(AttributeOf(other + "/theirs.txt", name), name) << name;
}

TEST_F(CopyAcrossTest, WhatAUserMayNotKeepIsReportedAndTheFileStillMoves) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as two other users";
  // A file of user 4343 with an attribute only the system may set, moved by
  // user 4242: the copy is 4242's and has no such attribute.
  const std::string path = dir.Join("theirs.txt");
  WriteFile(path, "shared");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  // The security attribute is set while root still owns the file, before the file is given to user
  // 4343.
  const bool with_attribute = TakesAttribute(other, "security.zorvel") &&
                              ::setxattr(path.c_str(), "security.zorvel", "s", 1, 0) == 0;
  ASSERT_EQ(::chown(path.c_str(), 4343, 4343), 0);
  // Both folders are opened to everyone, so user 4242 can remove the source and create the copy.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(other.c_str(), 0777), 0);
  // The destination was opened as root: a process of the user opens it anew.
  const pid_t child = ::fork();
  // The child ends through _exit on every path, which skips exit handlers and static destructors
  // that belong to the parent's test run.
  if (child == 0) {
    // The group is changed first, since after setuid the process can no longer change it.
    if (::setgid(4242) != 0 || ::setuid(4242) != 0) ::_exit(10);
    MoveDestination as_user;
    test::RecordingMovePrompt user_prompt;
    // Each distinct exit code names the step that failed, and the parent reads it back.
    if (!as_user.Open(other).ok() || !as_user.StartLog("20261217-000001").ok()) ::_exit(11);
    as_user.MoveListedPath(path, user_prompt);
    if (user_prompt.moved.size() != 1) ::_exit(12);
    // Changing the owner needs privilege the user lacks, so exactly one report with owner set is
    // expected. Its attributes flag is set only where the security attribute existed.
    if (user_prompt.not_kept.size() != 1 || !user_prompt.not_kept[0].owner) ::_exit(13);
    if (user_prompt.not_kept[0].attributes != with_attribute) ::_exit(14);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat st {};
  ASSERT_EQ(::stat((other + "/theirs.txt").c_str(), &st), 0);
  // The copy belongs to the moving user, while the mode 0644 carries over.
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(Contents(other + "/theirs.txt"), "shared");
  EXPECT_FALSE(Exists(path));
}

// The log's name no longer holding the log stops the move at the next file,
// by a rename and by a copy, whatever took the name.
TEST(MovePosix, ALogDeletedOrRenamedOrReplacedStopsTheMove) {
  static const struct {
    const char* what;
    bool copy;
  } cases[] = {{"delete", false}, {"rename", false}, {"replace", false},
               {"delete", true},  {"rename", true},  {"replace", true}};
  // Each case gets fresh folders and its own destination, so one case's change to the log never
  // reaches the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.copy ? " copy" : " rename"));
    TempDir from;
    TempDir to;
    for (const char* name : {"1", "2", "3"}) WriteFile(from.Join(name), name);
    MoveDestination destination;
    ASSERT_TRUE(destination.Open(to.path()).ok());
    ASSERT_TRUE(destination.StartLog("20261217-000000").ok());
    const std::string log = destination.log_path();
    test::RecordingMovePrompt prompt;
    MoveHooks hooks;
    // copy_always makes the move copy even within one file system, so both ways of moving meet the
    // changed log.
    hooks.copy_always = c.copy;
    destination.MoveListedPath(from.Join("1"), prompt, nullptr, hooks);
    // After one successful move, the log's name is deleted, renamed elsewhere, or renamed and then
    // filled by another file.
    if (std::string(c.what) == "delete") {
      ASSERT_EQ(::unlink(log.c_str()), 0);
    } else {
      test::MovePath(log, to.Join("elsewhere.tsv"));
      if (std::string(c.what) == "replace") WriteFile(log, "another");
    }
    destination.MoveListedPath(from.Join("2"), prompt, nullptr, hooks);
    destination.MoveListedPath(from.Join("3"), prompt, nullptr, hooks);
    EXPECT_EQ(prompt.moved, std::vector<std::string>{to.Join("1")});
    // Each of the two later moves reports the log failure and moves nothing; the first report
    // names the original log path.
    ASSERT_EQ(prompt.log_failures.size(), 2u);
    EXPECT_EQ(prompt.log_failures[0].path, log);
    EXPECT_EQ(Contents(from.Join("2")), "2");
    EXPECT_EQ(Contents(from.Join("3")), "3");
    EXPECT_FALSE(Exists(to.Join("2")));
  }
}

TEST(MovePosix, ADestinationSwappedForALinkIsNoLongerTheOneNamed) {
  TempDir dir;
  test::MakeDirs(dir.Join("chosen"));
  test::MakeDirs(dir.Join("elsewhere"));
  MoveDestination destination;
  ASSERT_TRUE(destination.Open(dir.Join("chosen")).ok());
  EXPECT_TRUE(destination.StillNamed());
  // The chosen folder is renamed, and a symbolic link to another folder is put under its old name.
  test::MovePath(dir.Join("chosen"), dir.Join("chosen.old"));
  ASSERT_EQ(::symlink(dir.Join("elsewhere").c_str(), dir.Join("chosen").c_str()), 0);
  // The name now leads somewhere else, so the opened destination no longer counts as named.
  EXPECT_FALSE(destination.StillNamed());
  // A link chosen as such names its folder as long as it leads there.
  MoveDestination through_link;
  ASSERT_TRUE(through_link.Open(dir.Join("chosen")).ok());
  EXPECT_TRUE(through_link.StillNamed());
}

}  // namespace
}  // namespace zorvel
