// A scripted stand-in for the message boxes and the folder dialog: records
// every box and answers as the test chose.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/qt/messages.h"

namespace zorvel::test {

// How often the program asked to end (tests never end the process).
extern int quit_requests;

class ScriptedDialogs : public ui::Dialogs {
 public:
  // Installs itself for the lifetime of the object.
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  // Answers for question boxes, taken in order; when none is left, Yes.
  void AnswerQuestions(std::initializer_list<int> answers) {
    answers_.insert(answers_.end(), answers);
  }
  // Runs for every box while it is "up" (before it returns).
  void OnShow(std::function<void(const ui::MessageRequest&)> action) {
    on_show_ = std::move(action);
  }
  // The folder dialog's answer; nothing means cancel.
  void AnswerFolder(std::optional<QString> folder) { folder_ = std::move(folder); }

  // Keeps only counts, not the boxes (for runs of many thousand boxes).
  void KeepCountsOnly() { keep_boxes_ = false; }
  int count() const { return count_; }

  const std::vector<ui::MessageRequest>& shown() const { return shown_; }
  // Forgets the boxes shown so far.
  void Clear() { shown_.clear(); }
  // The texts of the boxes shown, in order.
  std::vector<QString> Texts() const;
  int folder_dialogs() const { return folder_dialogs_; }
  QString last_folder_title() const { return last_folder_title_; }

  int ShowMessage(const ui::MessageRequest& request) override;
  std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                      const QString& start) override;
  QString last_folder_start() const { return last_folder_start_; }

 private:
  std::deque<int> answers_;
  std::function<void(const ui::MessageRequest&)> on_show_;
  std::optional<QString> folder_;
  std::vector<ui::MessageRequest> shown_;
  bool keep_boxes_ = true;
  int count_ = 0;
  int folder_dialogs_ = 0;
  QString last_folder_title_;
  QString last_folder_start_;
};

}  // namespace zorvel::test
