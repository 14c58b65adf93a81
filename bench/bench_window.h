// What the benchmarks that drive the main window share: the platform, the
// arguments, the window shown before anything is timed, and a Dialogs that
// answers every box at once.
#pragma once

#include <QStringList>
#include <optional>

#include "bench_support.h"
#include "ui/qt/messages.h"

namespace zorvel::bench {

// Qt's offscreen platform unless QT_QPA_PLATFORM names another: call before
// the QApplication is made.
void UseOffscreenPlatformUnlessTold();

// The program's arguments after its name.
QStringList Arguments();

// Shows the main window and runs events until it is exposed (with
// `painted`, also painted once); Fail(2) when it is not within 30 s. Returns
// the moment it was seen so.
Clock::time_point ShowMainWindow(bool painted = false);

// Answers every box without showing it: `question_answer` to a question, OK
// to any other box; the folder dialog is cancelled. Heard() sees each box
// before its answer.
class StandInDialogs : public zorvel::ui::Dialogs {
 public:
  explicit StandInDialogs(int question_answer) : question_answer_(question_answer) {}

  int ShowMessage(const zorvel::ui::MessageRequest& request) final {
    Heard(request);
    return request.yes_no ? question_answer_ : zorvel::ui::kIdOk;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&) final {
    return std::nullopt;
  }

 protected:
  virtual void Heard(const zorvel::ui::MessageRequest& request) = 0;

 private:
  const int question_answer_;
};

}  // namespace zorvel::bench
