// The walk's cases that hold on every platform.
#include "core/walk.h"
#include "core/entry_store.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/recording_sink.h"

namespace zorvel {
namespace {

using test::kSeparator;
using test::RecordingSink;
using test::TempDir;
using test::Under;
using test::WriteFile;

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir.Join("a.txt"), "a");
    WriteFile(dir.Join(".hidden"), "h");
    WriteFile(dir.Join("sub/b.txt"), "b");
    WriteFile(dir.Join("sub/deeper/c.txt"), "c");
    test::MakeDirs(dir.Join("empty"));
  }
  TempDir dir;
};

TEST_F(WalkTest, ListsFilesOnlyAndEntersSubfoldersOnlyWhenAsked) {
  RecordingSink flat;
  flat.include_subfolders = false;
  WalkFolder(dir.path(), flat);
  EXPECT_EQ(flat.EntrySet(), Under(dir, {"a.txt", ".hidden"}));
  EXPECT_TRUE(flat.errors.empty());

  RecordingSink deep;
  WalkFolder(dir.path(), deep);
  EXPECT_EQ(deep.EntrySet(), Under(dir, {"a.txt", ".hidden", "sub/b.txt", "sub/deeper/c.txt"}));
  EXPECT_EQ(deep.entries.size(), 4u);
}

TEST_F(WalkTest, FolderTextWithAndWithoutTrailingSeparatorGivesTheSameEntries) {
  RecordingSink plain;
  RecordingSink slashed;
  WalkFolder(dir.path(), plain);
  WalkFolder(dir.path() + kSeparator, slashed);
  EXPECT_EQ(plain.EntrySet(), slashed.EntrySet());
  const std::string doubled(2, kSeparator);
  for (const std::string& e : slashed.entries) EXPECT_EQ(e.find(doubled), std::string::npos) << e;
}

TEST_F(WalkTest, EveryEntryDotsIncludedIsFollowedByAYield) {
  RecordingSink sink;
  sink.include_subfolders = false;
  WalkFolder(dir.path(), sink);
  // Read: ".", "..", a.txt, .hidden, sub, empty; then handled in the list's
  // order: a.txt, .hidden, sub, empty.
  EXPECT_EQ(sink.steps, 6 + 4);
}

// The entries come in the file list's order, a folder's entries where its
// name with the separator after it sorts, so the list only appends them.
TEST_F(WalkTest, EntriesComeInTheListsOrder) {
  for (const char* name : {"b", "B.txt", "a-", "a/z", "a.txt", "a/b/c", "ab", "A0", "sub/x"})
    WriteFile(dir.Join(std::string("ordered/") + name));
  RecordingSink sink;
  WalkFolder(dir.Join("ordered"), sink);
  ASSERT_EQ(sink.entries.size(), 9u);
  EXPECT_TRUE(std::is_sorted(
      sink.entries.begin(), sink.entries.end(),
      [](const std::string& a, const std::string& b) { return CompareEntries(a, b) < 0; }));
}

TEST_F(WalkTest, EmptyAndMissingFolders) {
  RecordingSink empty;
  WalkFolder(dir.Join("empty"), empty);
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_TRUE(empty.errors.empty());

  RecordingSink missing;
  WalkFolder(dir.Join("nothing-here"), missing);
  EXPECT_TRUE(missing.entries.empty());
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_EQ(missing.errors[0].error, ENOENT);
  EXPECT_EQ(missing.errors[0].path, dir.Join("nothing-here"));

  RecordingSink file;
  WalkFolder(dir.Join("a.txt"), file);
  ASSERT_EQ(file.errors.size(), 1u);
  EXPECT_EQ(file.errors[0].error, ENOTDIR);
}

TEST_F(WalkTest, RelativeFolderTextGivesRelativeEntries) {
  const std::string before = test::CurrentFolder();
  test::ChangeFolder(dir.path());
  RecordingSink sink;
  WalkFolder("sub", sink);
  test::ChangeFolder(before);
  const std::string sub = std::string("sub") + kSeparator;
  EXPECT_EQ(sink.EntrySet(),
            (std::set<std::string>{sub + "b.txt", sub + "deeper" + kSeparator + "c.txt"}));
}

TEST(WalkCancel, ACancelEndsOnlyTheFolderBeingWalked) {
  TempDir dir;
  for (const char* f : {"r1", "a/a1", "a/b/b1", "a/b/c/c1", "a/b/c/c2", "a/b/c/c3"})
    WriteFile(dir.Join(f));
  const std::string in_c_marker = std::string(1, kSeparator) + "c" + kSeparator;
  RecordingSink sink;
  sink.on_add = [&](RecordingSink& s, std::string_view path) {
    if (path.find(in_c_marker) != std::string_view::npos) s.cancel = true;
  };
  WalkFolder(dir.path(), sink);
  int in_c = 0;
  for (const std::string& e : sink.entries) in_c += e.find(in_c_marker) != std::string::npos;
  EXPECT_EQ(in_c, 1);  // the rest of c is skipped
  const auto all = sink.EntrySet();
  for (const char* f : {"r1", "a/a1", "a/b/b1"}) EXPECT_TRUE(all.count(dir.Join(f))) << f;
}

TEST(WalkCancel, ACancelAtAnyLevelEndsThatLevelAndNoneAboveIt) {
  // Four nested levels of three files each. Whatever the listing order, a
  // cancel at a level's first file leaves that one file of it, every file of
  // the levels above, and of each level below all or nothing.
  const std::vector<std::string> levels = {"", "a/", "a/b/", "a/b/c/"};
  for (std::size_t cancelled = 0; cancelled < levels.size(); ++cancelled) {
    SCOPED_TRACE("cancelled in level " + std::to_string(cancelled));
    TempDir dir;
    for (const std::string& level : levels) {
      for (const char* f : {"f1", "f2", "f3"}) WriteFile(dir.Join(level + f));
    }
    const std::string cancelled_folder = dir.Join(levels[cancelled]);
    auto folder_of = [](std::string_view path) {
      return path.substr(0, path.rfind(kSeparator) + 1);
    };
    RecordingSink sink;
    bool done = false;
    sink.on_add = [&](RecordingSink& s, std::string_view path) {
      if (!done && folder_of(path) == cancelled_folder) s.cancel = done = true;
    };
    WalkFolder(dir.path(), sink);
    for (std::size_t i = 0; i < levels.size(); ++i) {
      std::size_t count = 0;
      for (const std::string& e : sink.entries) count += folder_of(e) == dir.Join(levels[i]);
      if (i < cancelled) {
        EXPECT_EQ(count, 3u) << "level " << i;
      } else if (i == cancelled) {
        EXPECT_EQ(count, 1u) << "level " << i;
      } else {
        EXPECT_TRUE(count == 0 || count == 3) << "level " << i << ": " << count;
      }
    }
  }
}

TEST(WalkCancel, ACancelAtTheTopLevelEndsTheWalk) {
  TempDir dir;
  for (const char* f : {"1", "2", "3", "4"}) WriteFile(dir.Join(f));
  RecordingSink sink;
  sink.on_add = [](RecordingSink& s, std::string_view) { s.cancel = true; };
  WalkFolder(dir.path(), sink);
  EXPECT_EQ(sink.entries.size(), 1u);
}

// The program is to end: every poll from then on answers cancel, and the
// walk ends at every level, not only the one being listed.
TEST(WalkCancel, ACancelThatIsNeverConsumedEndsEveryLevel) {
  TempDir dir;
  for (const char* f : {"a/a1", "a/b/b1", "a/b/c/c1", "a/b/c/c2", "z1", "z2"})
    WriteFile(dir.Join(f));
  struct EndingSink : RecordingSink {
    bool ending = false;
    bool YieldAndTakeCancel() override {
      RecordingSink::YieldAndTakeCancel();
      return ending;
    }
  } sink;
  sink.on_add = [&](RecordingSink&, std::string_view path) {
    if (path == dir.Join("a/b/c/c1")) sink.ending = true;
  };
  WalkFolder(dir.path(), sink);
  EXPECT_EQ(sink.entries,
            (std::vector<std::string>{dir.Join("a/a1"), dir.Join("a/b/b1"), dir.Join("a/b/c/c1")}));
}

TEST(WalkSubfolderOption, IsAskedAfreshAtEveryFolder) {
  TempDir dir;
  for (const char* f : {"one/x", "two/y", "three/z"}) WriteFile(dir.Join(f));
  RecordingSink sink;
  sink.include_at = [](int question) { return question == 2; };  // toggled on, then off
  WalkFolder(dir.path(), sink);
  EXPECT_EQ(sink.folder_questions, 3);
  EXPECT_EQ(sink.entries.size(), 1u);
}

TEST(WalkErrors, AnEntryRefusedEndsEveryLevelAndClosesEveryFolder) {
  TempDir dir;
  for (const char* f : {"a/b/c/1", "a/b/c/2", "a/b/3"}) WriteFile(dir.Join(f));
  // The first exception of a process may open handles of the runtime's own
  // (four under Wine): one is thrown before the count.
  try {
    throw ListInsertError();
  } catch (const ListInsertError&) {
  }
  const int before = test::OpenDescriptorCount();
  RecordingSink sink;
  sink.on_add = [](RecordingSink&, std::string_view) { throw ListInsertError(); };
  EXPECT_THROW(WalkFolder(dir.path(), sink), ListInsertError);
  EXPECT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(test::OpenDescriptorCount(), before);
}

}  // namespace
}  // namespace zorvel
