#include "core/list_save.h"

#include <cerrno>
#include <chrono>
#include <utility>

#include "core/path_syntax.h"

namespace zorvel {

std::optional<CsvFileFacts> EntryFactsReader::Look(std::string_view path) {
  if (!SplitEntryPath(NativePathSyntax(), path, &part_, &name_)) return std::nullopt;
  if (!CheckPathForCalls(path).ok()) return std::nullopt;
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

SysResult ReplacingFile::Create(std::string_view path) {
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
    if (created.error != EEXIST || attempt >= 100) {
      created.path = path_;
      folder_.reset();
      return created;
    }
  }
}

SysResult ReplacingFile::Write(std::string_view bytes) {
  if (SysResult written = WriteToFile(file_.get(), bytes); !written.ok()) return Fail(written);
  return SysResult::Ok();
}

SysResult ReplacingFile::Commit() {
  if (SysResult flushed = FlushFile(file_.get()); !flushed.ok()) return Fail(flushed);
  file_.reset();
  if (SysResult renamed = RenameReplacing(folder_.get(), temporary_.c_str(), name_.c_str());
      !renamed.ok()) {
    return Fail(renamed);
  }
  temporary_.clear();
  folder_.reset();
  return SysResult::Ok();
}

void ReplacingFile::Abandon() {
  file_.reset();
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
