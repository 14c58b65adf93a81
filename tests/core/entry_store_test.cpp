/*
 * Checks the entry order and the store that keeps entries in that order. CompareEntries folds
 * ASCII letters and breaks ties by bytes, EntryOrderKey gives a 64-bit key that agrees with it,
 * and EntryView joins a folder part and a name part into one text. EntryStore takes paths by Add,
 * holds them pending until Merge sorts them into its rows, and can report where each new entry
 * went so that old row numbers can be followed with RowAfterMerge. Most cases compare the rows
 * with a plain sort of the same paths that uses CompareEntries.
 */
#include "core/entry_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"

namespace zorvel {
namespace {

// Copies every row of the store into a string, in row order, so that a whole store can be compared
// with an expected list in one assertion.
std::vector<std::string> Rows(const EntryStore& store) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < store.size(); ++i) rows.emplace_back(store.at(i));
  return rows;
}

TEST(EntryOrder, FoldsAsciiLettersAndBreaksTiesByBytes) {
  static const struct {
    const char* a;
    const char* b;
    // The expected result for a against b: -1, 0 or 1.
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
    // Only the sign is compared, because (got > 0) - (got < 0) maps any result to -1, 0 or 1. For
    // example, "/x/B.txt" against "/x/b.txt" folds equal, and 'B' (0x42) is below 'b' (0x62), so
    // the sign is -1.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign, and an equal pair must stay 0.
    EXPECT_EQ(-((got > 0) - (got < 0)),
              (CompareEntries(c.b, c.a) > 0) - (CompareEntries(c.b, c.a) < 0));
  }
}

// The sort key never contradicts the order: every pair of a set of names
// that differ within, at and after the first eight bytes.
TEST(EntryOrder, TheKeyOrdersAsTheTextsWhereverItTellsThemApart) {
  const std::vector<std::string> names = {
      "",         "a",        "A",        "ab",       "a_b",          "a-b/",
      "a/",       "abcdefg",  "abcdefgh", "ABCDEFGH", "abcdefgh1",    "abcdefgH0",
      "abcdefgI", "Z",        "z",        "zz/",      "\xE3\x81\x82", "\xFF",
      "IMG_0001", "img_0002", "1234567"};
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      const std::uint64_t ka = EntryOrderKey(a);
      const std::uint64_t kb = EntryOrderKey(b);
      // Equal keys say nothing about the order, so only pairs whose keys differ are checked.
      if (ka == kb) continue;
      const int order = CompareEntries(a, b);
      EXPECT_EQ(ka < kb, order < 0) << a << " vs " << b;
    }
  }
  // Equal keys only where the first eight bytes fold alike.
  EXPECT_EQ(EntryOrderKey("ABCDEFGH-1"), EntryOrderKey("abcdefgh-2"));
  // Texts shorter than eight bytes still get distinct keys when a byte differs.
  EXPECT_NE(EntryOrderKey("abc"), EntryOrderKey("abd"));
}

TEST(EntryOrder, TextsInTwoPartsOrderAsTheirWholeTexts) {
  // Every split of each text: where the parts end never changes the order.
  static const struct {
    const char* a;
    const char* b;
  } cases[] = {
      {"/x/a.txt", "/x/B.txt"},
      {"/x/B.txt", "/x/b.txt"},
      {"/x/b.txt", "/x/b.txt"},
      {"/x/ab", "/x/a_b"},
      {"/x/a", "/x/a/b"},
      {"/X/a", "/x/A"},  // folded equal: the first differing byte decides
      {"/x/a-b/c", "/x/a/c"},
      {"/long/common/prefix/of/many/bytes/Z", "/long/common/prefix/of/many/bytes/a"},
      {"/x/\xE3\x81\x82", "/x/z"},
      {"", "/"},
  };
  for (const auto& c : cases) {
    const std::string_view a = c.a;
    const std::string_view b = c.b;
    const int whole = CompareEntries(a, b);
    // Both bounds are inclusive, so the splits include an empty first part and an empty second
    // part. Two 8-byte texts give 9 × 9 = 81 pairs.
    for (std::size_t i = 0; i <= a.size(); ++i) {
      for (std::size_t j = 0; j <= b.size(); ++j) {
        const int got = CompareEntries(EntryView(a.substr(0, i), a.substr(i)),
                                       EntryView(b.substr(0, j), b.substr(j)));
        ASSERT_EQ((got > 0) - (got < 0), (whole > 0) - (whole < 0))
            << a << " split at " << i << " vs " << b << " split at " << j;
      }
    }
  }
}

TEST(EntryView, CopiesTheWholeTextOrItsStart) {
  const EntryView text("/d/", "name");
  // The size is the sum of the parts: 3 + 4.
  EXPECT_EQ(text.size(), 7u);
  EXPECT_EQ(std::string(text), "/d/name");
  EXPECT_EQ(text.str(), "/d/name");
  EXPECT_TRUE(text == "/d/name");
  EXPECT_FALSE(text == "/d/nam");
  EXPECT_FALSE(text == "/e/name");
  // Index 2 is the last byte of the first part, and index 3 is the first byte of the second part.
  EXPECT_EQ(text[2], '/');
  EXPECT_EQ(text[3], 'n');
  // The counts are 0, one inside the folder part, exactly its end, one inside the name, the whole
  // text, and one past the end. 100 yields all seven bytes, so the count is limited to the size.
  // The head starts as "<" to show that the text is appended and does not replace it.
  for (const std::size_t bytes : {0, 2, 3, 5, 7, 100}) {
    std::string head = "<";
    text.AppendPrefixTo(&head, bytes);
    EXPECT_EQ(head, "<" + std::string("/d/name").substr(0, bytes)) << bytes;
  }
}

TEST(EntryStore, SplitsEachPathAfterItsLastSeparator) {
  EntryStore store;
  // "/d/" ends in a separator, so its name is empty, and "name" has no separator, so its folder is
  // empty.
  for (const char* path : {"/d/a", "/d/", "name", "/d/e/b", "/d/z"}) store.Add(path);
  store.Merge();
  ASSERT_EQ(store.size(), 5u);
  static const struct {
    const char* folder;
    const char* name;
  } rows[] = {{"/d/", ""}, {"/d/", "a"}, {"/d/e/", "b"}, {"/d/", "z"}, {"", "name"}};
  for (std::size_t row = 0; row < store.size(); ++row) {
    EXPECT_EQ(store.at(row).folder, rows[row].folder) << row;
    EXPECT_EQ(store.at(row).name, rows[row].name) << row;
  }
}

TEST(EntryStore, ReadsEveryRowInAnyOrderAcrossBlocks) {
  // Names of every length class of the records (one and two length bytes),
  // folders that change and come back (a subfolder's files between its
  // parent's), a folder longer than a folder block, and more bytes than
  // several blocks hold.
  EntryStore store;
  std::vector<std::string> all;
  const std::string deep = "/" + std::string(100000, 'f') + "/";
  for (int i = 0; i < 300000; ++i) {
    // Every 10000th path, 30 in all, uses the 100002-byte deep folder. Paths with i % 7 == 3 use
    // the subfolder, and the rest use "/top/".
    std::string path = i % 10000 == 9999 ? deep : i % 7 == 3 ? "/top/sub/" : "/top/";
    char number[16];
    // Seven zero-padded digits cover every i below 300000.
    std::snprintf(number, sizeof number, "%07d", i);
    path.append(number);
    // The name is 7 digits plus 150 'n's when i % 5 == 0, otherwise 0 to 39 'n's. The longest name
    // is 157 bytes.
    path.append(static_cast<std::size_t>(i % 5 == 0 ? 150 : i % 40), 'n');
    store.Add(path);
    all.push_back(path);
    // Merges at i = 0, 70000, 140000, 210000 and 280000, so later batches are merged into rows
    // that already exist.
    if (i % 70000 == 0) store.Merge();
  }
  store.Merge();
  std::sort(all.begin(), all.end(),
            [](const std::string& a, const std::string& b) { return CompareEntries(a, b) < 0; });
  ASSERT_EQ(store.size(), all.size());
  for (std::size_t row = 0; row < all.size(); ++row) ASSERT_EQ(store.at(row), all[row]) << row;
  // Walks the rows backwards, then at random below, so that reads do not depend on going forward.
  for (std::size_t row = all.size(); row-- > 0;) ASSERT_EQ(store.at(row), all[row]) << row;
  std::uint64_t state = 99;
  for (int n = 0; n < 20000; ++n) {
    // A linear congruential step with a fixed seed, so every run reads the same rows. The row
    // comes from the upper 31 bits of the state.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const std::size_t row = static_cast<std::size_t>(state >> 33) % all.size();
    ASSERT_EQ(store.at(row), all[row]) << row;
  }
}

TEST(EntryStore, BatchesInOrderAfterAnUnsortedOneGoAfterTheRows) {
  EntryStore store;
  store.Add("/d/a");
  store.Add("/d/c");
  store.Merge();
  store.Add("/d/b");  // among the rows
  std::vector<std::uint32_t> insert_before;
  store.Merge(&insert_before);
  // "/d/b" goes before old row 1, "/d/c".
  EXPECT_EQ(insert_before, std::vector<std::uint32_t>{1});
  store.Add("/d/d");
  store.Add("/e/a");
  store.Merge(&insert_before);
  // Both entries sort after all three rows, and 3 (the row count) means "append at the end".
  EXPECT_EQ(insert_before, (std::vector<std::uint32_t>{3, 3}));
  store.Add("/d/c");  // equal to a row: after it
  store.Add("/D/c");  // equal folded: before it, by its bytes
  store.Merge(&insert_before);
  // The rows are now a, b, c, d, e/a. The batch sorts "/D/c" before "/d/c" by bytes. "/D/c" goes
  // before row 2, and the equal "/d/c" goes after row 2, so before row 3.
  EXPECT_EQ(insert_before, (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(Rows(store),
            (std::vector<std::string>{"/d/a", "/d/b", "/D/c", "/d/c", "/d/c", "/d/d", "/e/a"}));
}

TEST(EntryStore, PendingEntriesShowSortedAfterMerge) {
  EntryStore store;
  store.Add("/d/b");
  store.Add("/d/C");
  // Pending entries are not rows yet.
  EXPECT_EQ(store.size(), 0u);
  store.Merge();
  EXPECT_EQ(Rows(store), (std::vector<std::string>{"/d/b", "/d/C"}));
  store.Add("/d/a");
  store.Add("/d/bb");
  store.Add("/d/z");
  std::vector<std::uint32_t> insert_before;
  // By the rule shown above, insert_before is {0, 1, 2}: "/d/a" before "/d/b", "/d/bb" before
  // "/d/C", and "/d/z" before "/d/C".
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
      // Samples every 97th row before the merge.
      for (std::size_t r = 0; r < store.size(); r += 97) {
        followed.emplace_back(store.at(r));
        rows.push_back(r);
      }
      for (int i = 0; i < batch_size; ++i) {
        std::string path = "/d" + std::to_string(next() % 5) + "/";
        // Names are 3 to 8 characters drawn from eight characters that include case pairs and
        // punctuation, so many names fold equal or repeat exactly.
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
    // After seven merges the rows must equal one sort of everything that was added.
    EXPECT_EQ(Rows(store), all);
  }
}

TEST(EntryStore, BatchesInTheListsOrderAreAppendedAcrossChunks) {
  EntryStore store;
  std::vector<std::string> all;
  for (int batch = 0; batch < 3; ++batch) {
    for (int i = 0; i < 50000; ++i) {
      char path[32];
      // Zero-padded numbers rise with each Add, so each batch sorts after every earlier row.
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
  // Clear empties the store, and the store takes new entries afterwards.
  store.Clear();
  EXPECT_EQ(store.size(), 0u);
  store.Add("/e");
  store.Merge();
  EXPECT_EQ(Rows(store), std::vector<std::string>{"/e"});
}

TEST(EntryStore, KeepsBytesExactlyAndHoldsLongEntries) {
  EntryStore store;
  // The bytes are not UTF-8 and include a newline, a colon and a backslash, and they must come
  // back unchanged.
  const std::string not_utf8 = std::string("/d/\xFF\xFE\n:") + '\\';
  // This is 5 × 2^20 = 5242880 'x's after "/". The split puts everything after that "/" into the
  // name.
  const std::string huge = "/" + std::string(5 << 20, 'x');  // larger than a block
  store.Add(not_utf8);
  store.Add(huge);
  store.Merge();
  ASSERT_EQ(store.size(), 2u);
  EXPECT_EQ(store.at(0), not_utf8);
  // "/d/..." sorts before "/x..." because 'd' is below 'x'.
  EXPECT_EQ(store.at(1), huge);
}

TEST(EntryStore, RefusesEntriesBeyondItsCapacity) {
  EntryStore store(2);
  store.Add("/a");
  store.Add("/b");
  // The capacity of 2 counts pending entries, so the third Add throws before any Merge.
  EXPECT_THROW(store.Add("/c"), ListInsertError);
  store.Merge();
  EXPECT_EQ(store.size(), 2u);
  store.Clear();
  EXPECT_EQ(store.size(), 0u);
  // Clear frees the capacity again.
  EXPECT_NO_THROW(store.Add("/c"));
}

}  // namespace
}  // namespace zorvel
