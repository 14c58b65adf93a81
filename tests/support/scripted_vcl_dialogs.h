// A scripted stand-in for the layer's message boxes and folder dialog
// (ui/vcl/dialogs.h), for tests written against the layer alone: records
// every box and answers as the test chose, on any toolkit.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/vcl/dialogs.h"

namespace zorvel::test {

class ScriptedVclDialogs : public vcl::Dialogs {
 public:
  // Installs itself for the lifetime of the object.
  ScriptedVclDialogs();
  ~ScriptedVclDialogs() override;

  // Answers for question boxes, taken in order; when none is left, Yes.
  void AnswerQuestions(std::initializer_list<int> answers) {
    answers_.insert(answers_.end(), answers);
  }
  // Runs for every box while it is "up" (before it returns).
  void OnShow(std::function<void(const vcl::MessageRequest&)> action) {
    on_show_ = std::move(action);
  }
  // The folder dialog's answer; nothing means cancel.
  void AnswerFolder(std::optional<std::string> folder) { folder_ = std::move(folder); }
  // The answers of the dialogs for saving a file, taken in order; when none
  // is left, cancel.
  void AnswerFilesToSave(std::initializer_list<std::optional<std::string>> files) {
    files_to_save_.insert(files_to_save_.end(), files);
  }

  // Keeps only counts, not the boxes (for runs of many thousand boxes).
  void KeepCountsOnly() { keep_boxes_ = false; }
  // How many boxes were shown, kept or not.
  int count() const { return count_; }

  const std::vector<vcl::MessageRequest>& shown() const { return shown_; }
  // Forgets the boxes shown so far.
  void Clear() { shown_.clear(); }
  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const;
  int folder_dialogs() const { return folder_dialogs_; }
  const std::string& last_folder_title() const { return last_folder_title_; }
  const std::string& last_folder_start() const { return last_folder_start_; }
  // The title and proposed name of each dialog for saving a file shown.
  const std::vector<std::pair<std::string, std::string>>& files_to_save_asked() const {
    return files_to_save_asked_;
  }

  int ShowMessage(const vcl::MessageRequest& request) override;
  std::optional<std::string> ChooseFolder(vcl::TForm* owner, std::string_view title,
                                          std::string_view start) override;
  std::optional<std::string> ChooseFileToSave(vcl::TForm* owner, std::string_view title,
                                              std::string_view name) override;

 private:
  std::deque<int> answers_;
  std::function<void(const vcl::MessageRequest&)> on_show_;
  std::optional<std::string> folder_;
  std::vector<vcl::MessageRequest> shown_;
  bool keep_boxes_ = true;
  int count_ = 0;
  int folder_dialogs_ = 0;
  std::string last_folder_title_;
  std::string last_folder_start_;
  std::deque<std::optional<std::string>> files_to_save_;
  std::vector<std::pair<std::string, std::string>> files_to_save_asked_;
};

}  // namespace zorvel::test
