#include "core/walk.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "core/entry_store.h"

namespace zorvel {

namespace {

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

// A name of a folder's listing in the level's name buffer; a folder's name
// is kept with the separator after it.
struct Item {
  std::uint64_t key;  // EntryOrderKey of the name
  std::uint32_t offset;
  std::uint32_t length;
  bool is_directory;
};

// One open folder of the walk and the length of its path (with the trailing
// separator) in the shared path buffer. Its names are read whole before any
// is handled, and handled in the file list's order: a folder's name sorts
// with the separator after it, so the entries of the whole walk come in the
// list's order (but for folders whose names differ only in case) and the
// list appends them instead of sorting them.
// The names of a folder, in the list's order.
struct Names {
  std::string names;
  std::vector<Item> items;

  std::string_view Name(const Item& item) const {
    return std::string_view(names).substr(item.offset, item.length);
  }
  void Add(std::string_view name, bool is_directory, char separator) {
    const std::size_t offset = names.size();
    names.append(name);
    if (is_directory) names.push_back(separator);
    const std::string_view stored = std::string_view(names).substr(offset);
    items.push_back(Item{EntryOrderKey(stored), static_cast<std::uint32_t>(offset),
                         static_cast<std::uint32_t>(stored.size()), is_directory});
  }
  void Sort() {
    std::sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
      if (a.key != b.key) return a.key < b.key;
      return CompareEntries(Name(a), Name(b)) < 0;
    });
  }
};

// Whether the open folder `folder` is on another file system than `device`.
// When that cannot be told, `*failure` says why (and the answer is false).
bool OnAnotherFileSystem(NativeHandle folder, unsigned long long device, SysResult* failure) {
  FileId id;
  if (SysResult found = IdentityOf(folder, &id); !found.ok()) {
    *failure = std::move(found);
    return false;
  }
  return id.device != device;
}

// A subfolder opened and read whole by a worker ahead of the walk.
struct ReadJob {
  NativeHandle parent = kNoHandle;
  std::string name;
  std::size_t item = 0;  // its item in the parent's level
  // Set by the worker:
  SysResult opened;
  bool other_file_system = false;  // opened, but on another file system: not read
  std::optional<DirectoryListing> listing;
  Names read;
  enum class State { kQueued, kRunning, kDone } state = State::kQueued;
};

// The workers of a walk with read-ahead. Jobs are begun in the order they
// were queued; a job's parent handle must stay open until the job is taken
// or dropped, which waits for a running job to end.
class ReadAhead {
 public:
  // `device`: the file system subfolders must be on, when one is required.
  ReadAhead(char separator, std::optional<unsigned long long> device)
      : separator_(separator), device_(device) {
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    try {
      for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // With no worker, every job is done by Take() on the walk's thread.
    }
  }
  ~ReadAhead() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  std::shared_ptr<ReadJob> Queue(NativeHandle parent, std::string name, std::size_t item) {
    auto job = std::make_shared<ReadJob>();
    job->parent = parent;
    job->name = std::move(name);
    job->item = item;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(job);
    }
    queued_.notify_one();
    return job;
  }

  // Waits for `job` (doing it here when no worker has begun it).
  void Take(ReadJob* job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (job->state == ReadJob::State::kQueued) {
      job->state = ReadJob::State::kRunning;
      lock.unlock();
      Read(job);
      lock.lock();
      job->state = ReadJob::State::kDone;
      return;
    }
    done_.wait(lock, [job] { return job->state == ReadJob::State::kDone; });
  }

  // Gives up `job`: a queued one is never begun, a running one is waited for.
  void Drop(ReadJob* job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (job->state == ReadJob::State::kQueued) {
      job->state = ReadJob::State::kDone;
      return;
    }
    done_.wait(lock, [job] { return job->state == ReadJob::State::kDone; });
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      std::shared_ptr<ReadJob> job = std::move(queue_.front());
      queue_.pop_front();
      // Taken or dropped meanwhile.
      if (job->state != ReadJob::State::kQueued) continue;
      job->state = ReadJob::State::kRunning;
      lock.unlock();
      Read(job.get());
      lock.lock();
      job->state = ReadJob::State::kDone;
      done_.notify_all();
    }
  }

  void Read(ReadJob* job) const {
    UniqueHandle fd;
    job->opened = OpenSubdirectory(job->parent, job->name.c_str(), &fd);
    if (!job->opened.ok()) return;
    if (device_ && OnAnotherFileSystem(fd.get(), *device_, &job->opened)) {
      job->other_file_system = true;
      return;
    }
    if (!job->opened.ok()) return;
    job->listing.emplace(std::move(fd));
    if (!job->listing->ok()) return;
    std::string_view name;
    bool is_directory = false;
    // The end of the listing or a failed read: what was read is handled.
    while (job->listing->Next(&name, &is_directory)) {
      if (!IsDotOrDotDot(name)) job->read.Add(name, is_directory, separator_);
    }
    job->read.Sort();
  }

  const char separator_;
  const std::optional<unsigned long long> device_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable done_;
  std::deque<std::shared_ptr<ReadJob>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// How many subfolders of the current folder are read ahead at a time.
constexpr std::size_t kFoldersAhead = 8;

struct Level {
  DirectoryListing listing;
  std::size_t prefix_length;
  Names names;
  std::size_t next = 0;
  bool read = false;
  // Subfolders being read ahead, in item order, and the first item not yet
  // looked at for it.
  std::deque<std::shared_ptr<ReadJob>> ahead;
  std::size_t planned = 0;

  std::string_view Name(const Item& item) const { return names.Name(item); }
};

}  // namespace

void WalkFolder(std::string_view folder, WalkSink& sink, FileId* listed, bool read_ahead,
                bool one_file_system) {
  const char separator = NativePathSyntax().primary_separator();
  std::string path;  // the entry being handled; levels share it
  // The file system of `folder`, when the walk must stay on it.
  std::optional<unsigned long long> device;
  // Declared before the levels, so destroyed after them: a level's jobs are
  // dropped before its folder closes, and the workers stop last.
  // Nothing is read ahead for a walk of one folder.
  std::optional<ReadAhead> reader;
  std::vector<Level> levels;  // destroyed on any exit, closing every folder
  // A level leaves: the jobs of its subfolders first, whose parent it is.
  auto pop_level = [&] {
    for (const std::shared_ptr<ReadJob>& job : levels.back().ahead) reader->Drop(job.get());
    levels.pop_back();
  };
  struct DropJobs {
    std::vector<Level>& levels;
    std::optional<ReadAhead>& reader;
    ~DropJobs() {
      for (Level& level : levels)
        for (const std::shared_ptr<ReadJob>& job : level.ahead) reader->Drop(job.get());
    }
  } drop_jobs_on_exit{levels, reader};
  // Queues the next subfolders of the innermost level, up to the limit.
  auto plan = [&] {
    if (!reader) return;
    Level& level = levels.back();
    while (level.ahead.size() < kFoldersAhead && level.planned < level.names.items.size()) {
      const Item& item = level.names.items[level.planned];
      if (item.is_directory) {
        const std::string_view name = level.Name(item).substr(0, item.length - 1);
        level.ahead.push_back(
            reader->Queue(level.listing.handle(), std::string(name), level.planned));
      }
      ++level.planned;
    }
  };

  // Makes the opened folder the innermost level, or reports why it cannot be
  // listed. `path` holds the folder's path with its trailing separator.
  auto enter = [&](SysResult opened, UniqueHandle folder) {
    if (opened.ok()) {
      DirectoryListing listing(std::move(folder));
      if (listing.ok()) {
        levels.push_back(Level{std::move(listing), path.size(), {}, 0, false, {}, 0});
        return true;
      }
      std::string folder_path = std::move(opened.path);
      opened = listing.error();
      opened.path = std::move(folder_path);
    }
    sink.FolderError(opened);
    return false;
  };

  // One step of the innermost folder is done: yield and poll. A cancel ends
  // that folder, whose own entry in its parent is then a finished step too;
  // the parent polls again, finds the flag consumed and goes on.
  auto finish_step = [&] {
    while (!levels.empty() && sink.YieldAndTakeCancel()) pop_level();
  };

  {
    UniqueHandle fd;
    SysResult opened = OpenDirectory(folder, &fd);
    opened.path = std::string(folder);
    path = NativePathSyntax().WithTrailingSeparator(folder);
    if (opened.ok() && listed != nullptr) {
      if (SysResult id = IdentityOf(fd.get(), listed); !id.ok()) *listed = FileId{};
    }
    if (opened.ok() && one_file_system) {
      FileId id;
      opened = IdentityOf(fd.get(), &id);
      opened.path = std::string(folder);
      device = id.device;
    }
    if (!enter(std::move(opened), std::move(fd))) return;
  }
  if (read_ahead && sink.IncludeSubfolders()) reader.emplace(separator, device);

  while (!levels.empty()) {
    Level& level = levels.back();
    path.resize(level.prefix_length);
    if (!level.read) {
      std::string_view name;
      bool is_directory = false;
      if (level.listing.Next(&name, &is_directory)) {
        if (!IsDotOrDotDot(name)) level.names.Add(name, is_directory, separator);
        finish_step();
        continue;
      }
      // The end of the listing or a failed read: what was read is handled.
      level.read = true;
      level.names.Sort();
    }
    if (level.next == level.names.items.size()) {
      // This folder is done.
      pop_level();
      if (!levels.empty()) finish_step();
      continue;
    }
    plan();
    const std::size_t index = level.next++;
    const Item item = level.names.items[index];
    const std::string_view name = level.Name(item).substr(0, item.length - item.is_directory);
    path.append(name);
    // The job reading this subfolder ahead, if there is one.
    std::shared_ptr<ReadJob> job;
    if (!level.ahead.empty() && level.ahead.front()->item == index) {
      job = std::move(level.ahead.front());
      level.ahead.pop_front();
    }
    if (!item.is_directory) {
      sink.AddEntry(path);
    } else if (!sink.IncludeSubfolders()) {
      if (job) reader->Drop(job.get());
    } else if (job) {
      reader->Take(job.get());
      SysResult opened = std::move(job->opened);
      opened.path = path;
      path.push_back(separator);
      if (job->other_file_system) {
        finish_step();
        continue;
      }
      if (opened.ok() && job->listing->ok()) {
        levels.push_back(
            Level{std::move(*job->listing), path.size(), std::move(job->read), 0, true, {}, 0});
        continue;
      }
      if (opened.ok()) {
        opened = job->listing->error();
        opened.path = path.substr(0, path.size() - 1);
      }
      sink.FolderError(opened);
    } else {
      UniqueHandle fd;
      SysResult opened =
          OpenSubdirectory(level.listing.handle(), path.c_str() + path.size() - name.size(), &fd);
      if (opened.ok() && device && OnAnotherFileSystem(fd.get(), *device, &opened)) {
        finish_step();
        continue;
      }
      opened.path = path;
      path.push_back(separator);
      // A folder that opened becomes the innermost level; this step of its
      // parent finishes when it has been walked.
      if (enter(std::move(opened), std::move(fd))) continue;
    }
    finish_step();
  }
}

}  // namespace zorvel
