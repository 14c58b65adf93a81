// The deletion question for a path of 4.3 MB (17,000 folders of 254-byte
// names and a Japanese file name), from the windows' call to the box laid
// out and shown, to its first paint, and to Ctrl+C having put the whole text
// on the clipboard; beside it the same box for a path short enough to show
// whole. Goal: the box up and painted within 100 ms, whatever the path's
// length. Exits 1 when a box took longer.
//
//   build/release/bench/message_box_bench [RUNS]   (7 unless told, at least 2)
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/forms/messages.h"

namespace {

struct Run {
  double up_ms = 0;        // the call to the box shown, laid out
  double painted_ms = 0;   // ... and painted once
  double answered_ms = 0;  // the call to its answer returned (Escape at once)
  double copy_ms = 0;      // Ctrl+C in the box
  std::size_t copied = 0;  // characters put on the clipboard
};

// Notes the first paint of the widget it filters, once it is done.
class PaintWatch : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || painted) return false;
    watched->event(event);  // the paint itself, timed
    painted = true;
    return true;
  }
};

Run OneRun(const std::string& text, bool copy) {
  Run run;
  QElapsedTimer timer;
  QTimer::singleShot(0, [&] {
    run.up_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr) {
      std::fprintf(stderr, "no box came up\n");
      std::exit(2);
    }
    // Painted once its window is exposed, as the platform paints it.
    PaintWatch watch;
    box->installEventFilter(&watch);
    box->update();
    while (!watch.painted) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (timer.nsecsElapsed() > 10'000'000'000) {
        std::fprintf(stderr, "the box was not painted within 10 s\n");
        std::exit(2);
      }
    }
    box->removeEventFilter(&watch);
    run.painted_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (copy) {
      QElapsedTimer copy_timer;
      copy_timer.start();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
      QApplication::sendEvent(box, &press);
      run.copied = static_cast<std::size_t>(QGuiApplication::clipboard()->text().size());
      run.copy_ms = static_cast<double>(copy_timer.nsecsElapsed()) / 1e6;
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &escape);
  });
  timer.start();
  zorvel::ui::DeletionQuestion(text);
  run.answered_ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 7;
  std::string path = "/data";
  for (int level = 0; level < 17000; ++level) {
    path += "/" + std::string(254, static_cast<char>('a' + level % 26));
  }
  path += "/目的のファイル.txt";
  const std::string text = "次のファイルを削除します。よろしいですか？\n\n" + path;
  // A first box of a short text of the same characters: Qt's fonts and
  // styles are loaded outside the figures.
  const std::string short_text =
      "次のファイルを削除します。よろしいですか？\n\n/data/a/目的のファイル.txt…";
  OneRun(short_text, false);
  // For comparison, the same box for a path that shows whole (six levels,
  // about 1,550 characters): about as much as a box lays out.
  const std::string fitting_text =
      text.substr(0, text.find('/', 6 * 255 + 70)) + "/目的のファイル.txt";
  std::vector<double> fitting_painted;
  for (int i = 0; i < runs; ++i) fitting_painted.push_back(OneRun(fitting_text, false).painted_ms);
  std::vector<double> up, painted, answered;
  Run first;
  Run last;
  for (int i = 0; i < runs; ++i) {
    // The first and the last run also copy: the first pays for memory the
    // process never touched before, as a user's first box does.
    const Run run = OneRun(text, i == 0 || i == runs - 1);
    if (i == 0) {
      first = run;
      continue;
    }
    if (i == runs - 1) last = run;
    up.push_back(run.up_ms);
    painted.push_back(run.painted_ms);
    if (i != runs - 1) answered.push_back(run.answered_ms);
  }
  std::printf("deletion question for a path of %zu bytes (ms):\n", path.size());
  std::printf("  %-30s %8s %8s %8s\n", "", "first", "median", "slowest");
  std::printf("  %-30s %8s %8s %8s\n", "", "box", "of rest", "of rest");
  auto line = [](const char* what, double at_first, const std::vector<double>& ms) {
    if (ms.empty()) {
      std::printf("  %-30s %8.1f\n", what, at_first);
      return;
    }
    std::printf("  %-30s %8.1f %8.1f %8.1f\n", what, at_first, Median(ms),
                *std::max_element(ms.begin(), ms.end()));
  };
  line("call to the box shown", first.up_ms, up);
  line("call to the box painted", first.painted_ms, painted);
  line("call to the answer (Escape)", first.answered_ms - first.copy_ms, answered);
  line("Ctrl+C", first.copy_ms,
       runs > 1 ? std::vector<double>{last.copy_ms} : std::vector<double>{});
  std::printf("  %-30s %8s %8.1f %8.1f\n", "1,550-char path: painted", "", Median(fitting_painted),
              *std::max_element(fitting_painted.begin(), fitting_painted.end()));
  std::printf("  Ctrl+C copied %zu characters; goal: the box painted within 100 ms\n",
              first.copied);
  painted.push_back(first.painted_ms);
  return *std::max_element(painted.begin(), painted.end()) <= 100 ? 0 : 1;
}
