/*
 * Saves the list as a CSV file. EntryFactsReader looks up each path's size and time of change,
 * keeping one folder open while consecutive paths share it. CsvLineMaker turns batches of paths
 * into CSV lines on worker threads and hands them back in the order they were given. ReplacingFile
 * writes under a temporary name in the target's folder and puts that file in place of the chosen
 * name on Commit; Abandon, or any failed Write or Commit, removes it. Calls go Create, then Write
 * any number of times, an optional Flush, then Commit or Abandon.
 */
#include "core/list_save.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include "core/path_syntax.h"

namespace zorvel {

std::optional<CsvFileFacts> EntryFactsReader::Look(std::string_view path) {
  if (!SplitEntryPath(NativePathSyntax(), path, &part_, &name_)) return std::nullopt;
  if (!CheckPathForCalls(path).ok()) return std::nullopt;
  // The folder is reopened only when it differs from the last path's; a failed open is remembered,
  // so later paths in that folder get nothing without another try.
  if (!any_ || part_ != folder_) {
    folder_.swap(part_);
    any_ = true;
    handle_.reset();
    opened_ = OpenFolderForCalls(folder_, &handle_).ok();
  }
  if (!opened_) return std::nullopt;
  FileStatus status;
  if (!StatusOf(handle_.get(), name_.c_str(), &status).ok()) return std::nullopt;
  return CsvFileFacts{status.size, status.modified_seconds};
}

CsvLineMaker::CsvLineMaker(unsigned workers) {
  // A count of 0 means one thread per processor, from 1 to 8; a reported 0 becomes 1.
  if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  try {
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // The threads that started do the work; with none, Take() does it.
  }
}

CsvLineMaker::~CsvLineMaker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_given_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// An empty batch is dropped, so every queued job holds at least one entry.
void CsvLineMaker::Give(CsvBatch batch) {
  if (batch.size() == 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(Job{std::move(batch), {}, 0, false});
  }
  work_given_.notify_one();
}

// Only the front job is taken, so lines come out in the order of Give(); returns 0 when nothing is
// queued or, without `wait`, the front job is not yet made.
std::size_t CsvLineMaker::Take(std::string* out, bool wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (jobs_.empty()) return 0;
  if (workers_.empty() && !jobs_.front().made) {
    if (!wait) return 0;
    // Nothing else touches the jobs without a worker.
    Make(&jobs_.front(), &own_facts_);
    jobs_.front().made = true;
    ++begun_;
  }
  if (wait) work_made_.wait(lock, [this] { return jobs_.front().made; });
  if (!jobs_.front().made) return 0;
  Job job = std::move(jobs_.front());
  jobs_.pop_front();
  // begun_ counts the queued jobs handed to a worker; popping the front shifts every index down by
  // one. With 3 jobs and begun_ 2, 2 jobs remain and begun_ becomes 1, still naming the first job
  // not yet begun.
  --begun_;
  lock.unlock();
  out->append(job.lines);
  return job.count;
}

std::size_t CsvLineMaker::waiting() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

void CsvLineMaker::Work() {
  // Each worker has its own reader, so no folder handle is shared between threads.
  EntryFactsReader facts;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_given_.wait(lock, [this] { return stopping_ || begun_ < jobs_.size(); });
    if (stopping_) return;
    // A job stays where it is while it is made: only a made job is taken,
    // and taking the front of a deque moves no other element.
    Job* job = &jobs_[begun_++];
    lock.unlock();
    Make(job, &facts);
    lock.lock();
    job->made = true;
    work_made_.notify_all();
  }
}

// batch.ends holds each path's end offset in batch.paths: ends {5, 9} gives the paths [0, 5) and
// [5, 9). The batch is emptied afterwards to free its bytes.
void CsvLineMaker::Make(Job* job, EntryFactsReader* facts) const {
  std::size_t start = 0;
  job->lines.reserve(job->batch.paths.size() + job->batch.size() * 48);
  for (const std::size_t end : job->batch.ends) {
    const std::string_view path(job->batch.paths.data() + start, end - start);
    AppendCsvLine(&job->lines, path, path, facts->Look(path));
    start = end;
  }
  job->count = job->batch.size();
  job->batch = CsvBatch{};
}

namespace {

// Whether `name` is of the form of a new file's name: "~zorvel-<digits>.tmp".
bool IsNewFileName(std::string_view name) {
  constexpr std::string_view kStart = "~zorvel-";
  constexpr std::string_view kEnd = ".tmp";
  // At least one byte must lie between the start and the end, and all of those bytes must be
  // digits.
  if (name.size() <= kStart.size() + kEnd.size() || !name.starts_with(kStart) ||
      !name.ends_with(kEnd)) {
    return false;
  }
  name = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Names are gathered first and removed only after the listing is closed; folder_ must already be
// open.
void ReplacingFile::RemoveLeftovers(const std::string& folder) {
  UniqueHandle listed;
  if (!OpenDirectory(folder, &listed).ok()) return;
  std::vector<std::string> names;
  {
    DirectoryListing listing(std::move(listed));
    std::string_view name;
    bool is_directory = false;
    while (listing.Next(&name, &is_directory)) {
      if (!is_directory && IsNewFileName(name)) names.emplace_back(name);
    }
  }
  for (const std::string& name : names)
    RemoveLeftover(folder_.get(), name.c_str(), kStaleTemporarySeconds);
}

SysResult ReplacingFile::Create(std::string_view path) {
  // Drops any temporary file left by an earlier Create.
  Abandon();
  path_ = std::string(path);
  std::string folder;
  if (!SplitEntryPath(NativePathSyntax(), path, &folder, &name_))
    return SysResult::Failure(EINVAL, "split", path_);
  if (SysResult usable = CheckPathForCalls(path); !usable.ok()) return usable;
  if (SysResult opened = OpenFolderForCalls(folder, &folder_); !opened.ok()) {
    opened.path = path_;
    return opened;
  }
  RemoveLeftovers(folder);
  // A name of its own, short whatever the chosen name's length, tried until
  // one is free: created exclusively, it never takes another file's place.
  const auto tag = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
  for (unsigned attempt = 0;; ++attempt) {
    std::string name = "~zorvel-" + std::to_string(tag + attempt) + ".tmp";
    FileId id;
    SysResult created = CreateExclusive(folder_.get(), name.c_str(), &file_, &id);
    if (created.ok()) {
      temporary_ = std::move(name);
      return created;
    }
    // Only a taken name is retried, up to 101 names (tag to tag + 100); any other error ends the
    // attempt.
    if (created.error != EEXIST || attempt >= 100) {
      created.path = path_;
      folder_.reset();
      return created;
    }
  }
}

SysResult ReplacingFile::Write(std::string_view bytes) {
  flushed_ = false;
  // A failed write abandons the file: the temporary is removed.
  if (SysResult written = WriteToFile(file_.get(), bytes); !written.ok()) return Fail(written);
  return SysResult::Ok();
}

SysResult ReplacingFile::Flush() {
  // Unlike Write and Commit, a failed flush keeps the temporary file.
  if (SysResult flushed = FlushFile(file_.get()); !flushed.ok()) {
    flushed.path = path_;
    return flushed;
  }
  flushed_ = true;
  return SysResult::Ok();
}

SysResult ReplacingFile::Commit() {
  if (!flushed_) {
    if (SysResult flushed = FlushFile(file_.get()); !flushed.ok()) return Fail(flushed);
  }
  if (SysResult put = PutInPlaceOf(folder_.get(), temporary_.c_str(), &file_, name_.c_str());
      !put.ok()) {
    return Fail(put);
  }
  // Cleared so that a later Abandon() does not remove the file now in place.
  temporary_.clear();
  folder_.reset();
  return SysResult::Ok();
}

void ReplacingFile::Abandon() {
  file_.reset();
  flushed_ = false;
  // The removal needs folder_, so folder_ is reset only after it.
  if (!temporary_.empty()) RemoveFile(folder_.get(), temporary_.c_str());
  temporary_.clear();
  folder_.reset();
}

SysResult ReplacingFile::Fail(SysResult failure) {
  Abandon();
  failure.path = path_;
  return failure;
}

}  // namespace zorvel
