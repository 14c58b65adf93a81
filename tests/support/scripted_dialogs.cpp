/*
 * Records message boxes and answers them from a script, installing itself as the program's dialogs
 * for its lifetime; quit_requests is defined here for the test main's quit action to count.
 */
#include "tests/support/scripted_dialogs.h"

namespace zorvel::test {

int quit_requests = 0;

ScriptedDialogs::ScriptedDialogs() { ui::SetDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() { ui::SetDialogs(nullptr); }

std::vector<QString> ScriptedDialogs::Texts() const {
  std::vector<QString> texts;
  for (const ui::MessageRequest& r : shown_) texts.push_back(r.text);
  return texts;
}

// count_ rises even when boxes are not kept; a box without yes_no gets OK and leaves the queued
// answers for later questions.
int ScriptedDialogs::ShowMessage(const ui::MessageRequest& request) {
  ++count_;
  if (keep_boxes_) shown_.push_back(request);
  if (on_show_) on_show_(request);
  if (!request.yes_no) return ui::kIdOk;
  if (answers_.empty()) return ui::kIdYes;
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<QString> ScriptedDialogs::ChooseFolder(QWidget*, const QString& title,
                                                     const QString& start) {
  ++folder_dialogs_;
  last_folder_title_ = title;
  last_folder_start_ = start;
  return folder_;
}

}  // namespace zorvel::test
