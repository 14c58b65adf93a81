// Saving the list: the facts of each entry looked up through its folder, and
// the file that takes the chosen name only when whole. On every platform.
#include "core/list_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::Contents;
using test::ListNames;
using test::TempDir;
using test::WriteFile;
using Names = std::vector<std::string>;

TEST(EntryFactsReader, GivesSizeAndTimeThroughEachFolderAndNothingForAMissingFile) {
  TempDir dir;
  WriteFile(dir.Join("a/one"), "1");
  WriteFile(dir.Join("a/three"), "333");
  WriteFile(dir.Join("b/two"), "22");
  test::SetModifiedTime(dir.Join("a/three"), 1700000000, 0);
  EntryFactsReader reader;
  // In list order, a folder after another and back again.
  const struct {
    const char* entry;
    bool found;
    std::uint64_t size;
  } cases[] = {
      {"a/one", true, 1}, {"a/gone", false, 0}, {"a/three", true, 3},
      {"b/two", true, 2}, {"none/x", false, 0}, {"a/one", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::optional<CsvFileFacts> facts = reader.Look(dir.Join(c.entry));
    ASSERT_EQ(facts.has_value(), c.found);
    if (facts) {
      EXPECT_EQ(facts->size, c.size);
    }
  }
  EXPECT_EQ(reader.Look(dir.Join("a/three"))->modified_seconds, 1700000000);
  // A path that names no file in a folder has none.
  EXPECT_FALSE(reader.Look("").has_value());
}

TEST(CsvLineMaker, GivesBackTheLinesOfEachBatchInTheOrderGivenAsOneThreadWouldMakeThem) {
  TempDir dir;
  // Files in a few folders, one of them gone by the time it is looked up,
  // spread over batches of different sizes.
  std::vector<std::string> entries;
  for (int folder = 0; folder < 3; ++folder) {
    for (int file = 0; file < 40; ++file) {
      const std::string path = dir.Join(std::string("f").append(std::to_string(folder))) + "/" +
                               std::string("n,").append(std::to_string(file));
      WriteFile(path, std::string(static_cast<std::size_t>(file), 'x'));
      test::SetModifiedTime(path, 1700000000 + file, 0);
      entries.push_back(path);
    }
  }
  entries.push_back(dir.Join("f1/gone"));
  std::string expected;
  EntryFactsReader facts;
  for (const std::string& entry : entries)
    AppendCsvLine(&expected, entry, entry, facts.Look(entry));

  for (const unsigned workers : {1u, 3u}) {
    SCOPED_TRACE(workers);
    CsvLineMaker maker(workers);
    std::size_t given = 0;
    for (std::size_t size = 1; given < entries.size(); size += 7) {
      CsvBatch batch;
      for (; batch.size() < size && given < entries.size(); ++given) batch.Add(entries[given]);
      maker.Give(std::move(batch));
    }
    maker.Give(CsvBatch{});  // dropped
    std::string lines;
    std::size_t taken = 0;
    while (maker.waiting() > 0) taken += maker.Take(&lines, true);
    EXPECT_EQ(taken, entries.size());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(maker.Take(&lines, true), 0u);
  }
}

TEST(ReplacingFile, TakesTheChosenNameOnlyAtCommitReplacingTheFileThere) {
  TempDir dir;
  const std::string path = dir.Join("list.csv");
  WriteFile(path, "old content, longer than the new");
  ReplacingFile file;
  ASSERT_TRUE(file.Create(path).ok());
  const std::string temporary = file.temporary_name();
  EXPECT_TRUE(temporary.starts_with("~zorvel-") && temporary.ends_with(".tmp")) << temporary;
  ASSERT_TRUE(file.Write("new ").ok());
  ASSERT_TRUE(file.Flush().ok());  // flushed and still open for more
  ASSERT_TRUE(file.Write("bytes").ok());
  EXPECT_EQ(Contents(path), "old content, longer than the new");
  EXPECT_EQ(ListNames(dir.path()).size(), 2u);
  ASSERT_TRUE(file.Commit().ok());
  EXPECT_EQ(Contents(path), "new bytes");
  EXPECT_EQ(ListNames(dir.path()), Names{"list.csv"});
  file.Abandon();  // nothing left to remove: the file stays
  EXPECT_EQ(Contents(path), "new bytes");
}

TEST(ReplacingFile, AbandonedOrDestroyedUncommittedItLeavesNothingAndTheOldFileAsItWas) {
  TempDir dir;
  const std::string path = dir.Join("list.csv");
  WriteFile(path, "old");
  {
    ReplacingFile file;
    ASSERT_TRUE(file.Create(path).ok());
    ASSERT_TRUE(file.Write("partial").ok());
    file.Abandon();
    EXPECT_EQ(ListNames(dir.path()), Names{"list.csv"});
    ASSERT_TRUE(file.Create(path).ok());
    ASSERT_TRUE(file.Write("partial").ok());
  }
  EXPECT_EQ(ListNames(dir.path()), Names{"list.csv"});
  EXPECT_EQ(Contents(path), "old");
}

TEST(ReplacingFile, FailuresNameTheChosenPathAndLeaveNothing) {
  TempDir dir;
  // No folder for it: Create fails.
  ReplacingFile missing;
  const SysResult created = missing.Create(dir.Join("none/list.csv"));
  EXPECT_FALSE(created.ok());
  EXPECT_EQ(created.path, dir.Join("none/list.csv"));
  // A folder holds the name: the whole new file cannot replace it, and goes.
  test::MakeDirs(dir.Join("taken"));
  ReplacingFile taken;
  ASSERT_TRUE(taken.Create(dir.Join("taken")).ok());
  ASSERT_TRUE(taken.Write("x").ok());
  const SysResult committed = taken.Commit();
  EXPECT_FALSE(committed.ok());
  EXPECT_EQ(committed.path, dir.Join("taken"));
  EXPECT_EQ(ListNames(dir.path()), Names{"taken"});
  EXPECT_EQ(ListNames(dir.Join("taken")), Names{});
}

}  // namespace
}  // namespace zorvel
