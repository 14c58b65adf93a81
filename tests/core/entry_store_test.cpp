#include "core/entry_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"

namespace zorvel {
namespace {

std::vector<std::string> Rows(const EntryStore& store) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < store.size(); ++i) rows.emplace_back(store.at(i));
  return rows;
}

TEST(EntryOrder, FoldsAsciiLettersAndBreaksTiesByBytes) {
  static const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"/x/a.txt", "/x/B.txt", -1},
      {"/x/B.txt", "/x/b.txt", -1},  // equal when folded: bytes decide
      {"/x/b.txt", "/x/b.txt", 0},
      {"/x/ab", "/x/a_b", 1},      // "_" sorts before letters
      {"/x/a", "/x/a/b", -1},      // a prefix first
      {"/x/a-b/c", "/x/a/c", -1},  // "-" (0x2D) before "/" (0x2F)
      {"/long/common/prefix/of/many/bytes/Z", "/long/common/prefix/of/many/bytes/a", 1},
      {"/x/\xE3\x81\x82", "/x/z", 1},  // multi-byte after ASCII
  };
  for (const auto& c : cases) {
    const int got = CompareEntries(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(-((got > 0) - (got < 0)),
              (CompareEntries(c.b, c.a) > 0) - (CompareEntries(c.b, c.a) < 0));
  }
}

TEST(EntryStore, PendingEntriesShowSortedAfterMerge) {
  EntryStore store;
  store.Add("/d/b");
  store.Add("/d/C");
  EXPECT_EQ(store.size(), 0u);
  store.Merge();
  EXPECT_EQ(Rows(store), (std::vector<std::string>{"/d/b", "/d/C"}));
  store.Add("/d/a");
  store.Add("/d/bb");
  store.Add("/d/z");
  std::vector<std::uint32_t> insert_before;
  store.Merge(&insert_before);
  EXPECT_EQ(Rows(store), (std::vector<std::string>{"/d/a", "/d/b", "/d/bb", "/d/C", "/d/z"}));
  // Old rows move with their entries: "/d/b" 0 -> 1, "/d/C" 1 -> 3.
  EXPECT_EQ(EntryStore::RowAfterMerge(0, insert_before), 1u);
  EXPECT_EQ(EntryStore::RowAfterMerge(1, insert_before), 3u);
}

TEST(EntryStore, BatchesMergeIntoTheSameOrderAsOneSortAndRowsFollowTheirEntries) {
  // Small batches, and batches that fill the store beyond many of its chunks.
  for (const int batch_size : {700, 25000}) {
    SCOPED_TRACE(batch_size);
    std::uint64_t state = 12345;
    auto next = [&state] {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<unsigned>(state >> 33);
    };
    EntryStore store;
    std::vector<std::string> all;
    for (int batch = 0; batch < 7; ++batch) {
      // Remember where a few entries stand, to follow them through the merge.
      std::vector<std::string> followed;
      std::vector<std::size_t> rows;
      for (std::size_t r = 0; r < store.size(); r += 97) {
        followed.emplace_back(store.at(r));
        rows.push_back(r);
      }
      for (int i = 0; i < batch_size; ++i) {
        std::string path = "/d" + std::to_string(next() % 5) + "/";
        for (unsigned n = 3 + next() % 6; n > 0; --n) path.push_back("aAbB_-.z"[next() % 8]);
        store.Add(path);
        all.push_back(path);
      }
      std::vector<std::uint32_t> insert_before;
      store.Merge(&insert_before);
      for (std::size_t f = 0; f < followed.size(); ++f) {
        ASSERT_EQ(store.at(EntryStore::RowAfterMerge(rows[f], insert_before)), followed[f]);
      }
    }
    std::stable_sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
      return CompareEntries(a, b) < 0;
    });
    EXPECT_EQ(Rows(store), all);
  }
}

TEST(EntryStore, BatchesInTheListsOrderAreAppendedAcrossChunks) {
  EntryStore store;
  std::vector<std::string> all;
  for (int batch = 0; batch < 3; ++batch) {
    for (int i = 0; i < 50000; ++i) {
      char path[32];
      std::snprintf(path, sizeof path, "/d/%07d", batch * 50000 + i);
      store.Add(path);
      all.emplace_back(path);
    }
    std::vector<std::uint32_t> insert_before;
    store.Merge(&insert_before);
    // Every new row goes after every old one.
    EXPECT_EQ(insert_before.front(), static_cast<std::uint32_t>(batch * 50000));
  }
  EXPECT_EQ(Rows(store), all);
  store.Clear();
  EXPECT_EQ(store.size(), 0u);
  store.Add("/e");
  store.Merge();
  EXPECT_EQ(Rows(store), std::vector<std::string>{"/e"});
}

TEST(EntryStore, KeepsBytesExactlyAndHoldsLongEntries) {
  EntryStore store;
  const std::string not_utf8 = std::string("/d/\xFF\xFE\n:") + '\\';
  const std::string huge = "/" + std::string(5 << 20, 'x');  // larger than a block
  store.Add(not_utf8);
  store.Add(huge);
  store.Merge();
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(store.at(0), not_utf8);
  EXPECT_EQ(store.at(1), huge);
}

TEST(EntryStore, RefusesEntriesBeyondItsCapacity) {
  EntryStore store(2);
  store.Add("/a");
  store.Add("/b");
  EXPECT_THROW(store.Add("/c"), ListInsertError);
  store.Merge();
  EXPECT_EQ(store.size(), 2u);
  store.Clear();
  EXPECT_EQ(store.size(), 0u);
  EXPECT_NO_THROW(store.Add("/c"));
}

}  // namespace
}  // namespace zorvel
