// A deletion prompt for tests: answers every confirmation as told and
// records every report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/deletion.h"

namespace zorvel::test {

class RecordingPrompt : public DeletionPrompt {
 public:
  bool answer = true;
  std::vector<std::string> confirmed;
  int deleted = 0;
  std::vector<FileId> folders_deleted_from;
  std::vector<SysResult> failures;
  // The one-character paths of FailedUnderShortName, one for each failure
  // (empty for a file under its own name).
  std::vector<std::string> short_paths;
  int no_free_name = 0;
  int refused = 0;
  int replaced = 0;

  // The paths asked about as changed since the search, and the answer.
  std::vector<std::string> asked_changed;
  bool changed_answer = false;

  bool Confirm(std::string_view path) override {
    confirmed.emplace_back(path);
    return answer;
  }
  bool ConfirmChanged(std::string_view path) override {
    asked_changed.emplace_back(path);
    return changed_answer;
  }
  void Deleted(const FileId& folder) override {
    ++deleted;
    folders_deleted_from.push_back(folder);
  }
  void Failed(const SysResult& failure) override {
    failures.push_back(failure);
    short_paths.emplace_back();
  }
  void FailedUnderShortName(const SysResult& failure, std::string_view short_path) override {
    failures.push_back(failure);
    short_paths.emplace_back(short_path);
  }
  void NoFreeName() override { ++no_free_name; }
  void Refused() override { ++refused; }
  void SearchedFolderReplaced() override { ++replaced; }

  int reports() const {
    return deleted + static_cast<int>(failures.size()) + no_free_name + refused + replaced;
  }
};

}  // namespace zorvel::test
