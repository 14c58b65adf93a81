// The walk's cases of POSIX file systems: permission bits, symbolic links,
// names of any bytes, paths beyond PATH_MAX.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "core/walk.h"
#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/recording_sink.h"

namespace zorvel {
namespace {

using test::RecordingSink;
using test::TempDir;
using test::Under;
using test::WriteFile;

// Builds a small tree for each test, one name starting with a dot, so tests can check that hidden
// files are listed like any other.
class WalkPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir.Join("a.txt"), "a");
    WriteFile(dir.Join(".hidden"), "h");
    WriteFile(dir.Join("sub/b.txt"), "b");
    WriteFile(dir.Join("sub/deeper/c.txt"), "c");
  }
  TempDir dir;
};

TEST_F(WalkPosixTest, UnreadableSubfoldersAreReportedEachAndTheWalkGoesOn) {
  WriteFile(dir.Join("locked1/x.txt"));
  WriteFile(dir.Join("locked2/y.txt"));
  // Mode 0 removes read and search rights, so listing these folders fails with EACCES; each is
  // reported separately, in listing order, and the files beside them are still found.
  ASSERT_EQ(::chmod(dir.Join("locked1").c_str(), 0), 0);
  ASSERT_EQ(::chmod(dir.Join("locked2").c_str(), 0), 0);
  // Each case is run both with and without folders read ahead on worker threads, and the errors
  // and entries must be the same.
  for (const bool read_ahead : {false, true}) {
    SCOPED_TRACE(read_ahead);
    RecordingSink sink;
    {
      // Without this, a run as root would read the locked folders despite mode 0; the guard lasts
      // only for the walk.
      test::DropDacCapabilities unprivileged;
      WalkFolder(dir.path(), sink, nullptr, read_ahead);
    }
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[0].error, EACCES);
    EXPECT_EQ(sink.errors[1].error, EACCES);
    EXPECT_EQ((std::vector<std::string>{sink.errors[0].path, sink.errors[1].path}),
              (std::vector<std::string>{dir.Join("locked1"), dir.Join("locked2")}));
    EXPECT_EQ(sink.EntrySet(), Under(dir, {"a.txt", ".hidden", "sub/b.txt", "sub/deeper/c.txt"}));
  }
}

TEST_F(WalkPosixTest, SymbolicLinksAreListedAsFilesAndNeverEntered) {
  // "loop" points back at its own folder, so entering links would never end, "to-sub" would list
  // sub twice and "broken" has no target; each is still one entry.
  ASSERT_EQ(::symlink(".", dir.Join("loop").c_str()), 0);
  ASSERT_EQ(::symlink("sub", dir.Join("to-sub").c_str()), 0);
  ASSERT_EQ(::symlink("missing", dir.Join("broken").c_str()), 0);
  RecordingSink sink;
  WalkFolder(dir.path(), sink);
  EXPECT_EQ(sink.EntrySet(), Under(dir, {"a.txt", ".hidden", "sub/b.txt", "sub/deeper/c.txt",
                                         "loop", "to-sub", "broken"}));
}

TEST_F(WalkPosixTest, NamesAreKeptByteForByte) {
  // Bytes that are not UTF-8, a line break, a backslash, a colon, a leading dash and the 255-byte
  // length limit of one name must all come back as created.
  const std::string odd[] = {
      "\xFF\xFE-not-utf8", "line\nbreak",        "back\\slash", "co:lon", "-dash",
      "日本語の名前.txt",  std::string(255, 'n')};
  for (const std::string& name : odd) WriteFile(dir.Join("odd/" + name));
  RecordingSink sink;
  WalkFolder(dir.Join("odd"), sink);
  std::set<std::string> expected;
  for (const std::string& name : odd) expected.insert(dir.Join("odd/" + name));
  EXPECT_EQ(sink.EntrySet(), expected);
}

TEST_F(WalkPosixTest, TreesDeeperThanPathMaxAreListedInFull) {
  const std::string name(200, 'd');
  // Thirty folders of 200 bytes put the leaf path past PATH_MAX, which the next line asserts; both
  // walk modes must still reach the leaf with no error.
  const std::string leaf = test::MakeDeepChain(dir.Join("sub"), 30, name, "leaf.bin");
  ASSERT_GT(leaf.size(), static_cast<std::size_t>(PATH_MAX));
  for (const bool read_ahead : {false, true}) {
    RecordingSink sink;
    WalkFolder(dir.path(), sink, nullptr, read_ahead);
    EXPECT_TRUE(sink.EntrySet().count(leaf)) << read_ahead;
    EXPECT_TRUE(sink.errors.empty()) << read_ahead;
  }

  // The deep folder itself, named by a path the kernel refuses in one call.
  RecordingSink from_deep;
  // Starting at the leaf's own folder, whose path is itself too long, the only entry is the leaf.
  WalkFolder(leaf.substr(0, leaf.rfind('/')), from_deep);
  EXPECT_TRUE(from_deep.errors.empty());
  EXPECT_EQ(from_deep.entries, std::vector<std::string>{leaf});
}

}  // namespace
}  // namespace zorvel
