// A move prompt that records every outcome, for the core's move tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/move.h"

namespace zorvel::test {

struct RecordingMovePrompt : MovePrompt {
  void Moved(std::string_view to_path, const FileId&) override { moved.emplace_back(to_path); }
  void Failed(const SysResult& failure) override { failures.push_back(failure); }
  void Refused(MoveRefusal why) override { refusals.push_back(why); }
  // A short-name failure also goes into failures, so left_as holds only these paths and its
  // indexes do not line up with failures.
  void FailedUnderShortName(const SysResult& failure, std::string_view short_path) override {
    failures.push_back(failure);
    left_as.emplace_back(short_path);
  }
  void LogNotWritten(const SysResult& failure) override { log_failures.push_back(failure); }
  void NotKept(const CopyLosses& losses) override { not_kept.push_back(losses); }
  // Returns changed_answer, false unless the test sets it, so by default a changed file is not
  // moved.
  bool ConfirmChanged(std::string_view path) override {
    asked_changed.emplace_back(path);
    return changed_answer;
  }
  // Counts each move outcome once: a short-name failure only through failures, while not_kept and
  // asked_changed are left out, since they accompany other outcomes.
  int reports() const {
    return static_cast<int>(moved.size() + failures.size() + refusals.size() + log_failures.size());
  }

  std::vector<std::string> moved;
  std::vector<SysResult> failures;
  std::vector<MoveRefusal> refusals;
  std::vector<std::string> left_as;
  std::vector<SysResult> log_failures;
  std::vector<CopyLosses> not_kept;
  std::vector<std::string> asked_changed;
  bool changed_answer = false;
};

}  // namespace zorvel::test
