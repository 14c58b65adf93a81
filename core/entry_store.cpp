#include "core/entry_store.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/errors.h"
#include "core/path_syntax.h"

namespace zorvel {

namespace {

constexpr std::size_t kBlockSize = std::size_t{4} << 20;
constexpr std::size_t kFolderBlockSize = std::size_t{64} << 10;
// One entry in so many has its record's address kept; reading any other
// reads the records from there on.
constexpr std::size_t kMarkEvery = 8;
// A jump to the next block: a 0 byte and the address.
constexpr std::size_t kJumpBytes = 1 + sizeof(const char*);

inline unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Compares n bytes of x and y folded; where they are equal folded, stores in
// `*tie` (when still 0) how the first differing bytes compare unfolded.
int CompareFolded(const char* x, const char* y, std::size_t n, int* tie) {
  std::size_t i = 0;
  while (i < n) {
    // Paths share long prefixes (their folder): skip equal bytes a word at a
    // time.
    if (i + 8 <= n) {
      std::uint64_t a;
      std::uint64_t b;
      std::memcpy(&a, x + i, 8);
      std::memcpy(&b, y + i, 8);
      if (a == b) {
        i += 8;
        continue;
      }
    }
    const auto cx = static_cast<unsigned char>(x[i]);
    const auto cy = static_cast<unsigned char>(y[i]);
    if (cx != cy) {
      const unsigned char fx = Fold(cx);
      const unsigned char fy = Fold(cy);
      if (fx != fy) return fx < fy ? -1 : 1;
      if (*tie == 0) *tie = cx < cy ? -1 : 1;
    }
    ++i;
  }
  return 0;
}

// The length of `path`'s folder part: up to and with its last separator (a
// byte that ends a component in the platform's syntax), 0 when it has none.
std::size_t FolderLength(std::string_view path) {
  const PathSyntax& syntax = NativePathSyntax();
  if (syntax.is_lead_byte != nullptr) {
    const std::size_t last = syntax.LastSeparator(path);
    return last == std::string_view::npos ? 0 : last + 1;
  }
  static const std::array<bool, 256> ends = [&syntax] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = syntax.EndsComponent(static_cast<unsigned char>(c));
    return table;
  }();
  for (std::size_t i = path.size(); i > 0; --i) {
    if (ends[static_cast<unsigned char>(path[i - 1])]) return i;
  }
  return 0;
}

std::size_t LengthBytes(std::size_t value) {
  std::size_t bytes = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++bytes;
  }
  return bytes;
}

char* WriteLength(char* at, std::size_t value) {
  while (value >= 0x80) {
    *at++ = static_cast<char>((value & 0x7F) | 0x80);
    value >>= 7;
  }
  *at++ = static_cast<char>(value);
  return at;
}

// Reads the record at `*at`, following a jump to the next block, and leaves
// `*at` at its name's first byte. Returns the name's length.
std::size_t ReadLongRecord(const char** at) {
  const char* p = *at;
  for (;;) {
    std::size_t value = 0;
    int shift = 0;
    unsigned char byte;
    do {
      byte = static_cast<unsigned char>(*p++);
      value |= static_cast<std::size_t>(byte & 0x7F) << shift;
      shift += 7;
    } while ((byte & 0x80) != 0);
    if (value != 0) {
      *at = p;
      return value - 1;
    }
    std::memcpy(&p, p, sizeof p);
  }
}

inline std::size_t ReadRecord(const char** at) {
  // Most names are shorter than 127 bytes: one byte tells their length.
  const auto first = static_cast<unsigned char>(**at);
  if (first != 0 && first < 0x80) {
    ++*at;
    return first - 1u;
  }
  return ReadLongRecord(at);
}

std::unique_ptr<char[]> NewBlock(std::size_t capacity) {
  auto block = std::make_unique_for_overwrite<char[]>(capacity);
  // Large blocks in huge pages cut the cost of touching fresh memory.
#ifndef _WIN32
  if (capacity >= kBlockSize) ::madvise(block.get(), capacity, MADV_HUGEPAGE);
#endif
  return block;
}

}  // namespace

void EntryView::AppendPrefixTo(std::string* out, std::size_t bytes) const {
  out->append(folder.substr(0, bytes));
  if (bytes > folder.size()) out->append(name.substr(0, bytes - folder.size()));
}

bool operator==(const EntryView& a, const EntryView& b) {
  return a.size() == b.size() && CompareEntries(a, b) == 0;
}

int CompareEntries(std::string_view a, std::string_view b) {
  int tie = 0;
  if (const int c = CompareFolded(a.data(), b.data(), std::min(a.size(), b.size()), &tie); c != 0)
    return c;
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return tie;
}

std::uint64_t EntryOrderKey(std::string_view text) {
  // The folded bytes, the first one highest; a shorter text is padded with
  // zeros, which sort before every byte, as a text sorts before its longer
  // forms.
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key <<= 8;
    if (i < text.size()) key |= Fold(static_cast<unsigned char>(text[i]));
  }
  return key;
}

int CompareEntries(const EntryView& a, const EntryView& b) {
  // Entries of one folder differ in their names alone.
  if (a.folder.size() == b.folder.size() &&
      (a.folder.data() == b.folder.data() || a.folder == b.folder)) {
    return CompareEntries(a.name, b.name);
  }
  // Stretches that lie within one part of each text, in turn.
  std::string_view x = a.folder;
  std::string_view y = b.folder;
  std::string_view x_next = a.name;
  std::string_view y_next = b.name;
  int tie = 0;
  for (;;) {
    if (x.empty()) std::swap(x, x_next);
    if (y.empty()) std::swap(y, y_next);
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) break;
    if (const int c = CompareFolded(x.data(), y.data(), n, &tie); c != 0) return c;
    x.remove_prefix(n);
    y.remove_prefix(n);
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return tie;
}

void EntryStore::Clear() {
  blocks_ = std::vector<std::unique_ptr<char[]>>();
  cursor_ = end_ = nullptr;
  marks_.clear();
  runs_.clear();
  folder_blocks_ = std::vector<std::unique_ptr<char[]>>();
  folder_cursor_ = folder_end_ = nullptr;
  count_ = 0;
  merged_ = 0;
  in_order_ = true;
  order_.clear();
  pending_in_order_ = true;
  last_added_ = {};
  last_read_ = {};
}

char* EntryStore::PlaceRecord(std::size_t bytes) {
  // A block always keeps room for the jump to the next.
  if (cursor_ == nullptr || static_cast<std::size_t>(end_ - cursor_) < bytes + kJumpBytes) {
    const std::size_t capacity = std::max(kBlockSize, bytes + kJumpBytes);
    std::unique_ptr<char[]> block = NewBlock(capacity);
    char* start = block.get();
    blocks_.push_back(std::move(block));
    if (cursor_ != nullptr) {
      *cursor_ = 0;
      std::memcpy(cursor_ + 1, &start, sizeof start);
    }
    cursor_ = start;
    end_ = start + capacity;
  }
  char* record = cursor_;
  cursor_ += bytes;
  return record;
}

const char* EntryStore::KeepFolder(std::string_view folder) {
  if (folder_cursor_ == nullptr ||
      static_cast<std::size_t>(folder_end_ - folder_cursor_) < folder.size()) {
    const std::size_t capacity = std::max(kFolderBlockSize, folder.size());
    folder_blocks_.push_back(NewBlock(capacity));
    folder_cursor_ = folder_blocks_.back().get();
    folder_end_ = folder_cursor_ + capacity;
  }
  char* kept = folder_cursor_;
  if (!folder.empty()) std::memcpy(kept, folder.data(), folder.size());
  folder_cursor_ += folder.size();
  return kept;
}

void EntryStore::Add(std::string_view path) {
  if (count_ >= capacity_) throw ListInsertError();
  const std::size_t split = FolderLength(path);
  const std::string_view folder = path.substr(0, split);
  const std::string_view name = path.substr(split);
  const bool same_folder = !runs_.empty() && last_added_.folder.size() == folder.size() &&
                           std::memcmp(last_added_.folder.data(), folder.data(), split) == 0;

  // Whether the pending batch stays in the list's order after the merged
  // rows: the first pending entry after the last row, each next one not
  // before the one added before it.
  if (count_ == merged_) {
    pending_in_order_ =
        merged_ == 0 || CompareEntries(at(merged_ - 1), EntryView(folder, name)) < 0;
  } else if (pending_in_order_) {
    pending_in_order_ = same_folder ? CompareEntries(last_added_.name, name) <= 0
                                    : CompareEntries(last_added_, EntryView(folder, name)) <= 0;
  }

  if (!same_folder) {
    runs_.push_back(Run{KeepFolder(folder), static_cast<std::uint32_t>(folder.size()),
                        static_cast<std::uint32_t>(count_)});
    // The last run read may have ended where it stood.
    last_read_ = {};
  }
  const std::size_t length_bytes = LengthBytes(name.size() + 1);
  char* record = PlaceRecord(length_bytes + name.size());
  if (count_ % kMarkEvery == 0) marks_.push_back(record);
  char* name_at = WriteLength(record, name.size() + 1);
  if (!name.empty()) std::memcpy(name_at, name.data(), name.size());
  const Run& run = runs_.back();
  last_added_ = EntryView(std::string_view(run.folder, run.folder_length),
                          std::string_view(name_at, name.size()));
  ++count_;
}

std::size_t EntryStore::RunOf(std::size_t id) const {
  // The last run that starts at or before `id`.
  std::size_t low = 0;
  std::size_t high = runs_.size();
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    if (runs_[middle].first <= id) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

EntryView EntryStore::View(std::size_t id) const {
  const char* at;
  std::size_t run;
  if (last_read_.id != SIZE_MAX && last_read_.id + 1 == id) {
    at = last_read_.next;
    run = last_read_.run;
    if (id >= last_read_.run_end) {
      while (run + 1 < runs_.size() && runs_[run + 1].first <= id) ++run;
    }
  } else {
    at = marks_[id / kMarkEvery];
    for (std::size_t skip = id % kMarkEvery; skip > 0; --skip) {
      const std::size_t length = ReadRecord(&at);
      at += length;
    }
    run = RunOf(id);
  }
  if (run != last_read_.run || last_read_.id == SIZE_MAX) {
    const Run& folder = runs_[run];
    last_read_.run = run;
    last_read_.run_end = run + 1 < runs_.size() ? runs_[run + 1].first : SIZE_MAX;
    last_read_.folder = std::string_view(folder.folder, folder.folder_length);
  }
  const std::size_t length = ReadRecord(&at);
  last_read_.id = id;
  last_read_.next = at + length;
  return EntryView(last_read_.folder, std::string_view(at, length));
}

void EntryStore::Merge(std::vector<std::uint32_t>* insert_before) {
  if (insert_before != nullptr) insert_before->clear();
  if (pending() == 0) return;
  // The walk hands over entries in the list's order: they then go after the
  // merged ones as they are.
  if (pending_in_order_) {
    if (insert_before != nullptr)
      insert_before->assign(pending(), static_cast<std::uint32_t>(merged_));
    if (!in_order_) {
      for (std::size_t id = merged_; id < count_; ++id)
        order_.push_back(static_cast<std::uint32_t>(id));
    }
    merged_ = count_;
    return;
  }
  if (in_order_) {
    for (std::size_t id = 0; id < merged_; ++id) order_.push_back(static_cast<std::uint32_t>(id));
    in_order_ = false;
  }

  struct Pending {
    EntryView text;
    std::uint32_t id;
  };
  std::vector<Pending> batch;
  batch.reserve(pending());
  for (std::size_t id = merged_; id < count_; ++id)
    batch.push_back(Pending{View(id), static_cast<std::uint32_t>(id)});
  // Equal texts keep the order they were added in.
  std::sort(batch.begin(), batch.end(), [](const Pending& x, const Pending& y) {
    const int c = CompareEntries(x.text, y.text);
    return c != 0 ? c < 0 : x.id < y.id;
  });

  // Where each new entry goes: after the old entries up to the first one
  // after it. A galloping search finds it in a few comparisons, as new
  // entries land in a few stretches of the list. Equal texts keep the merged
  // entry first.
  std::vector<std::uint32_t> own_places;
  std::vector<std::uint32_t>& places = insert_before != nullptr ? *insert_before : own_places;
  places.reserve(batch.size());
  const std::size_t old_size = merged_;
  auto before_old = [this](const EntryView& text, std::size_t row) {
    return CompareEntries(text, View(order_[row])) < 0;
  };
  std::size_t i = 0;
  for (const Pending& entry : batch) {
    std::size_t step = 1;
    std::size_t low = i;
    std::size_t high = i;
    while (high < old_size && !before_old(entry.text, high)) {
      low = high + 1;
      high = i + step;
      step *= 2;
    }
    high = std::min(high, old_size);
    // The first of order_[low, high) after the entry.
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (before_old(entry.text, middle)) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    i = low;
    places.push_back(static_cast<std::uint32_t>(i));
  }

  // In place, from the end: each old entry moves up by the number of new
  // ones that go before it, which never overwrites one not moved yet.
  for (std::size_t k = 0; k < batch.size(); ++k) order_.push_back(0);
  std::size_t write = old_size + batch.size();
  std::size_t read = old_size;
  for (std::size_t k = batch.size(); k-- > 0;) {
    while (read > places[k]) order_[--write] = order_[--read];
    order_[--write] = batch[k].id;
  }
  merged_ = count_;
  pending_in_order_ = true;
}

std::size_t EntryStore::RowAfterMerge(std::size_t old_row,
                                      const std::vector<std::uint32_t>& insert_before) {
  const auto moved =
      std::upper_bound(insert_before.begin(), insert_before.end(), old_row) - insert_before.begin();
  return old_row + static_cast<std::size_t>(moved);
}

}  // namespace zorvel
