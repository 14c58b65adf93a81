/*
 * Carries out the layer's scripted dialogs: the object registers itself with the layer for its
 * lifetime, counts each message box, keeps it unless told not to and answers questions from a
 * queue, while folder and save dialogs record what they were asked.
 */
#include "tests/support/scripted_vcl_dialogs.h"

namespace zorvel::test {

ScriptedVclDialogs::ScriptedVclDialogs() { vcl::SetDialogs(this); }

ScriptedVclDialogs::~ScriptedVclDialogs() { vcl::SetDialogs(nullptr); }

std::vector<std::string> ScriptedVclDialogs::Texts() const {
  std::vector<std::string> texts;
  for (const vcl::MessageRequest& r : shown_) texts.push_back(r.text);
  return texts;
}

int ScriptedVclDialogs::ShowMessage(const vcl::MessageRequest& request) {
  ++count_;
  if (keep_boxes_) shown_.push_back(request);
  if (on_show_) on_show_(request);
  // Only question boxes consume a queued answer; others return OK.
  if (!request.yes_no) return vcl::kIdOk;
  if (answers_.empty()) return vcl::kIdYes;
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<std::string> ScriptedVclDialogs::ChooseFolder(vcl::TForm*, std::string_view title,
                                                            std::string_view start) {
  ++folder_dialogs_;
  last_folder_title_ = title;
  last_folder_start_ = start;
  // The folder answer is not consumed, so every folder dialog gets the same one.
  return folder_;
}

std::optional<std::string> ScriptedVclDialogs::ChooseFileToSave(vcl::TForm*, std::string_view title,
                                                                std::string_view name) {
  // Recorded before the queue is checked, so a cancel from an empty queue still appears in
  // files_to_save_asked.
  files_to_save_asked_.emplace_back(title, name);
  if (files_to_save_.empty()) return std::nullopt;
  // A queued nullopt also cancels, but uses up one entry.
  std::optional<std::string> file = std::move(files_to_save_.front());
  files_to_save_.pop_front();
  return file;
}

}  // namespace zorvel::test
