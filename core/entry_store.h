// The entries of the file list: full paths as byte strings, kept in sorted
// order, built for millions of entries.
//
// Entries are added to a pending batch (cheap) and merged into the sorted
// order in one pass by Merge(), which the list calls a few times a second and
// at the end of a search. The paths of one folder share its text: the store
// keeps the folder's text once and each entry as its name, in large blocks,
// so an entry costs little more than the bytes of its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/chunked_array.h"

namespace zorvel {

// One entry's text in two parts: the full path is `folder` followed by
// `name`. The store splits a path after its last separator, so its folder
// part is empty or ends with a separator, and its name part holds none; a
// text made from one string has it all in `name`. The parts view bytes their
// owner keeps: valid until the store next changes.
//
// A copy of the whole text: `const std::string path(text);` (or text.str()).
struct EntryView {
  std::string_view folder;
  std::string_view name;

  EntryView() = default;
  // The whole text in one part.
  EntryView(std::string_view whole) : name(whole) {}  // NOLINT: implicit by design
  EntryView(std::string_view folder_part, std::string_view name_part)
      : folder(folder_part), name(name_part) {}

  std::size_t size() const { return folder.size() + name.size(); }
  bool empty() const { return folder.empty() && name.empty(); }
  // The byte at `i` of the whole text (i < size()).
  char operator[](std::size_t i) const {
    return i < folder.size() ? folder[i] : name[i - folder.size()];
  }

  void AppendTo(std::string* out) const {
    out->append(folder);
    out->append(name);
  }
  // Appends the first `bytes` bytes of the whole text (all of it when shorter).
  void AppendPrefixTo(std::string* out, std::size_t bytes) const;
  std::string str() const {
    std::string text;
    text.reserve(size());
    AppendTo(&text);
    return text;
  }
  explicit operator std::string() const { return str(); }

  friend bool operator==(const EntryView& a, std::string_view b) {
    return a.size() == b.size() && b.substr(0, a.folder.size()) == a.folder &&
           b.substr(a.folder.size()) == a.name;
  }
  friend bool operator==(const EntryView& a, const EntryView& b);
};

// The list's order: bytes compared with ASCII letters folded to lower case;
// texts equal under folding are ordered by their bytes. Returns <0, 0 or >0.
// The two-part form orders the whole texts, wherever their parts split.
int CompareEntries(std::string_view a, std::string_view b);
int CompareEntries(const EntryView& a, const EntryView& b);
// A number that orders texts as CompareEntries() does by their first eight
// bytes alone: a smaller key means an earlier text; equal keys tell nothing.
// A sort compares keys first and the texts only when the keys are equal.
std::uint64_t EntryOrderKey(std::string_view text);

class EntryStore {
 public:
  // The most entries the list takes (rows of a list are signed 32-bit).
  static constexpr std::size_t kDefaultCapacity = 0x7FFFFFFE;

  explicit EntryStore(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}
  EntryStore(EntryStore&&) = default;
  EntryStore& operator=(EntryStore&&) = default;

  // Removes every entry, merged or pending, and frees the blocks.
  void Clear();

  // Adds an entry to the pending batch. Throws ListInsertError, adding nothing,
  // when the store already holds `capacity` entries.
  void Add(std::string_view path);

  // Merged entries, in sorted order. Reading the rows one after the other
  // costs a few bytes' reading each; any other row, a short search.
  std::size_t size() const { return merged_; }
  EntryView at(std::size_t row) const {
    return View(in_order_ ? row : static_cast<std::size_t>(order_[row]));
  }

  std::size_t pending() const { return count_ - merged_; }

  // Merges the pending batch into the sorted order. When `insert_before` is not
  // null it receives, for each merged entry in its new order, the number of
  // previously merged entries that sort before it (non-decreasing), so an old
  // row r moves to r + (count of values <= r).
  void Merge(std::vector<std::uint32_t>* insert_before = nullptr);

  // The row an entry merged before the last Merge() moved to in it.
  static std::size_t RowAfterMerge(std::size_t old_row,
                                   const std::vector<std::uint32_t>& insert_before);

 private:
  // Entries [first, the next run's first) are in the folder `folder`.
  struct Run {
    const char* folder;
    std::uint32_t folder_length;
    std::uint32_t first;
  };
  // Where the last entry read ends, so that reading the next one costs one
  // record (rows are read in order: painting, rules, merges).
  struct LastRead {
    std::size_t id = SIZE_MAX;
    const char* next = nullptr;
    std::size_t run = 0;
    std::size_t run_end = 0;  // the first entry of the next run
    std::string_view folder;  // the run's folder
  };

  // The entry added `id`-th (0-based).
  EntryView View(std::size_t id) const;
  // The run holding entry `id`.
  std::size_t RunOf(std::size_t id) const;
  // `bytes` contiguous bytes for a name record.
  char* PlaceRecord(std::size_t bytes);
  // A lasting copy of `folder`.
  const char* KeepFolder(std::string_view folder);

  std::size_t capacity_;
  // The names in the order they were added, each as a record: its length
  // plus one (LEB128), then its bytes. A 0 byte instead of a length is
  // followed by the address of the next record (in the next block).
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cursor_ = nullptr;           // where the next record goes
  char* end_ = nullptr;              // the end of the last block
  ChunkedArray<const char*> marks_;  // every kMarkEvery-th record
  ChunkedArray<Run> runs_;
  std::vector<std::unique_ptr<char[]>> folder_blocks_;
  char* folder_cursor_ = nullptr;
  char* folder_end_ = nullptr;

  std::size_t count_ = 0;   // entries added
  std::size_t merged_ = 0;  // entries [0, count_) merged into the order
  // While every merge has appended its batch, row r is entry r and `order_`
  // stays empty: the walk hands over its entries in the list's order.
  bool in_order_ = true;
  ChunkedArray<std::uint32_t> order_;  // by row, the entry there (unless in_order_)
  // The pending entries follow the merged ones in the list's order, as they
  // were added: checked as each is added, against the one before it.
  bool pending_in_order_ = true;
  EntryView last_added_;
  mutable LastRead last_read_;
};

}  // namespace zorvel
