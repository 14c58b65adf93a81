/*
 * Prepares the platform and arguments for window benches and shows the main window before anything
 * is timed. ShowMainWindow polls events in slices of at most 5 ms until the widget's native window
 * exists and is exposed, and, when painting is asked for, until a FirstPaint filter installed on
 * the widget has seen a paint event. Past 30 s it calls Fail(2).
 */
#include "bench_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>
#include <chrono>

#include "ui/forms/Unit1.h"
#include "ui/qt/app.h"
#include "ui/qt/native.h"

namespace zorvel::bench {

namespace {

// Notes a watched object's first paint.
class FirstPaint : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returning the base result lets the paint go on to the widget.
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void UseOffscreenPlatformUnlessTold() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

QStringList Arguments() {
  QStringList args = QCoreApplication::arguments();
  // Drops the program's own name.
  args.removeFirst();
  return args;
}

Clock::time_point ShowMainWindow(bool painted) {
  FirstPaint first_paint;
  if (painted) zorvel::qt::Widget(Form1)->installEventFilter(&first_paint);
  Form1->Show();
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(30);
  while (!(zorvel::qt::Widget(Form1)->windowHandle() != nullptr &&
           zorvel::qt::Widget(Form1)->windowHandle()->isExposed() &&
           (!painted || first_paint.painted))) {
    if (Clock::now() > give_up) {
      Fail(2, painted ? "the main window was not exposed and painted within 30 s"
                      : "the main window was not exposed within 30 s");
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  const Clock::time_point shown = Clock::now();
  if (painted) zorvel::qt::Widget(Form1)->removeEventFilter(&first_paint);
  return shown;
}

}  // namespace zorvel::bench
