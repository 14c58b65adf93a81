// Times the deletion of selected files through the main window against
// `rm -r -f` of the same tree, made the same way, in the same run.
//
//   delete_bench [--sync] [--only=flat|--only=tree] [PARENT [FILES]]
//
// PARENT is /tmp unless told; FILES, the files of the first scenario, 10000.
// Two scenarios, the first of them alone with --only=flat, the second
// alone with --only=tree:
//   flat: FILES files in the searched folder itself, subfolder search off,
//     Yes answered to every question: one question and one "削除しました。"
//     a file. Goal: the loop within 4 x rm.
//   tree: 100,000 files, 100 in each of 1,000 folders below the searched
//     folder, subfolder search on, "すべてはい" answered to the first question:
//     one question, then no box until the one summary. The emptied folders
//     are kept (the setting that removes them is off, as it is by default);
//     rm removes them. Goal: the loop within 1.5 x rm.
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, with
// the program's own yield and list flush intervals, the main window shown.
// Every box goes to a Dialogs that gives the scenario's answer to each
// question and OK to everything else, and counts what it was shown.
//
// The bench works in a folder of its own, PARENT/zorvel-delete-bench.XXXXXX,
// removed at the end. Three rounds a scenario, each of:
//   1. Zorvel: the scenario's tree (file names of 20 to 40 bytes, a line of
//      text each) made fresh; Button2 clicked to list it, every row selected,
//      then Button5 clicked and timed from the click to its return. The
//      deletion loop ends where the closing search begins: the search clears
//      the list first, so the list model's modelAboutToBeReset marks it.
//      loop = click to that moment, total = click to the return (the loop,
//      the return to idle and the search).
//   2. rm: the same tree made the same way in another fresh folder, then
//      `rm -r -f FOLDER` run directly (no shell) and timed from its start to
//      its exit. It removes the folders too, Zorvel only the files.
// Beside the wall-clock times, the CPU time each side spent (this process's,
// user and system, from the click to the closing search; rm's as its wait
// reports it) is shown, with its ratio: on a machine busy with other work the
// wall-clock times of both sides stretch with it, unevenly; the CPU times
// much less.
// Both sides run warm: the files were just made, their entries are cached.
// Their data is not written out unless --sync is given: the kernel holds new
// data for minutes before writing it, so neither side frees disk blocks and
// the figures are those of the two programs, not of the disk. With --sync
// (syncfs after making each tree) both sides free blocks of files on disk,
// which on a file system mounted with online discard costs far more than the
// calls themselves, and varies from round to round.
// The medians of the three rounds are checked against the goal; the exit code
// is 0 whether it is met or not. It is 1 when a deletion's result is wrong
// (files left, boxes other than the expected ones, a list not empty) and 2
// when the run cannot be made.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_window.h"
#include "core/text.h"
#include "tree_maker.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/qt/app.h"
#include "ui/qt/file_list.h"
#include "ui/qt/messages.h"
#include "ui/qt/native.h"

namespace {

using zorvel::bench::Clock;
using zorvel::bench::Fail;
using zorvel::bench::Median;
using zorvel::bench::Seconds;
using zorvel::bench::Usage;
using zorvel::bench::Verdict;

constexpr int kRounds = 3;
constexpr long kDefaultFiles = 10000;
constexpr std::uint64_t kSeed = 0x5a6f7276656c4445;  // fixed: the same names on every run
constexpr char kUsage[] =
    "delete_bench [--sync] [--only=flat|--only=tree] [PARENT [FILES]]   (FILES from 2 to "
    "100000)";

// What one scenario deletes, how its questions are answered, and its goal.
struct Scenario {
  const char* name;         // in the round lines
  const char* description;  // in the figures
  long folders;             // 0: the files lie in the searched folder itself
  long files;               // in all
  int answer;               // to every question: kIdYes or kIdYesToAll
  double ratio_goal;        // loop / rm at the most
};

// The bench's own folder, removed by Fail() too.
std::string work_folder;

// The CPU time, user and system, of `who` (RUSAGE_SELF, RUSAGE_CHILDREN) so far.
double CpuSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Runs `rm -r -f path` without a shell and waits for it: true when it exited 0.
bool RemoveTree(const std::string& path) {
  const zorvel::bench::ProgramRun rm = zorvel::bench::RunProgram({"rm", "-r", "-f", path});
  return rm.error.empty() && WIFEXITED(rm.status) && WEXITSTATUS(rm.status) == 0;
}

// Makes the folder `path` holding a file of each of `names`, each with a line
// of text.
void MakeFolderOfFiles(const std::string& path, std::span<const std::string> names) {
  if (::mkdir(path.c_str(), 0755) != 0) Fail(2, "mkdir " + path + ": " + std::strerror(errno));
  const int dir_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) Fail(2, "open " + path + ": " + std::strerror(errno));
  for (const std::string& name : names) {
    const int fd =
        ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) Fail(2, "create " + path + "/" + name + ": " + std::strerror(errno));
    const std::string line = "Zorvel delete bench: " + name + "\n";
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      Fail(2, "write " + path + "/" + name + ": " + std::strerror(errno));
    }
    ::close(fd);
  }
  ::close(dir_fd);
}

// The folders of the scenario's tree at `root`, "d0000" and so on; none when
// the files lie in `root` itself.
std::vector<std::string> FoldersOf(const std::string& root, const Scenario& scenario) {
  std::vector<std::string> folders;
  for (long folder = 0; folder < scenario.folders; ++folder)
    folders.push_back(root + "/" + zorvel::bench::NumberedFolder(folder));
  return folders;
}

// Makes the scenario's tree at `root`: a file of each of `names`, split
// evenly over its folders; with `sync`, writes the file system out so the
// deletion meets files on disk.
void MakeScenarioTree(const std::string& root, const Scenario& scenario,
                      const std::vector<std::string>& names, bool sync) {
  const std::vector<std::string> folders = FoldersOf(root, scenario);
  if (folders.empty()) {
    MakeFolderOfFiles(root, names);
  } else {
    if (::mkdir(root.c_str(), 0755) != 0) Fail(2, "mkdir " + root + ": " + std::strerror(errno));
    const std::size_t each = names.size() / folders.size();
    for (std::size_t folder = 0; folder < folders.size(); ++folder)
      MakeFolderOfFiles(folders[folder], std::span(names).subspan(folder * each, each));
  }
  if (!sync) return;
  const int root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0 || ::syncfs(root_fd) != 0)
    Fail(2, "syncfs " + root + ": " + std::strerror(errno));
  ::close(root_fd);
}

// Gives one answer to every question and OK to every other box, and counts
// them.
class CountingDialogs : public zorvel::bench::StandInDialogs {
 public:
  int questions = 0;
  int deleted_reports = 0;
  int summaries = 0;
  int others = 0;
  std::vector<QString> summary_texts;
  std::vector<QString> other_texts;  // the first few

  explicit CountingDialogs(int answer) : StandInDialogs(answer) {}

 protected:
  void Heard(const zorvel::ui::MessageRequest& request) override {
    if (request.yes_no) {
      ++questions;
    } else if (request.text == deleted_text_) {
      ++deleted_reports;
    } else if (request.text.contains(summary_text_)) {
      summary_texts.push_back(request.text);
      ++summaries;
    } else {
      if (other_texts.size() < 5) other_texts.push_back(request.text);
      ++others;
    }
  }

 private:
  const QString deleted_text_ = QString::fromUtf8("削除しました。");
  const QString summary_text_ = QString::fromUtf8(" 個のファイルを削除しました。");
};

// `n` with its thousands grouped by ",", as the summary writes it.
QString Grouped(long n) {
  QLocale locale(QLocale::C);
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  return locale.toString(static_cast<qlonglong>(n));
}

struct ZorvelRound {
  double loop_s = 0;
  double loop_cpu_s = 0;
  double total_s = 0;
  bool right = true;
};

// One deletion through the main window of the scenario's tree at `root`.
ZorvelRound DeleteThroughWindow(const std::string& root, const Scenario& scenario,
                                std::optional<Clock::time_point>& search_start,
                                double& search_start_cpu, bool& armed) {
  ZorvelRound round;
  auto wrong = [&round](const std::string& what) {
    std::printf("  WRONG: %s\n", what.c_str());
    round.right = false;
  };

  CountingDialogs dialogs(scenario.answer);
  zorvel::ui::SetDialogs(&dialogs);
  Form1->Edit1->SetText(QString::fromLocal8Bit(root).toStdString());
  Form1->CheckBox1->SetChecked(scenario.folders > 0);
  Form2->CheckBox1->SetChecked(false);  // the emptied folders are kept
  Form1->Button2->Click();
  zorvel::ui::FileListBox* list = zorvel::qt::Widget(Form1->ListBox1);
  const long files = scenario.files;
  if (list->Count() != files)
    Fail(2, "the search listed " + std::to_string(list->Count()) + " files");
  list->SetRangeSelected(0, list->Count() - 1, true);
  if (list->SelectedCount() != files)
    Fail(2, "select all left " + std::to_string(list->SelectedCount()) + " rows");
  if (dialogs.questions + dialogs.deleted_reports + dialogs.summaries + dialogs.others != 0)
    Fail(2, "the search showed a box");

  search_start.reset();
  armed = true;
  const double click_cpu = CpuSeconds(RUSAGE_SELF);
  const Clock::time_point click = Clock::now();
  Form1->Button5->Click();
  const Clock::time_point end = Clock::now();
  armed = false;
  zorvel::ui::SetDialogs(nullptr);

  round.total_s = Seconds(click, end);
  if (search_start) {
    round.loop_s = Seconds(click, *search_start);
    round.loop_cpu_s = search_start_cpu - click_cpu;
  } else {
    wrong("the closing search did not start");
    round.loop_s = round.total_s;
  }

  const std::vector<std::string> folders = FoldersOf(root, scenario);
  long left = 0;
  for (const std::string& folder : folders)
    left += zorvel::bench::CountEntries(AT_FDCWD, folder.c_str());
  const long in_root = zorvel::bench::CountEntries(AT_FDCWD, root.c_str());
  left += in_root - static_cast<long>(folders.size());
  if (left != 0) wrong(std::to_string(left) + " entries left in " + root);

  // After Yes: a question and a report a file. After "すべてはい": the first
  // question and the summary, nothing between.
  const bool each = scenario.answer == zorvel::ui::kIdYes;
  if (dialogs.questions != (each ? files : 1))
    wrong(std::to_string(dialogs.questions) + " questions");
  if (dialogs.deleted_reports != (each ? files : 0))
    wrong(std::to_string(dialogs.deleted_reports) + " \"削除しました。\" boxes");
  if (dialogs.summaries != (each ? 0 : 1)) wrong(std::to_string(dialogs.summaries) + " summaries");
  const QString summary = Grouped(files) + QString::fromUtf8(" 個のファイルを削除しました。");
  for (const QString& text : dialogs.summary_texts) {
    if (text != summary) wrong("the summary says \"" + text.toStdString() + "\"");
  }
  if (dialogs.others != 0) {
    wrong(std::to_string(dialogs.others) + " other boxes, the first:");
    for (const QString& text : dialogs.other_texts)
      std::printf("    %s\n", text.toStdString().c_str());
  }
  if (list->Count() != 0)
    wrong("the list holds " + std::to_string(list->Count()) + " entries afterwards");
  const QString count_line = QString::fromUtf8(zorvel::CountLine(0));
  if (QString::fromStdString(Form1->Edit2->Text()) != count_line) {
    wrong("the count line is \"" + QString::fromStdString(Form1->Edit2->Text()).toStdString() +
          "\"");
  }
  return round;
}

// Runs the scenario's rounds and prints its figures: true when every
// deletion's result was right.
bool RunScenario(const Scenario& scenario, bool sync,
                 std::optional<Clock::time_point>& search_start, double& search_start_cpu,
                 bool& armed) {
  const std::vector<std::string> names = zorvel::bench::DistinctNames(kSeed, scenario.files);
  std::printf("\n%s: %s, %d rounds, %s\n", scenario.name, scenario.description, kRounds,
              sync ? "written out (syncfs) before each deletion" : "their data not written out");
  std::fflush(stdout);

  bool right = true;
  std::vector<double> loop_s, total_s, rm_s, loop_cpu_s, rm_cpu_s;
  for (int round = 1; round <= kRounds; ++round) {
    const std::string suffix = std::string(scenario.name) + "-" + std::to_string(round);
    const std::string zorvel_root = work_folder + "/zorvel-" + suffix;
    MakeScenarioTree(zorvel_root, scenario, names, sync);
    const ZorvelRound deleted =
        DeleteThroughWindow(zorvel_root, scenario, search_start, search_start_cpu, armed);
    right = right && deleted.right;
    RemoveTree(zorvel_root);
    loop_s.push_back(deleted.loop_s);
    loop_cpu_s.push_back(deleted.loop_cpu_s);
    total_s.push_back(deleted.total_s);

    const std::string rm_root = work_folder + "/rm-" + suffix;
    MakeScenarioTree(rm_root, scenario, names, sync);
    const double rm_start_cpu = CpuSeconds(RUSAGE_CHILDREN);
    const Clock::time_point rm_start = Clock::now();
    const bool removed = RemoveTree(rm_root);
    const double rm_time = Seconds(rm_start, Clock::now());
    const double rm_cpu = CpuSeconds(RUSAGE_CHILDREN) - rm_start_cpu;
    if (!removed || ::access(rm_root.c_str(), F_OK) == 0)
      Fail(2, "rm -r -f " + rm_root + " failed");
    rm_s.push_back(rm_time);
    rm_cpu_s.push_back(rm_cpu);

    std::printf(
        "%s round %d: loop %.3f s   total %.3f s   rm %.3f s   loop/rm %.2f   CPU: loop %.3f s   "
        "rm %.3f s   loop/rm %.2f\n",
        scenario.name, round, deleted.loop_s, deleted.total_s, rm_time, deleted.loop_s / rm_time,
        deleted.loop_cpu_s, rm_cpu, deleted.loop_cpu_s / rm_cpu);
    std::fflush(stdout);
  }

  const double loop = Median(loop_s);
  const double total = Median(total_s);
  const double rm = Median(rm_s);
  const double ratio = loop / rm;
  const double loop_cpu = Median(loop_cpu_s);
  const double rm_cpu = Median(rm_cpu_s);
  const bool each = scenario.answer == zorvel::ui::kIdYes;
  std::printf("\n");
  std::printf("%-26s %s, all selected, %s\n", scenario.name, scenario.description,
              each ? "Yes to every question" : "\"すべてはい\" at the first question");
  std::printf(
      "Zorvel deletion loop       %.3f s   (click to the closing search's start; median of %d)\n",
      loop, kRounds);
  std::printf("  with the closing search  %.3f s   (click to return)\n", total);
  std::printf("rm -r -f FOLDER            %.3f s   (also removes the %s; median of %d)\n", rm,
              scenario.folders > 0 ? "folders" : "folder", kRounds);
  std::printf("data written out           %s\n", sync ? "yes (--sync)" : "no");
  std::printf("ratio loop / rm            %.2f     goal <= %g   %s\n", ratio, scenario.ratio_goal,
              Verdict(ratio <= scenario.ratio_goal));
  std::printf("CPU time, loop / rm        %.3f s / %.3f s = %.2f   (user and system; medians)\n",
              loop_cpu, rm_cpu, loop_cpu / rm_cpu);
  std::printf("result                     %s\n",
              !right ? "WRONG"
              : each ? "right (files gone, one question and one report a file, list empty)"
                     : "right (files gone, one question and one summary, list empty)");
  std::fflush(stdout);
  return right;
}

}  // namespace

int main(int argc, char** argv) {
  zorvel::bench::SetFailure("delete_bench", [] {
    if (!work_folder.empty()) RemoveTree(work_folder);
  });
  zorvel::bench::UseOffscreenPlatformUnlessTold();

  QApplication app(argc, argv);
  QStringList args = zorvel::bench::Arguments();
  const bool sync = args.removeAll(QStringLiteral("--sync")) > 0;
  const bool only_flat = args.removeAll(QStringLiteral("--only=flat")) > 0;
  const bool only_tree = args.removeAll(QStringLiteral("--only=tree")) > 0;
  if (args.size() > 2 || (only_flat && only_tree)) return Usage(kUsage);
  const std::string parent = zorvel::bench::WithoutTrailingSlashes(
      !args.isEmpty() ? args[0].toLocal8Bit().toStdString() : "/tmp");
  long files = kDefaultFiles;
  if (args.size() > 1) {
    files = std::strtol(args[1].toLocal8Bit().constData(), nullptr, 10);
    // Two at least: a single selected entry is deleted without the loop.
    if (files < 2 || files > 100000) return Usage(kUsage);
  }
  const std::string flat_description = Grouped(files).toStdString() + " files in one folder";
  const Scenario flat_scenario{"flat", flat_description.c_str(), 0, files, zorvel::ui::kIdYes, 4.0};
  const Scenario tree_scenario{
      "tree", "100,000 files in 1,000 folders of 100", 1000, 100000, zorvel::ui::kIdYesToAll, 1.5};

  zorvel::ui::InitializeApplication(app);
  zorvel::ui::CreateForms();
  zorvel::bench::ShowMainWindow();
  QCoreApplication::processEvents();

  std::string work_template = parent + "/zorvel-delete-bench.XXXXXX";
  if (::mkdtemp(work_template.data()) == nullptr)
    Fail(2, "mkdtemp " + work_template + ": " + std::strerror(errno));
  work_folder = work_template;
  std::printf("folder: %s\n", work_folder.c_str());

  // The closing search clears the list first: the end of the deletion loop.
  std::optional<Clock::time_point> search_start;
  double search_start_cpu = 0;
  bool armed = false;
  QObject::connect(zorvel::qt::Widget(Form1->ListBox1)->rows(),
                   &QAbstractItemModel::modelAboutToBeReset, [&] {
                     if (armed && !search_start) {
                       search_start = Clock::now();
                       search_start_cpu = CpuSeconds(RUSAGE_SELF);
                     }
                   });

  bool right = true;
  if (!only_tree)
    right = RunScenario(flat_scenario, sync, search_start, search_start_cpu, armed) && right;
  if (!only_flat)
    right = RunScenario(tree_scenario, sync, search_start, search_start_cpu, armed) && right;

  RemoveTree(work_folder);
  zorvel::ui::DestroyForms();
  return right ? 0 : 1;
}
