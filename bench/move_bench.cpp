// Times the move of selected files to another folder through the main window
// against mv of the same files, made the same way, in the same run.
//
//   move_bench [PARENT]
//
// PARENT is /tmp unless told. 100,000 files, 100 in each of 1,000 folders
// below the searched folder (file names of 20 to 40 bytes, distinct, a line
// of text each), all selected, moved to one folder beside the searched one on
// the same file system. Goal: the move loop within 3 x mv.
//
// Three rounds, each of:
//   1. Zorvel: the tree made fresh, Button2 clicked to list it, every row
//      selected, then MoveSelectedFiles() called with the destination given
//      by the folder dialog and Yes to the question, timed from the call to
//      the start of the closing search (the list model's modelAboutToBeReset:
//      the search clears the list first), and to its return.
//   2. mv: the same tree made in another fresh folder, then
//      `find SRC -type f -exec mv -t DEST {} +` run directly (no shell),
//      timed from its start to its exit: find hands mv as many files a call
//      as fit, so a few mv processes move them all.
// Both run warm, their data not written out. The exit code is 0 whether the
// goal is met or not; 1 when a move's result is wrong (files left, files
// missing in the destination, a log of the wrong length, boxes other than
// the question and the summary); 2 when the run cannot be made.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLocale>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_window.h"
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
constexpr long kFolders = 1000;
constexpr long kFiles = 100000;
constexpr double kRatioGoal = 3.0;
constexpr std::uint64_t kSeed = 0x5a6f7276656c4d56;  // fixed: the same names on every run
constexpr char kUsage[] = "move_bench [PARENT]";

std::string work_folder;

bool RunQuietly(const std::vector<std::string>& argv) {
  const zorvel::bench::ProgramRun run = zorvel::bench::RunProgram(argv);
  return run.error.empty() && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
}

void MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) Fail(2, "mkdir " + path + ": " + std::strerror(errno));
}

// The tree at `root`: `names` split evenly over kFolders folders.
void MakeTree(const std::string& root, const std::vector<std::string>& names) {
  MakeFolder(root);
  const std::size_t each = names.size() / kFolders;
  for (long folder = 0; folder < kFolders; ++folder) {
    const std::string path = root + "/" + zorvel::bench::NumberedFolder(folder);
    MakeFolder(path);
    const int dir_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) Fail(2, "open " + path + ": " + std::strerror(errno));
    for (const std::string& name :
         std::span(names).subspan(static_cast<std::size_t>(folder) * each, each)) {
      const int fd = ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) Fail(2, "create " + path + "/" + name + ": " + std::strerror(errno));
      const std::string line = "Zorvel move bench: " + name + "\n";
      if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        Fail(2, "write " + path + "/" + name + ": " + std::strerror(errno));
      ::close(fd);
    }
    ::close(dir_fd);
  }
}

// Every file below `root` (one level of folders).
long FilesBelow(const std::string& root) {
  long files = 0;
  for (long folder = 0; folder < kFolders; ++folder) {
    files += zorvel::bench::CountEntries(
        AT_FDCWD, (root + "/" + zorvel::bench::NumberedFolder(folder)).c_str());
  }
  return files;
}

// Gives the destination to the folder dialog, Yes to the question, OK to
// every other box, and keeps what it was shown.
class MoveDialogs : public zorvel::ui::Dialogs {
 public:
  explicit MoveDialogs(const std::string& destination)
      : destination_(QString::fromLocal8Bit(destination + "/")) {}
  int ShowMessage(const zorvel::ui::MessageRequest& request) override {
    if (request.yes_no) {
      ++questions;
      return zorvel::ui::kIdYes;
    }
    texts.push_back(request.text);
    return zorvel::ui::kIdOk;
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&) override {
    return destination_;
  }
  int questions = 0;
  std::vector<QString> texts;

 private:
  QString destination_;
};

QString Grouped(long n) {
  QLocale locale(QLocale::C);
  locale.setNumberOptions(QLocale::DefaultNumberOptions);
  return locale.toString(static_cast<qlonglong>(n));
}

struct ZorvelRound {
  double loop_s = 0;
  double total_s = 0;
  bool right = true;
};

ZorvelRound MoveThroughWindow(const std::string& root, const std::string& destination,
                              std::optional<Clock::time_point>& search_start, bool& armed) {
  ZorvelRound round;
  auto wrong = [&round](const std::string& what) {
    std::printf("  WRONG: %s\n", what.c_str());
    round.right = false;
  };
  MakeFolder(destination);
  MoveDialogs dialogs(destination);
  zorvel::ui::SetDialogs(&dialogs);
  Form1->Edit1->SetText(QString::fromLocal8Bit(root).toStdString());
  Form1->CheckBox1->SetChecked(true);
  Form2->CheckBox1->SetChecked(false);
  Form1->Button2->Click();
  zorvel::ui::FileListBox* list = zorvel::qt::Widget(Form1->ListBox1);
  if (list->Count() != kFiles) Fail(2, "the search listed " + std::to_string(list->Count()));
  list->SetRangeSelected(0, list->Count() - 1, true);

  search_start.reset();
  armed = true;
  const Clock::time_point start = Clock::now();
  Form1->MoveSelectedFiles();
  const Clock::time_point end = Clock::now();
  armed = false;
  zorvel::ui::SetDialogs(nullptr);
  round.total_s = Seconds(start, end);
  if (search_start) {
    round.loop_s = Seconds(start, *search_start);
  } else {
    wrong("the closing search did not start");
    round.loop_s = round.total_s;
  }

  if (const long left = FilesBelow(root); left != 0)
    wrong(std::to_string(left) + " files left below " + root);
  // The files and the log.
  if (const long there = zorvel::bench::CountEntries(AT_FDCWD, destination.c_str());
      there != kFiles + 1) {
    wrong(std::to_string(there) + " entries in the destination");
  }
  if (dialogs.questions != 1) wrong(std::to_string(dialogs.questions) + " questions");
  const QString summary = Grouped(kFiles) + QString::fromUtf8(" 個のファイルを移動しました。\n");
  if (dialogs.texts.size() != 1 || !dialogs.texts[0].startsWith(summary)) {
    wrong(std::to_string(dialogs.texts.size()) + " boxes besides the question, the first: " +
          (dialogs.texts.empty() ? std::string() : dialogs.texts[0].toStdString()));
  }
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  zorvel::bench::SetFailure("move_bench", [] {
    if (!work_folder.empty()) RunQuietly({"rm", "-r", "-f", work_folder});
  });
  zorvel::bench::UseOffscreenPlatformUnlessTold();
  QApplication app(argc, argv);
  const QStringList args = zorvel::bench::Arguments();
  if (args.size() > 1) return Usage(kUsage);
  const std::string parent = zorvel::bench::WithoutTrailingSlashes(
      !args.isEmpty() ? args[0].toLocal8Bit().toStdString() : "/tmp");

  zorvel::ui::InitializeApplication(app);
  zorvel::ui::CreateForms();
  zorvel::bench::ShowMainWindow();
  QCoreApplication::processEvents();

  std::string work_template = parent + "/zorvel-move-bench.XXXXXX";
  if (::mkdtemp(work_template.data()) == nullptr)
    Fail(2, "mkdtemp " + work_template + ": " + std::strerror(errno));
  work_folder = work_template;
  std::printf("folder: %s\n", work_folder.c_str());
  std::printf("%ld files in %ld folders of %ld, moved to one folder on the same file system\n",
              kFiles, kFolders, kFiles / kFolders);
  std::fflush(stdout);

  std::optional<Clock::time_point> search_start;
  bool armed = false;
  QObject::connect(zorvel::qt::Widget(Form1->ListBox1)->rows(),
                   &QAbstractItemModel::modelAboutToBeReset, [&] {
                     if (armed && !search_start) search_start = Clock::now();
                   });

  const std::vector<std::string> names = zorvel::bench::DistinctNames(kSeed, kFiles);
  bool right = true;
  std::vector<double> loop_s, total_s, mv_s;
  for (int round = 1; round <= kRounds; ++round) {
    const std::string suffix = std::to_string(round);
    const std::string zorvel_root = work_folder + "/zorvel-" + suffix;
    MakeTree(zorvel_root, names);
    const ZorvelRound moved =
        MoveThroughWindow(zorvel_root, work_folder + "/zorvel-to-" + suffix, search_start, armed);
    right = right && moved.right;
    RunQuietly({"rm", "-r", "-f", zorvel_root, work_folder + "/zorvel-to-" + suffix});
    loop_s.push_back(moved.loop_s);
    total_s.push_back(moved.total_s);

    const std::string mv_root = work_folder + "/mv-" + suffix;
    const std::string mv_to = work_folder + "/mv-to-" + suffix;
    MakeTree(mv_root, names);
    MakeFolder(mv_to);
    const Clock::time_point mv_start = Clock::now();
    const bool done =
        RunQuietly({"find", mv_root, "-type", "f", "-exec", "mv", "-t", mv_to, "{}", "+"});
    const double mv_time = Seconds(mv_start, Clock::now());
    if (!done || FilesBelow(mv_root) != 0) Fail(2, "mv of " + mv_root + " failed");
    RunQuietly({"rm", "-r", "-f", mv_root, mv_to});
    mv_s.push_back(mv_time);

    std::printf("round %d: loop %.3f s   total %.3f s   mv %.3f s   loop/mv %.2f\n", round,
                moved.loop_s, moved.total_s, mv_time, moved.loop_s / mv_time);
    std::fflush(stdout);
  }

  const double loop = Median(loop_s);
  const double mv = Median(mv_s);
  const double ratio = loop / mv;
  std::printf("\n");
  std::printf(
      "Zorvel move loop           %.3f s   (call to the closing search's start; median of %d)\n",
      loop, kRounds);
  std::printf("  with the closing search  %.3f s   (call to return)\n", Median(total_s));
  std::printf("find | mv -t DEST          %.3f s   (median of %d)\n", mv, kRounds);
  std::printf("ratio loop / mv            %.2f     goal <= %.0f   %s\n", ratio, kRatioGoal,
              Verdict(ratio <= kRatioGoal));
  std::printf("result                     %s\n",
              right ? "right (files moved, logged, one question and one summary)" : "WRONG");
  RunQuietly({"rm", "-r", "-f", work_folder});
  zorvel::ui::DestroyForms();
  return right ? 0 : 1;
}
