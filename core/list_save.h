// Saving the list as a file: the facts of each entry, looked up relative to
// its folder, which stays open while the entries of one folder follow each
// other (a sorted list keeps them together); and the file written under a
// temporary name beside the chosen one, put in its place only when whole.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/list_csv.h"
#include "core/platform.h"

namespace zorvel {

// Looks up one listed file after another.
class EntryFactsReader {
 public:
  // The size and time of last change of the listed file `path`, a final link
  // not followed, whatever the length of the path; nothing when it cannot be
  // looked up (gone since the search, an unreadable folder, a name the
  // system refuses).
  std::optional<CsvFileFacts> Look(std::string_view path);

 private:
  std::string folder_;  // the folder of the previous entry
  UniqueHandle handle_;
  bool opened_ = false;  // whether `folder_` could be opened
  bool any_ = false;     // whether `folder_` is set at all
  std::string part_;     // scratch for the folder of the entry looked up
  std::string name_;
};

// A run of listed entries, each the file system's name of a file.
struct CsvBatch {
  std::string paths;              // the entries, one after another
  std::vector<std::size_t> ends;  // where each ends in `paths`

  void Add(std::string_view path) {
    paths.append(path);
    ends.push_back(paths.size());
  }
  std::size_t size() const { return ends.size(); }
};

// Makes the CSV lines of listed entries on worker threads, batch after
// batch, while the caller goes on: the facts of each entry looked up (a
// system call per file, most of the time a save takes) and its line made,
// its path cell the entry's own bytes, as the command line writes it (a
// name that is not valid text stays itself, never two names one cell).
// The lines come back in the order the batches were given.
class CsvLineMaker {
 public:
  // `workers` 0: one for each processor. When no thread can be started,
  // Take() makes the lines itself.
  explicit CsvLineMaker(unsigned workers = 0);
  // Drops the batches not yet begun and waits for those being made.
  ~CsvLineMaker();
  CsvLineMaker(const CsvLineMaker&) = delete;
  CsvLineMaker& operator=(const CsvLineMaker&) = delete;

  // Queues `batch`; an empty one is dropped.
  void Give(CsvBatch batch);
  // Appends the lines of the oldest batch given and not yet taken to `out`,
  // once they are made: without `wait`, only if they already are. Returns
  // how many lines it appended (0: none taken).
  std::size_t Take(std::string* out, bool wait);
  // How many batches are given and not yet taken.
  std::size_t waiting() const;

 private:
  struct Job {
    CsvBatch batch;
    std::string lines;
    std::size_t count = 0;
    bool made = false;
  };
  void Work();
  void Make(Job* job, EntryFactsReader* facts) const;

  mutable std::mutex mutex_;
  std::condition_variable work_given_;
  std::condition_variable work_made_;
  std::deque<Job> jobs_;   // given and not taken, the oldest first
  std::size_t begun_ = 0;  // how many of `jobs_` a worker has begun
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  EntryFactsReader own_facts_;  // for Take() when no worker could start
};

// A file that replaces the file at a path only once it is whole: its bytes go
// to a new file created exclusively (never over anything) in the same
// folder, which Commit() flushes and puts in the place of the chosen name,
// keeping what the file there is (PutInPlaceOf: its mode, its owner where
// the user may, its other names). Until then nothing changes under that
// name; a failure or Abandon() removes the new file, and so does the
// destructor when Commit() did not succeed.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Abandon(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the new file for `path` (the file system's name of the file to
  // replace or create) in its folder, under a free name of the form
  // "~zorvel-<digits>.tmp". New files of that form that a killed save left
  // in the folder go first: those of this user, last written more than
  // kStaleTemporarySeconds ago (RemoveLeftover). Every failure of this
  // object names `path`.
  SysResult Create(std::string_view path);
  // Appends `bytes`.
  SysResult Write(std::string_view bytes);
  // Flushes the new file to the disk; it stays open for more. Safe to call on
  // another thread while this object is otherwise left alone.
  SysResult Flush();
  // Flushes the new file to the disk (unless Flush() did and nothing was
  // written since) and puts it in the place of `path` (PutInPlaceOf). On
  // failure the new file is removed and the file at `path` is as it was.
  SysResult Commit();
  // Removes the new file, if one is there; nothing after Commit() succeeded.
  void Abandon();

  // The new file's name in the folder; empty when there is none.
  const std::string& temporary_name() const { return temporary_; }

 private:
  SysResult Fail(SysResult failure);
  // Removes the new files a killed save left in `folder`, open as folder_.
  void RemoveLeftovers(const std::string& folder);

  std::string path_;
  std::string name_;
  std::string temporary_;
  UniqueHandle folder_;
  UniqueHandle file_;
  bool flushed_ = false;  // nothing written since the last Flush()
};

}  // namespace zorvel
