// The file list's entries as the window logic keeps them: a sorted store of
// byte strings that the list control (vcl::TFileListBox) reads its rows
// from. Entries added during a search are shown a few times a second, not
// one by one: a repaint of the list costs milliseconds.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_store.h"
#include "ui/vcl/controls.h"

namespace zorvel::ui {

class FileListStore : public vcl::TFileListSource {
 public:
  // Becomes `list`'s source; `list` must outlive the store's use of it.
  explicit FileListStore(vcl::TFileListBox* list);

  int RowCount() const override { return static_cast<int>(store_.size()); }
  EntryView RowText(int row) const override { return store_.at(static_cast<std::size_t>(row)); }

  // Adds an entry; the list shows it at its sorted place with the next
  // flush. Throws ListInsertError, adding nothing, when the store is full.
  void AddEntry(std::string_view path);
  // Shows the pending entries now when the flush interval has passed since
  // the last flush.
  void FlushIfDue();
  // Shows every pending entry now, and widens the list to the longest entry.
  void Flush();
  // Removes every entry, shown or pending.
  void Clear();

  // The entry with the most bytes added since the last Clear(), shown or
  // pending.
  std::string_view LongestEntry() const { return longest_; }

  // How often pending entries are shown during a search (tests use 0: at
  // every FlushIfDue()).
  static void SetFlushIntervalMs(int ms);
  // The most entries the store takes (tests use a small number); empties it.
  void SetCapacity(std::size_t capacity);

 private:
  vcl::TFileListBox* list_;
  EntryStore store_;
  std::string longest_;
  bool longest_shown_ = true;
  std::chrono::steady_clock::time_point last_flush_;
  std::vector<std::uint32_t> insert_before_;
};

}  // namespace zorvel::ui
