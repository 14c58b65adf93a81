#include "core/entry_store.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstring>

#include "core/errors.h"

namespace zorvel {

namespace {

constexpr std::size_t kBlockSize = std::size_t{4} << 20;

inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

}  // namespace

int CompareEntries(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  // Paths share long prefixes (their folder): skip equal bytes a word at a time.
  while (i + 8 <= n) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) break;
    i += 8;
  }
  for (; i < n; ++i) {
    const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
    const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return std::memcmp(a.data(), b.data(), n);
}

void EntryStore::Clear() {
  blocks_.clear();
  blocks_.shrink_to_fit();
  refs_.clear();
  order_.clear();
  pending_ = {};
}

void EntryStore::Add(std::string_view path) {
  if (refs_.size() >= capacity_) throw ListInsertError();
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < path.size()) {
    const std::size_t capacity = std::max(kBlockSize, path.size());
    Block block{std::unique_ptr<char[]>(new char[capacity]), capacity, 0};
    // Large blocks in huge pages cut the cost of touching fresh memory.
#ifndef _WIN32
    ::madvise(block.data.get(), capacity, MADV_HUGEPAGE);
#endif
    blocks_.push_back(std::move(block));
  }
  Block& block = blocks_.back();
  std::memcpy(block.data.get() + block.used, path.data(), path.size());
  refs_.push_back(Ref{static_cast<std::uint32_t>(blocks_.size() - 1),
                      static_cast<std::uint32_t>(block.used),
                      static_cast<std::uint32_t>(path.size())});
  block.used += path.size();
  pending_.push_back(static_cast<std::uint32_t>(refs_.size() - 1));
}

void EntryStore::Merge(std::vector<std::uint32_t>* insert_before) {
  if (insert_before != nullptr) insert_before->clear();
  if (pending_.empty()) return;
  auto less = [this](std::uint32_t x, std::uint32_t y) {
    return CompareEntries(Text(x), Text(y)) < 0;
  };
  // The walk hands over entries in the list's order: they then go after the
  // merged ones as they are, with one comparison each.
  if (std::is_sorted(pending_.begin(), pending_.end(), less) &&
      (order_.empty() || less(order_.back(), pending_.front()))) {
    if (insert_before != nullptr)
      insert_before->assign(pending_.size(), static_cast<std::uint32_t>(order_.size()));
    for (std::uint32_t id : pending_) order_.push_back(id);
    pending_.clear();
    return;
  }
  std::sort(pending_.begin(), pending_.end(), less);

  ChunkedArray<std::uint32_t> merged;
  if (insert_before != nullptr) insert_before->reserve(pending_.size());
  std::size_t i = 0;
  for (std::uint32_t id : pending_) {
    // The old entries up to the first one after `id` go over as a block: a
    // galloping search finds it in a few comparisons, as new entries land in
    // a few stretches of the list. Equal texts keep the merged entry first.
    std::size_t step = 1;
    std::size_t low = i;
    std::size_t high = i;
    while (high < order_.size() && !less(id, order_[high])) {
      low = high + 1;
      high = i + step;
      step *= 2;
    }
    high = std::min(high, order_.size());
    // The first of order_[low, high) after `id`.
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (less(id, order_[middle])) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    merged.Append(order_, i, low);
    i = low;
    if (insert_before != nullptr) insert_before->push_back(static_cast<std::uint32_t>(i));
    merged.push_back(id);
  }
  merged.Append(order_, i, order_.size());
  order_ = std::move(merged);
  pending_.clear();
}

std::size_t EntryStore::RowAfterMerge(std::size_t old_row,
                                      const std::vector<std::uint32_t>& insert_before) {
  const auto moved =
      std::upper_bound(insert_before.begin(), insert_before.end(), old_row) - insert_before.begin();
  return old_row + static_cast<std::size_t>(moved);
}

}  // namespace zorvel
