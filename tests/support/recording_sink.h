// A walk sink for tests: records every entry and folder error, answers the
// subfolder question as told and cancels when asked to.
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/walk.h"
#include "tests/support/fixture_tree.h"

namespace zorvel::test {

class RecordingSink : public WalkSink {
 public:
  std::vector<std::string> entries;
  std::vector<SysResult> errors;
  bool include_subfolders = true;
  int folder_questions = 0;
  int steps = 0;
  bool cancel = false;
  std::function<void(RecordingSink&, std::string_view)> on_add;
  std::function<bool(int)> include_at;  // by question number, when set

  void AddEntry(std::string_view path) override {
    entries.emplace_back(path);
    if (on_add) on_add(*this, path);
  }
  bool IncludeSubfolders() override {
    ++folder_questions;
    return include_at ? include_at(folder_questions) : include_subfolders;
  }
  void FolderError(const SysResult& failure) override { errors.push_back(failure); }
  bool YieldAndTakeCancel() override {
    ++steps;
    return std::exchange(cancel, false);
  }

  std::set<std::string> EntrySet() const { return {entries.begin(), entries.end()}; }
};

// The full paths of `names` (relative, "/" between folders) in `dir`.
inline std::set<std::string> Under(const TempDir& dir, std::initializer_list<std::string> names) {
  std::set<std::string> paths;
  for (const std::string& name : names) paths.insert(dir.Join(name));
  return paths;
}

}  // namespace zorvel::test
