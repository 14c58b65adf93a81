// Times the deletion of selected files through the main window against
// `rm -r -f` of as many files, made the same way, in the same run.
//
//   delete_bench [--sync] [PARENT [FILES]]   (PARENT /tmp, FILES 10000 unless told)
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, with
// the program's own yield and list flush intervals, the main window shown.
// Every box goes to a Dialogs that answers Yes to each question and OK to
// everything else, and counts what it was shown.
//
// The bench works in a folder of its own, PARENT/zorvel-delete-bench.XXXXXX,
// removed at the end. Three rounds, each of:
//   1. Zorvel: FILES files (names of 20 to 40 bytes, a line of text each) in a
//      fresh folder; Button2 clicked to list them,
//      every row selected, then Button5 clicked and timed from the click to
//      its return. The deletion loop ends where the closing search begins:
//      the search clears the list first, so the list model's
//      modelAboutToBeReset marks it. loop = click to that moment, total =
//      click to the return (the loop, the return to idle and the search).
//   2. rm: FILES files made the same way in another fresh folder, written out,
//      then `rm -r -f FOLDER` run directly (no shell) and timed from its start
//      to its exit. It removes the folder too, one rmdir more than Zorvel.
// Both sides run warm: the files were just made, their entries are cached.
// Their data is not written out unless --sync is given: the kernel holds new
// data for minutes before writing it, so neither side frees disk blocks and
// the figures are those of the two programs, not of the disk. With --sync
// (syncfs after making each folder) both sides free blocks of files on disk,
// which on a file system mounted with online discard costs far more than the
// calls themselves, and varies from round to round.
// The medians of the three rounds are checked against the goal; the exit code
// is 0 whether it is met or not. It is 1 when a deletion's result is wrong
// (files left, boxes other than the expected ones, a list not empty) and 2
// when the run cannot be made.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_window.h"
#include "core/text.h"
#include "ui/Unit1.h"
#include "ui/app.h"
#include "ui/file_list.h"
#include "ui/messages.h"

namespace {

using zorvel::bench::Clock;
using zorvel::bench::Fail;
using zorvel::bench::Median;
using zorvel::bench::Seconds;
using zorvel::bench::Usage;
using zorvel::bench::Verdict;

constexpr double kRatioGoal = 4.0;
constexpr int kRounds = 3;
constexpr long kDefaultFiles = 10000;
constexpr std::uint64_t kSeed = 0x5a6f7276656c4445;  // fixed: the same names on every run
constexpr char kUsage[] = "delete_bench [--sync] [PARENT [FILES]]   (FILES from 2 to 100000)";

// The bench's own folder, removed by Fail() too.
std::string work_folder;

// Runs `rm -r -f path` without a shell and waits for it: true when it exited 0.
bool RemoveTree(const std::string& path) {
  const zorvel::bench::ProgramRun rm = zorvel::bench::RunProgram({"rm", "-r", "-f", path});
  return rm.error.empty() && WIFEXITED(rm.status) && WEXITSTATUS(rm.status) == 0;
}

// Makes the folder `path` holding a file of each of `names`, each with a line
// of text; with `sync`, writes the file system out so the deletion meets files
// on disk.
void MakeFolderOfFiles(const std::string& path, const std::vector<std::string>& names, bool sync) {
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
  if (sync && ::syncfs(dir_fd) != 0) Fail(2, "syncfs " + path + ": " + std::strerror(errno));
  ::close(dir_fd);
}

// Answers Yes to every question and OK to every other box, and counts them.
class YesDialogs : public zorvel::bench::StandInDialogs {
 public:
  int questions = 0;
  int deleted_reports = 0;
  int others = 0;
  std::vector<QString> other_texts;  // the first few

  YesDialogs() : StandInDialogs(zorvel::ui::kIdYes) {}

  void Reset() {
    questions = deleted_reports = others = 0;
    other_texts.clear();
  }

 protected:
  void Heard(const zorvel::ui::MessageRequest& request) override {
    if (request.yes_no) {
      ++questions;
    } else if (request.text == deleted_text_) {
      ++deleted_reports;
    } else {
      if (other_texts.size() < 5) other_texts.push_back(request.text);
      ++others;
    }
  }

 private:
  const QString deleted_text_ = QString::fromUtf8("削除しました。");
};

struct ZorvelRound {
  double loop_s = 0;
  double total_s = 0;
  bool right = true;
};

// One deletion through the main window of the files of `folder`.
ZorvelRound DeleteThroughWindow(const std::string& folder, long files, YesDialogs& dialogs,
                                std::optional<Clock::time_point>& search_start, bool& armed) {
  ZorvelRound round;
  auto wrong = [&round](const std::string& what) {
    std::printf("  WRONG: %s\n", what.c_str());
    round.right = false;
  };

  dialogs.Reset();
  Form1->Edit1->setText(QString::fromLocal8Bit(folder));
  Form1->Button2->click();
  zorvel::ui::FileListBox* list = Form1->ListBox1;
  if (list->Count() != files)
    Fail(2, "the search listed " + std::to_string(list->Count()) + " files");
  list->SetRangeSelected(0, list->Count() - 1, true);
  if (list->SelectedCount() != files)
    Fail(2, "select all left " + std::to_string(list->SelectedCount()) + " rows");
  if (dialogs.questions + dialogs.deleted_reports + dialogs.others != 0)
    Fail(2, "the search showed a box");

  search_start.reset();
  armed = true;
  const Clock::time_point click = Clock::now();
  Form1->Button5->click();
  const Clock::time_point end = Clock::now();
  armed = false;

  round.total_s = Seconds(click, end);
  if (search_start) {
    round.loop_s = Seconds(click, *search_start);
  } else {
    wrong("the closing search did not start");
    round.loop_s = round.total_s;
  }

  const long left = zorvel::bench::CountEntries(AT_FDCWD, folder.c_str());
  if (left != 0) wrong(std::to_string(left) + " files left in " + folder);
  if (dialogs.questions != files) wrong(std::to_string(dialogs.questions) + " questions");
  if (dialogs.deleted_reports != files)
    wrong(std::to_string(dialogs.deleted_reports) + " \"削除しました。\" boxes");
  if (dialogs.others != 0) {
    wrong(std::to_string(dialogs.others) + " other boxes, the first:");
    for (const QString& text : dialogs.other_texts)
      std::printf("    %s\n", text.toStdString().c_str());
  }
  if (list->Count() != 0)
    wrong("the list holds " + std::to_string(list->Count()) + " entries afterwards");
  const QString count_line = QString::fromUtf8(zorvel::CountLine(0));
  if (Form1->Edit2->text() != count_line) {
    wrong("the count line is \"" + Form1->Edit2->text().toStdString() + "\"");
  }
  return round;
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
  if (args.size() > 2) return Usage(kUsage);
  const std::string parent = zorvel::bench::WithoutTrailingSlashes(
      !args.isEmpty() ? args[0].toLocal8Bit().toStdString() : "/tmp");
  long files = kDefaultFiles;
  if (args.size() > 1) {
    files = std::strtol(args[1].toLocal8Bit().constData(), nullptr, 10);
    // Two at least: a single selected entry is deleted without the loop.
    if (files < 2 || files > 100000) return Usage(kUsage);
  }

  zorvel::ui::InitializeApplication(app);
  zorvel::ui::CreateForms();
  zorvel::bench::ShowMainWindow();
  QCoreApplication::processEvents();

  std::string work_template = parent + "/zorvel-delete-bench.XXXXXX";
  if (::mkdtemp(work_template.data()) == nullptr)
    Fail(2, "mkdtemp " + work_template + ": " + std::strerror(errno));
  work_folder = work_template;

  YesDialogs dialogs;
  zorvel::ui::SetDialogs(&dialogs);

  // The closing search clears the list first: the end of the deletion loop.
  std::optional<Clock::time_point> search_start;
  bool armed = false;
  QObject::connect(Form1->ListBox1->list(), &QAbstractItemModel::modelAboutToBeReset, [&] {
    if (armed && !search_start) search_start = Clock::now();
  });

  const std::vector<std::string> names = zorvel::bench::DistinctNames(kSeed, files);
  std::printf("folder: %s\n", work_folder.c_str());
  std::printf("%ld files a round, %d rounds, %s\n", files, kRounds,
              sync ? "written out (syncfs) before each deletion" : "their data not written out");
  std::fflush(stdout);

  bool right = true;
  std::vector<double> loop_s, total_s, rm_s;
  for (int round = 1; round <= kRounds; ++round) {
    const std::string zorvel_folder = work_folder + "/zorvel-" + std::to_string(round);
    MakeFolderOfFiles(zorvel_folder, names, sync);
    const ZorvelRound deleted =
        DeleteThroughWindow(zorvel_folder, files, dialogs, search_start, armed);
    right = right && deleted.right;
    ::rmdir(zorvel_folder.c_str());
    loop_s.push_back(deleted.loop_s);
    total_s.push_back(deleted.total_s);

    const std::string rm_folder = work_folder + "/rm-" + std::to_string(round);
    MakeFolderOfFiles(rm_folder, names, sync);
    const Clock::time_point rm_start = Clock::now();
    const bool removed = RemoveTree(rm_folder);
    const double rm_time = Seconds(rm_start, Clock::now());
    if (!removed || ::access(rm_folder.c_str(), F_OK) == 0)
      Fail(2, "rm -r -f " + rm_folder + " failed");
    rm_s.push_back(rm_time);

    std::printf("round %d: loop %.3f s   total %.3f s   rm %.3f s   loop/rm %.2f\n", round,
                deleted.loop_s, deleted.total_s, rm_time, deleted.loop_s / rm_time);
    std::fflush(stdout);
  }

  zorvel::ui::SetDialogs(nullptr);
  ::rmdir(work_folder.c_str());
  if (!right) RemoveTree(work_folder);

  const double loop = Median(loop_s);
  const double total = Median(total_s);
  const double rm = Median(rm_s);
  const double ratio = loop / rm;
  std::printf("\n");
  std::printf("files a round              %ld, all selected, Yes to every question\n", files);
  std::printf(
      "Zorvel deletion loop       %.3f s   (click to the closing search's start; median of %d)\n",
      loop, kRounds);
  std::printf("  with the closing search  %.3f s   (click to return)\n", total);
  std::printf("rm -r -f FOLDER            %.3f s   (also removes the folder; median of %d)\n", rm,
              kRounds);
  std::printf("data written out           %s\n", sync ? "yes (--sync)" : "no");
  std::printf("ratio loop / rm            %.2f     goal <= %.0f   %s\n", ratio, kRatioGoal,
              Verdict(ratio <= kRatioGoal));
  std::printf(
      "result                     %s\n",
      right ? "right (files gone, one question and one report a file, list empty)" : "WRONG");
  std::fflush(stdout);

  zorvel::ui::DestroyForms();
  return right ? 0 : 1;
}
