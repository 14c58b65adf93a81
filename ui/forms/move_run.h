// How a move of the selected files to another folder reports, written once
// for every toolkit: nothing is asked per file; every outcome is gathered
// for one summary at the end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/deletion.h"
#include "core/move.h"

namespace zorvel::ui {

class MoveRun : public MovePrompt {
 public:
  // The entry the next outcome belongs to.
  void Begin(std::string_view path) { path_ = path; }

  void Moved(std::string_view to_path, const FileId& folder) override;
  void Failed(const SysResult& failure) override;
  void Refused(MoveRefusal why) override;
  void FailedUnderShortName(const SysResult& failure, std::string_view short_path) override;
  void LogNotWritten(const SysResult& failure) override;
  void NotKept(const CopyLosses& losses) override;
  bool ConfirmChanged(std::string_view path) override;

  // True once the log could not be written, or a copy was interrupted: no
  // other file may move.
  bool stop_requested() const { return stop_; }
  long long moved() const { return moved_; }
  std::size_t failed() const { return failures_.size(); }
  // The folders the moved files left, each once, in list order.
  const std::vector<EmptiedFolder>& folders_of_moved_files() const { return emptied_; }

  // The most failures the summary's details list; the rest are counted.
  static constexpr std::size_t kFailuresShown = 1000;

  // The text of the reason `why` a file was not moved.
  static std::string ReasonText(MoveRefusal why);

  // The one summary: how many moved, the emptied folders removed, the
  // failures with their paths and reasons, what copies could not keep, and
  // where the log is.
  void ShowSummary(std::size_t folders_removed, std::string_view log_path) const;

 private:
  void NoteFolder(const FileId& folder);
  void Report(const std::string& reason);

  bool stop_ = false;
  long long moved_ = 0;
  std::string path_;
  std::string log_failure_;
  // The moved files whose copy could not keep all of the source, with what.
  std::vector<std::string> not_kept_;
  std::vector<EmptiedFolder> emptied_;
  std::vector<std::string> failures_;
};

}  // namespace zorvel::ui
