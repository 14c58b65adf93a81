// Times the file list saved as CSV through the main window's context menu
// ("一覧を保存...") for every file of a tree, and the longest time the window
// goes without processing its events meanwhile.
//
//   save_bench [TREE [OUTPUT]]   (TREE defaults to /tmp/zorvel-bench-tree,
//                                 OUTPUT to /tmp/zorvel-save-bench.csv)
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, with
// the program's own yield interval. The order of a run:
//   1. the main window shown; the tree searched (untimed), which also fills
//      the page cache with the tree's folders and files;
//   2. the save: the menu's item chosen, the save dialog answered with OUTPUT
//      at once, timed from the choice to its return (the save runs inside the
//      handler); a zero-interval timer measures the longest gap between two
//      event passes;
//      the processor time of the save is given beside it, the figure a
//      busy machine does not stretch;
//   3. the file checked: one header line and a line per entry, each with its
//      size and time cells filled, and the content box's closing line.
// The exit code is 0 whether the goals are met or not, 1 when the file is
// wrong, 2 when the run cannot be made. OUTPUT is removed at the end.
#include <sys/resource.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "bench_window.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/deletion_run.h"
#include "ui/qt/app.h"
#include "ui/vcl/dialogs.h"

namespace {

using zorvel::bench::Clock;
using zorvel::bench::Fail;
using zorvel::bench::Seconds;
using zorvel::bench::Verdict;

constexpr double kSaveGoalS = 3.0;
constexpr double kStallGoalMs = 100.0;

// The processor time this process has used so far, user and system.
double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Answers the save dialog with `file`; any box ends the run with its text.
class SaveDialogs : public zorvel::vcl::Dialogs {
 public:
  explicit SaveDialogs(std::string file) : file_(std::move(file)) {}
  int ShowMessage(const zorvel::vcl::MessageRequest& request) override {
    Fail(2, "a message box came up: " + request.text);
  }
  std::optional<std::string> ChooseFolder(zorvel::vcl::TForm*, std::string_view,
                                          std::string_view) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseFileToSave(zorvel::vcl::TForm*, std::string_view,
                                              std::string_view) override {
    return file_;
  }

 private:
  std::string file_;
};

}  // namespace

int main(int argc, char** argv) {
  zorvel::bench::UseOffscreenPlatformUnlessTold();
  QApplication app(argc, argv);
  const QStringList args = zorvel::bench::Arguments();
  const std::string tree = zorvel::bench::WithoutTrailingSlashes(
      !args.empty() ? args[0].toStdString() : "/tmp/zorvel-bench-tree");
  const std::string output =
      args.size() > 1 ? args[1].toStdString() : std::string("/tmp/zorvel-save-bench.csv");
  zorvel::bench::SetFailure("save_bench", [output] { std::remove(output.c_str()); });

  zorvel::ui::InitializeApplication(app);
  zorvel::ui::CreateForms();
  zorvel::bench::ShowMainWindow();
  SaveDialogs dialogs(output);
  zorvel::vcl::SetDialogs(&dialogs);

  std::printf("tree: %s\nsearch (untimed)...\n", tree.c_str());
  std::fflush(stdout);
  Form1->Edit1->SetText(QString::fromLocal8Bit(tree).toStdString());
  Form1->CheckBox1->SetChecked(true);
  Form1->Button2->Click();
  const int count = Form1->ListBox1->Count();
  if (count == 0) Fail(2, "the search listed nothing (make the tree with make_bench_tree)");
  std::printf("listed: %d\nsave...\n", count);
  std::fflush(stdout);

  // Every event pass runs a zero-interval timer once: the longest gap between
  // two of its runs is the longest the window went without answering.
  Clock::time_point last_pass;
  double longest_stall_ms = 0;
  bool saving = false;
  QTimer pass_watch;
  pass_watch.setInterval(0);
  QObject::connect(&pass_watch, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    if (saving) longest_stall_ms = std::max(longest_stall_ms, Seconds(last_pass, now) * 1000);
    last_pass = now;
  });
  pass_watch.start();

  zorvel::vcl::TMenuItem* save = nullptr;
  for (int i = 0; i < Form1->PopupMenu1->Count(); ++i) {
    if (Form1->PopupMenu1->Item(i)->Caption() == "一覧を保存(&S)...")
      save = Form1->PopupMenu1->Item(i);
  }
  if (save == nullptr) Fail(2, "the menu has no item 一覧を保存...");
  Form1->PopupMenu1->OnPopup();
  const double cpu_before = CpuSeconds();
  const Clock::time_point click = Clock::now();
  last_pass = click;
  saving = true;
  save->Click();
  const Clock::time_point done = Clock::now();
  saving = false;
  longest_stall_ms = std::max(longest_stall_ms, Seconds(last_pass, done) * 1000);
  pass_watch.stop();
  const double save_s = Seconds(click, done);
  const double save_cpu_s = CpuSeconds() - cpu_before;

  // The file: a header and one line per entry, every line with its facts.
  bool right = true;
  std::ifstream in(output, std::ios::binary);
  if (!in) Fail(1, "no file was written at " + output);
  std::string line;
  long lines = 0;
  long without_facts = 0;
  long long bytes = 0;
  while (std::getline(in, line)) {
    bytes += static_cast<long long>(line.size()) + 1;
    if (lines++ == 0) continue;
    // The size and time cells are the last two: an empty time cell means the
    // file could not be looked up.
    if (line.size() < 2 || line[line.size() - 2] == ',') ++without_facts;
  }
  if (lines != count + 1L) {
    std::printf("WRONG: %ld lines, expected %d and the header\n", lines, count);
    right = false;
  }
  if (without_facts != 0) {
    std::printf("WRONG: %ld lines without size and time\n", without_facts);
    right = false;
  }
  const std::string closing =
      zorvel::ui::GroupedNumber(count) + " 件を「" + output + "」に保存しました。";
  if (Form1->Edit2->Text() != closing) {
    std::printf("WRONG: the content box says \"%s\"\n", Form1->Edit2->Text().c_str());
    right = false;
  }

  std::printf("\n");
  std::printf("entries saved            %d   (%.1f MB of CSV)\n", count, bytes / 1e6);
  std::printf("save (click to return)   %.3f s   goal <= %.1f s    %s\n", save_s, kSaveGoalS,
              Verdict(save_s <= kSaveGoalS));
  std::printf(
      "  processor time         %.3f s   (user and system: what the save costs on a machine"
      " it has to itself)\n",
      save_cpu_s);
  std::printf(
      "longest stall            %.0f ms   goal <= %.0f ms  %s   (between two event passes)\n",
      longest_stall_ms, kStallGoalMs, Verdict(longest_stall_ms <= kStallGoalMs));
  std::printf("result                   %s\n",
              right ? "right (lines, facts, closing line)" : "WRONG");
  std::fflush(stdout);

  std::remove(output.c_str());
  zorvel::vcl::SetDialogs(nullptr);
  zorvel::ui::DestroyForms();
  return right ? 0 : 1;
}
