#include "ui/forms/file_list_store.h"

#include <algorithm>

namespace zorvel::ui {

namespace {

int flush_interval_ms = 250;
constexpr int kFirstFlushMs = 50;

}  // namespace

FileListStore::FileListStore(vcl::TFileListBox* list)
    : list_(list), last_flush_(std::chrono::steady_clock::now()) {
  list_->SetSource(this);
}

void FileListStore::SetFlushIntervalMs(int ms) { flush_interval_ms = ms; }

void FileListStore::SetCapacity(std::size_t capacity) {
  Clear();
  store_ = EntryStore(capacity);
}

void FileListStore::AddEntry(std::string_view path) {
  store_.Add(path);
  // One comparison an entry: the list's width follows the longest entry.
  if (path.size() > longest_.size()) {
    longest_.assign(path);
    longest_shown_ = false;
  }
}

void FileListStore::FlushIfDue() {
  if (store_.pending() == 0) return;
  // The first rows show soon after the search starts; later ones a few times
  // a second.
  const int interval =
      store_.size() == 0 ? std::min(flush_interval_ms, kFirstFlushMs) : flush_interval_ms;
  if (interval > 0 &&
      std::chrono::steady_clock::now() - last_flush_ < std::chrono::milliseconds(interval)) {
    return;
  }
  Flush();
}

void FileListStore::Flush() {
  last_flush_ = std::chrono::steady_clock::now();
  if (store_.pending() == 0) return;
  // A first merge has no shown rows to move.
  store_.Merge(store_.size() == 0 ? nullptr : &insert_before_);
  list_->RowsInserted(insert_before_);
  insert_before_.clear();
  if (!longest_shown_) {
    list_->SetLongestEntry(longest_);
    longest_shown_ = true;
  }
}

void FileListStore::Clear() {
  store_.Clear();
  longest_.clear();
  longest_shown_ = true;
  insert_before_.clear();
  last_flush_ = std::chrono::steady_clock::now();
  list_->RowsCleared();
}

}  // namespace zorvel::ui
