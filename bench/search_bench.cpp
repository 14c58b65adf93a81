// Times Zorvel's start and its folder search against `find | sort` on the
// same tree, and reports the process's peak memory after the search.
//
//   search_bench [TREE]      (TREE defaults to /tmp/zorvel-bench-tree)
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, with
// the program's own yield and list flush intervals. The order of a run:
//   1. start: main() entry to the main window shown, exposed and painted;
//   2. warm-up: `find TREE -type f | LC_ALL=C sort | wc -l`, untimed, which
//      fills the page cache and gives the number of files to expect;
//   3. Zorvel's search: Button2 clicked with the subfolder box checked, timed
//      from the click to its return (the search runs inside the handler);
//   4. peak memory of this process (ru_maxrss);
//   5. `find TREE -type f | LC_ALL=C sort > /dev/null`, timed. It runs in a
//      child process, so its memory does not count in the peak above.
// The figures are checked against the goals; the exit code is 0 whether they
// are met or not. It is 1 when the search's result is wrong (count or order)
// and 2 when the run cannot be made.
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench_support.h"
#include "bench_window.h"
#include "core/entry_store.h"
#include "core/text.h"
#include "ui/forms/Unit1.h"
#include "ui/qt/app.h"
#include "ui/qt/file_list.h"
#include "ui/qt/native.h"

namespace {

using zorvel::bench::Clock;
using zorvel::bench::Fail;
using zorvel::bench::Seconds;
using zorvel::bench::Verdict;

constexpr double kRatioGoal = 0.8;
constexpr double kPeakGoalMb = 300.0;
constexpr int kPeakGoalFiles = 1000000;
// Beyond the empty window, per entry listed.
constexpr double kBytesPerEntryGoal = 40.0;
// The longest time the window goes without processing its events (a cancel
// waits that long), and the time from the click to the first rows listed.
constexpr double kStallGoalMs = 100.0;
constexpr double kFirstRowsGoalMs = 300.0;

double PeakRssMb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs `command` through the shell and returns its output, or nothing with
// `*ok` false when it could not run or exited non-zero.
std::string Output(const std::string& command, bool* ok) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    *ok = false;
    return text;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  const int status = ::pclose(pipe);
  *ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point main_entry = Clock::now();
  zorvel::bench::SetFailure("search_bench");
  zorvel::bench::UseOffscreenPlatformUnlessTold();

  QApplication app(argc, argv);
  zorvel::ui::InitializeApplication(app);
  zorvel::ui::CreateForms();
  const double start_ms =
      Seconds(main_entry, zorvel::bench::ShowMainWindow(/*painted=*/true)) * 1000.0;
  const double start_peak_mb = PeakRssMb();

  const QStringList args = QCoreApplication::arguments();
  const std::string tree = zorvel::bench::WithoutTrailingSlashes(
      args.size() > 1 ? args[1].toStdString() : "/tmp/zorvel-bench-tree");
  const std::string quoted = ShellQuoted(tree);

  // A folder the search cannot list would stop it with a message box: make
  // sure there is none before starting.
  bool ok = false;
  const std::string unreadable =
      Output("find " + quoted + " -type d \\( ! -readable -o ! -executable \\) -print -quit", &ok);
  if (!ok) Fail(2, "cannot list " + tree + " (make it with make_bench_tree)");
  if (!unreadable.empty()) Fail(2, "a folder of the tree cannot be listed: " + unreadable);

  std::printf("tree: %s\n", tree.c_str());
  std::printf("warm-up: find | sort once, untimed...\n");
  std::fflush(stdout);
  const std::string counted = Output("find " + quoted + " -type f | LC_ALL=C sort | wc -l", &ok);
  if (!ok) Fail(2, "the warm-up find | sort failed");
  const long expected = std::strtol(counted.c_str(), nullptr, 10);
  std::printf("warm-up: %ld files\n", expected);
  std::fflush(stdout);

  // Any box during the search (an error report) would wait for an answer no
  // one gives: end the run with its text instead.
  QTimer box_watch;
  QObject::connect(&box_watch, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      Fail(2, "the search showed a message box: " + box->text().toStdString());
    }
  });
  box_watch.start(200);

  // How often the list showed its pending entries during the search, and the
  // time the view took to take them in (the store's merge runs before the
  // model tells the view).
  auto* model = zorvel::qt::Widget(Form1->ListBox1)->rows();
  int flushes = 0;
  double flush_s = 0;
  Clock::time_point flush_start;
  auto flush_begins = [&] { flush_start = Clock::now(); };
  auto flush_ends = [&] {
    ++flushes;
    flush_s += Seconds(flush_start, Clock::now());
  };
  QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, flush_begins);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, flush_ends);
  QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, flush_begins);
  QObject::connect(model, &QAbstractItemModel::layoutChanged, flush_ends);

  // Every event pass runs a zero-interval timer once: the longest gap between
  // two of its runs is the longest the window went without answering.
  Clock::time_point click;
  Clock::time_point last_pass;
  double longest_stall_ms = 0;
  bool searching = false;
  QTimer pass_watch;
  pass_watch.setInterval(0);
  QObject::connect(&pass_watch, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    if (searching) longest_stall_ms = std::max(longest_stall_ms, Seconds(last_pass, now) * 1000);
    last_pass = now;
  });
  // The first rows the list shows.
  double first_rows_ms = -1;
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] {
    if (searching && first_rows_ms < 0) first_rows_ms = Seconds(click, Clock::now()) * 1000;
  });

  Form1->Edit1->SetText(QString::fromLocal8Bit(tree).toStdString());
  Form1->CheckBox1->SetChecked(true);
  std::printf("Zorvel search...\n");
  std::fflush(stdout);
  pass_watch.start();
  click = Clock::now();
  last_pass = click;
  searching = true;
  Form1->Button2->Click();
  const double search_s = Seconds(click, Clock::now());
  searching = false;
  // The time from the last event pass to the end of the handler counts too.
  longest_stall_ms = std::max(longest_stall_ms, Seconds(last_pass, Clock::now()) * 1000);
  pass_watch.stop();
  const double peak_mb = PeakRssMb();
  box_watch.stop();

  // The result: the count line, the count, the order.
  bool right = true;
  const QString count_line =
      QString::fromUtf8(zorvel::CountLine(static_cast<std::size_t>(expected)));
  if (QString::fromStdString(Form1->Edit2->Text()) != count_line) {
    std::printf("WRONG: the count line is \"%s\", expected \"%s\"\n",
                QString::fromStdString(Form1->Edit2->Text()).toStdString().c_str(),
                count_line.toStdString().c_str());
    right = false;
  }
  const int count = Form1->ListBox1->Count();
  if (count != expected) {
    std::printf("WRONG: the list holds %d entries, expected %ld\n", count, expected);
    right = false;
  }
  long unsorted = 0;
  for (int row = 1; row < count; ++row) {
    if (zorvel::CompareEntries(Form1->EntryText(row - 1), Form1->EntryText(row)) > 0) {
      if (unsorted++ == 0) {
        std::printf("WRONG: rows %d and %d are out of order\n", row - 1, row);
      }
    }
  }
  if (unsorted > 0) {
    std::printf("WRONG: %ld neighbouring pairs out of order\n", unsorted);
    right = false;
  }
  if (count > 0 && Form1->EntryText(0).str().substr(0, tree.size() + 1) != tree + "/") {
    std::printf("WRONG: the first entry is not under the tree\n");
    right = false;
  }

  std::printf("find | sort...\n");
  std::fflush(stdout);
  const Clock::time_point find_start = Clock::now();
  const int status =
      std::system(("find " + quoted + " -type f | LC_ALL=C sort > /dev/null").c_str());
  const double find_s = Seconds(find_start, Clock::now());
  if (status != 0) Fail(2, "find | sort failed");

  const double ratio = search_s / find_s;
  std::printf("\n");
  std::printf("files listed             %d\n", count);
  std::printf("start (main to painted)  %.0f ms\n", start_ms);
  std::printf("Zorvel search            %.3f s\n", search_s);
  std::printf("  in %4d list flushes     %.3f s   (the view's share of them)\n", flushes, flush_s);
  std::printf("find | LC_ALL=C sort     %.3f s   (warm page cache, both)\n", find_s);
  std::printf("ratio search / find      %.2f     goal <= %.1f   %s\n", ratio, kRatioGoal,
              Verdict(ratio <= kRatioGoal));
  // The whole-process goal is for a million files; beyond, the goal per
  // entry is the one that scales.
  if (count <= kPeakGoalFiles) {
    std::printf(
        "peak RSS after search    %.0f MB   goal <= %.0f MB  %s   (after start: %.0f MB;"
        " find | sort ran in a child and does not count)\n",
        peak_mb, kPeakGoalMb, Verdict(peak_mb <= kPeakGoalMb), start_peak_mb);
  } else {
    std::printf(
        "peak RSS after search    %.0f MB   (after start: %.0f MB; the goal of %.0f MB is for"
        " a million files, the bytes per entry below for any number)\n",
        peak_mb, start_peak_mb, kPeakGoalMb);
  }
  const double per_entry = count > 0 ? (peak_mb - start_peak_mb) * 1024 * 1024 / count : 0;
  std::printf(
      "bytes per entry          %.0f      goal <= %.0f    %s   (peak beyond the empty window)\n",
      per_entry, kBytesPerEntryGoal, Verdict(per_entry <= kBytesPerEntryGoal));
  std::printf(
      "longest stall            %.0f ms   goal <= %.0f ms  %s   (between two event passes)\n",
      longest_stall_ms, kStallGoalMs, Verdict(longest_stall_ms <= kStallGoalMs));
  std::printf("first rows listed        %.0f ms   goal <= %.0f ms  %s   (after the click)\n",
              first_rows_ms, kFirstRowsGoalMs,
              Verdict(first_rows_ms >= 0 && first_rows_ms <= kFirstRowsGoalMs));
  std::printf("result                   %s\n",
              right ? "right (count line, count, order)" : "WRONG");
  std::fflush(stdout);

  zorvel::ui::DestroyForms();
  return right ? 0 : 1;
}
