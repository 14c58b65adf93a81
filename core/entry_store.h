// The entries of the file list: full paths as byte strings, kept in sorted
// order, built for a million entries.
//
// Entries are added to a pending batch (cheap) and merged into the sorted
// order in one pass by Merge(), which the list calls a few times a second and
// at the end of a search. Texts live in large blocks, so an entry costs its
// bytes plus a small fixed record, and no allocation of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/chunked_array.h"

namespace zorvel {

// The list's order: bytes compared with ASCII letters folded to lower case;
// texts equal under folding are ordered by their bytes. Returns <0, 0 or >0.
int CompareEntries(std::string_view a, std::string_view b);

class EntryStore {
 public:
  // The most entries the list takes (rows of a list are signed 32-bit).
  static constexpr std::size_t kDefaultCapacity = 0x7FFFFFFE;

  explicit EntryStore(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  // Removes every entry, merged or pending, and frees the blocks.
  void Clear();

  // Adds an entry to the pending batch. Throws ListInsertError, adding nothing,
  // when the store already holds `capacity` entries.
  void Add(std::string_view path);

  // Merged entries, in sorted order.
  std::size_t size() const { return order_.size(); }
  std::string_view at(std::size_t row) const { return Text(order_[row]); }

  std::size_t pending() const { return pending_.size(); }

  // Merges the pending batch into the sorted order. When `insert_before` is not
  // null it receives, for each merged entry in its new order, the number of
  // previously merged entries that sort before it (non-decreasing), so an old
  // row r moves to r + (count of values <= r).
  void Merge(std::vector<std::uint32_t>* insert_before = nullptr);

  // The row an entry merged before the last Merge() moved to in it.
  static std::size_t RowAfterMerge(std::size_t old_row,
                                   const std::vector<std::uint32_t>& insert_before);

 private:
  struct Ref {
    std::uint32_t block;
    std::uint32_t offset;
    std::uint32_t length;
  };
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t capacity;
    std::size_t used;
  };

  std::string_view Text(std::uint32_t id) const {
    const Ref& r = refs_[id];
    return {blocks_[r.block].data.get() + r.offset, r.length};
  }

  std::size_t capacity_;
  std::vector<Block> blocks_;
  ChunkedArray<Ref> refs_;              // by insertion id
  ChunkedArray<std::uint32_t> order_;   // merged ids, sorted
  std::vector<std::uint32_t> pending_;  // ids not merged yet
};

}  // namespace zorvel
