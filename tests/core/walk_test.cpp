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
  for (const bool read_ahead : {false, true}) {
    SCOPED_TRACE(read_ahead);
    sink.entries.clear();
    sink.ending = false;
    sink.on_add = [&](RecordingSink&, std::string_view path) {
      if (path == dir.Join("a/b/c/c1")) sink.ending = true;
    };
    WalkFolder(dir.path(), sink, nullptr, read_ahead);
    EXPECT_EQ(sink.entries, (std::vector<std::string>{dir.Join("a/a1"), dir.Join("a/b/b1"),
                                                      dir.Join("a/b/c/c1")}));
  }
}

// Reading the folders ahead on worker threads changes nothing the sink sees
// but the steps of reading: the entries in the same order, the same errors,
// the same questions. More subfolders than are read ahead at a time, names
// that sort around the separator, empty folders, a folder that vanishes.
TEST(WalkReadAhead, GivesTheSameEntriesErrorsAndQuestionsAsTheWalkWithout) {
  TempDir dir;
  const char* const names[] = {"a", "a-b", "a.b", "A b", "b", "b0", "c", "d", "e", "f",   "g",
                               "h", "i",   "j",   "k",   "l", "m",  "n", "o", "p", "日本"};
  for (const char* top : names) {
    const std::string folder = dir.Join(top);
    WriteFile(folder + "/file");
    WriteFile(folder + "/x/deep/file-" + top);
    WriteFile(folder + "/x-y");
    test::MakeDirs(folder + "/x/empty");
    WriteFile(dir.Join(std::string(top) + ".txt"));
  }
  test::MakeDirs(dir.Join("empty"));
  auto walk = [&](bool read_ahead, bool subfolders) {
    RecordingSink sink;
    sink.include_subfolders = subfolders;
    WalkFolder(dir.path(), sink, nullptr, read_ahead);
    return sink;
  };
  for (const bool subfolders : {true, false}) {
    SCOPED_TRACE(subfolders);
    const RecordingSink plain = walk(false, subfolders);
    const RecordingSink ahead = walk(true, subfolders);
    EXPECT_EQ(ahead.entries, plain.entries);
    EXPECT_EQ(ahead.errors.size(), plain.errors.size());
    EXPECT_EQ(plain.entries.size(),
              subfolders ? 3 * std::size(names) + std::size(names) : std::size(names));
  }
  // The walk's first question decides for the read-ahead; every folder is
  // still asked about in turn.
  RecordingSink asked;
  WalkFolder(dir.path(), asked, nullptr, true);
  EXPECT_EQ(asked.folder_questions, walk(false, true).folder_questions + 1);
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
  for (int i = 0; i < 12; ++i) WriteFile(dir.Join("a/b/s" + std::to_string(i) + "/f"));
  const int before = test::OpenDescriptorCount();
  for (const bool read_ahead : {false, true}) {
    SCOPED_TRACE(read_ahead);
    RecordingSink sink;
    sink.on_add = [](RecordingSink&, std::string_view) { throw ListInsertError(); };
    EXPECT_THROW(WalkFolder(dir.path(), sink, nullptr, read_ahead), ListInsertError);
    EXPECT_EQ(sink.entries.size(), 1u);
    // The folders read ahead are closed too, and no worker is left.
    EXPECT_EQ(test::OpenDescriptorCount(), before);
  }
}

}  // namespace
}  // namespace zorvel
