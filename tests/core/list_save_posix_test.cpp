// The saved list's file on a POSIX file system: the mode a new one gets,
// what an existing one keeps, and the new files a killed save left behind.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "core/list_save.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::Contents;
using test::ListNames;
using test::TempDir;
using test::WriteFile;
using Names = std::vector<std::string>;

// Uses lstat, so a symbolic link is described itself rather than its target; a failing call fails
// the test and returns a zeroed struct.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Runs Create, Write and Commit in that order and returns the first result that is not ok, or else
// Commit's.
SysResult Save(const std::string& path, const std::string& content) {
  ReplacingFile file;
  if (SysResult created = file.Create(path); !created.ok()) return created;
  if (SysResult written = file.Write(content); !written.ok()) return written;
  return file.Commit();
}

// Sets the process's umask for the life of the object.
class Umask {
 public:
  // umask returns the previous mask, which is kept here so the destructor can put it back.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

// A new file gets 0666 without the umask's bits, for example 0666 & ~027 = 0640. An existing file
// keeps its mode whatever the umask is, as 0664 under 077 shows.
TEST(ReplacingFilePosix, ANewFileGetsTheUsualModeAndAnExistingOneKeepsItsOwn) {
  TempDir dir;
  const struct {
    mode_t umask;
    mode_t existing;  // 0: no file yet
    mode_t expected;
  } cases[] = {
      {022, 0, 0644},    {027, 0, 0640},    {077, 0, 0600},
      {022, 0604, 0604}, {077, 0664, 0664}, {022, 0600, 0600},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case writes its own file, so an earlier case's file never counts as existing.
    const std::string path = dir.Join("list" + std::to_string(n++) + ".csv");
    SCOPED_TRACE(path);
    if (c.existing != 0) {
      WriteFile(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
    }
    // The mask is set only after the old file is made and is restored at the end of each
    // iteration.
    Umask mask(c.umask);
    ASSERT_TRUE(Save(path, "new").ok());
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(StatOf(path).st_mode & 07777, c.expected);
  }
}

TEST(ReplacingFilePosix, AFileWithASecondNameIsWrittenInPlaceAndBothNamesShowTheNewContent) {
  TempDir dir;
  const std::string path = dir.Join("list.csv");
  const std::string other = dir.Join("other name.csv");
  WriteFile(path, "old content, longer than the new one");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  // An unchanged inode and a link count of 2 show that the content went into the file itself and
  // not into a new file renamed over the name.
  const ino_t inode = StatOf(path).st_ino;
  // Shorter, then longer than before.
  for (const std::string& content : {std::string("new"), std::string(300000, 'x')}) {
    ASSERT_TRUE(Save(path, content).ok());
    EXPECT_EQ(Contents(path), content);
    EXPECT_EQ(Contents(other), content);
    EXPECT_EQ(StatOf(path).st_ino, inode);
    EXPECT_EQ(StatOf(path).st_nlink, 2u);
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
  }
  // Neither the new file nor the old content's copy stays.
  EXPECT_EQ(ListNames(dir.path()), (Names{"list.csv", "other name.csv"}));
}

TEST(ReplacingFilePosix, AFileWithASecondNameThatCannotTakeTheNewContentStaysAsItWas) {
  TempDir dir;
  const std::string path = dir.Join("list.csv");
  const std::string other = dir.Join("other");
  WriteFile(path, "old");
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  ReplacingFile file;
  ASSERT_TRUE(file.Create(path).ok());
  ASSERT_TRUE(file.Write(std::string(100000, 'x')).ok());
  // The content is flushed first, so the 100000 bytes already sit in the temporary file before the
  // limit is lowered.
  ASSERT_TRUE(file.Flush().ok());
  // The file-size limit now refuses the new content in the file's place.
  IgnoreFileSizeSignal();
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Only the soft limit drops, to 50000 bytes, which is below the new content's size, so copying
  // the content into the linked file fails with EFBIG.
  const rlimit lower{50000, limit.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
  const SysResult committed = file.Commit();
  // The limit is restored before any assertion, so a failing check cannot leave later tests under
  // the lower limit.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  EXPECT_EQ(committed.error, EFBIG);
  EXPECT_EQ(committed.path, path);
  EXPECT_EQ(Contents(path), "old");
  EXPECT_EQ(Contents(other), "old");
  EXPECT_EQ(ListNames(dir.path()), (Names{"list.csv", "other"}));
}

TEST(ReplacingFilePosix, AnotherUsersFileKeepsItsOwnerWhereTheUserMayGiveIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
  TempDir dir;
  const std::string path = dir.Join("list.csv");
  WriteFile(path, "old");
  // As root, the save must give the new file back to this owner and group and keep its mode.
  ASSERT_EQ(::chown(path.c_str(), 12345, 23456), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(Save(path, "new").ok());
  const struct stat st = StatOf(path);
  EXPECT_EQ(Contents(path), "new");
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 23456u);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(ReplacingFilePosix, NewFilesOfAKilledSaveGoOnceTenMinutesOldAndNothingElse) {
  TempDir dir;
  const std::time_t now = std::time(nullptr);
  // This time is one minute past the staleness age, while now - 60 is well inside it.
  const std::time_t old = now - kStaleTemporarySeconds - 60;
  const auto make = [&](const std::string& name, std::time_t written) {
    WriteFile(dir.Join(name), "left");
    test::SetModifiedTime(dir.Join(name), written, 0);
  };
  make("~zorvel-123.tmp", old);       // goes
  make("~zorvel-124.tmp", now - 60);  // a save in progress
  make("~zorvel-12x.tmp", old);       // not our form
  make("~zorvel-.tmp", old);          // not our form
  make("zorvel-125.tmp", old);        // not our form
  make("~zorvel-1-0.bak", old);       // an old content's copy
  make("~zorvel-126.tmp", old);       // with a second name
  ASSERT_EQ(::link(dir.Join("~zorvel-126.tmp").c_str(), dir.Join("second").c_str()), 0);
  make("target", old);
  // A link named like a stale file must not be followed: its target still holds "left" at the end.
  ASSERT_EQ(::symlink("target", dir.Join("~zorvel-127.tmp").c_str()), 0);  // a link
  test::MakeDirs(dir.Join("~zorvel-128.tmp"));                             // a folder
  // Only root can give a file to another user, so this case runs only then.
  if (::geteuid() == 0) {
    make("~zorvel-129.tmp", old);  // another user's
    ASSERT_EQ(::chown(dir.Join("~zorvel-129.tmp").c_str(), 12345, 12345), 0);
  }
  // Only the old plain file in the ~zorvel-<digits>.tmp form, with a single name, is expected to
  // go.
  Names before = ListNames(dir.path());
  ASSERT_TRUE(Save(dir.Join("list.csv"), "new").ok());
  Names expected;
  for (const std::string& name : before) {
    if (name != "~zorvel-123.tmp") expected.push_back(name);
  }
  expected.push_back("list.csv");
  // Both lists are sorted, so the comparison does not depend on listing order.
  std::sort(expected.begin(), expected.end());
  Names after = ListNames(dir.path());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, expected);
  EXPECT_EQ(Contents(dir.Join("target")), "left");
}

}  // namespace
}  // namespace zorvel
