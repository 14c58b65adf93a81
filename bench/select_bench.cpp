// Times the main window's selection rules on a listed tree of a million files
// against `grep -c -i -E` of the music extensions over the same paths.
//
//   select_bench [--limit SECONDS] [TREE [FILES]]
//                (TREE /tmp/zorvel-select-tree, FILES 1000000, SECONDS 120)
//
// TREE is made by make_select_tree: its names carry music extensions, other
// extensions and near misses, and some of its paths are 256 bytes or longer,
// so both rules have entries to find (the search benchmark's tree has
// neither; the run says so when it meets such a tree).
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise, with
// the program's own yield and list flush intervals, the main window shown.
// Every box goes to a Dialogs that records it; a rule that shows one is
// wrong. The order of a run:
//   1. the settings window's extension lists get the default items when
//      start-up left them empty, and its threshold is set to "256";
//   2. Button2 clicked with the subfolder box checked lists TREE (timed, for
//      information); the list must hold FILES entries;
//   3. from the listed entries, independently of the rules: the rows whose
//      path is 256 bytes or longer, the rows whose extension (the part from
//      the last "." after the last "/") is one of the 19 music extensions in
//      any case; and every path, one a line, written to a temporary file;
//   4. three rounds of: Button9 (select all), Button4 (long-name rule),
//      Button7 (music rule), each on a cleared selection, timed from the
//      click to its return (the rule runs inside the handler and returns to
//      idle), then checked row by row against step 3. A click still running
//      after the limit (SECONDS; 0 for none) is cancelled with the cancel
//      button, as a user would; the rule stops at its next poll, its figure
//      is a lower bound, a MISS, and the rows up to the last one it selected
//      are checked. A rule slower than 30 s is timed in the first round only
//      (a slow rule can take many minutes a round without the limit);
//   5. `grep -c -i -E '\.(wav|...|mka)$' FILE` three times, run directly (no
//      shell) with LC_ALL=C, so it folds case byte by byte as the rule does;
//      its count must agree with step 3.
// The medians are checked against the goals; the exit code is 0 whether they
// are met or not. It is 1 when a result is wrong and 2 when the run cannot be
// made.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.h"
#include "bench_window.h"
#include "core/extension_list.h"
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

constexpr long kDefaultFiles = 1000000;
constexpr int kRounds = 3;
constexpr int kGrepRuns = 3;
// A rule slower than this is timed in the first round only.
constexpr double kOneRoundAbove = 30.0;
constexpr double kDefaultLimit = 120.0;  // seconds a click may take before it is cancelled

constexpr double kSelectAllGoal = 0.1;   // seconds
constexpr double kLongNameGoal = 0.1;    // seconds
constexpr double kMusicRatioGoal = 3.0;  // music rule / grep

constexpr std::size_t kLongPath = 256;
const char* const kThresholdText = "256";

// The default music list, written out here rather than taken from the
// program, so the benchmark checks the program's list too.
constexpr std::string_view kMusicExtensions[] = {
    ".wav", ".wma", ".mp3", ".ogg", ".tta", ".ape", ".mid", ".midi", ".aif", ".aiff",
    ".au",  ".m4a", ".ac3", ".aac", ".mpa", ".ra",  ".rma", ".rmp",  ".mka"};
constexpr char kGrepPattern[] =
    "\\.(wav|wma|mp3|ogg|tta|ape|mid|midi|aif|aiff|au|m4a|ac3|aac|mpa|ra|rma|rmp|mka)$";
constexpr char kUsage[] =
    "select_bench [--limit SECONDS] [TREE [FILES]]   (SECONDS 0, or 10 and more)";

// The temporary file of paths, removed by Fail() too.
std::string paths_file;

// True when `path`'s extension is one of kMusicExtensions, ASCII letters
// compared in either case.
bool IsMusicPath(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return false;
  const std::string_view extension = path.substr(dot);
  for (std::string_view item : kMusicExtensions) {
    if (item.size() != extension.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < item.size(); ++i) {
      char c = extension[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == item[i];
    }
    if (same) return true;
  }
  return false;
}

// Records every box the program asks for and answers it as closed.
class RecordingDialogs : public zorvel::bench::StandInDialogs {
 public:
  std::vector<QString> texts;

  RecordingDialogs() : StandInDialogs(zorvel::ui::kIdNo) {}

 protected:
  void Heard(const zorvel::ui::MessageRequest& request) override { texts.push_back(request.text); }
};

struct GrepRun {
  double seconds = 0;
  long count = -1;
};

// Runs grep -c -i -E kGrepPattern `file` directly with LC_ALL=C and times it
// from the spawn to its exit; its output comes through a pipe.
GrepRun TimeGrep(const std::string& file) {
  const zorvel::bench::ProgramRun grep =
      zorvel::bench::RunProgram({"grep", "-c", "-i", "-E", kGrepPattern, file}, {"LC_ALL=C"}, true);
  if (!grep.error.empty()) Fail(2, grep.error);
  // grep -c exits 1 when it counts none.
  if (!WIFEXITED(grep.status) || WEXITSTATUS(grep.status) > 1) Fail(2, "grep failed");
  GrepRun run;
  run.seconds = grep.seconds;
  run.count = std::strtol(grep.output.c_str(), nullptr, 10);
  return run;
}

// Writes every entry of `list`, one a line, to a new temporary file.
std::string WritePaths(const zorvel::ui::FileListBox* list) {
  std::string name = "/tmp/zorvel-select-bench.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) Fail(2, "mkstemp " + name + ": " + std::strerror(errno));
  paths_file = name;
  FILE* out = ::fdopen(fd, "w");
  if (out == nullptr) Fail(2, "fdopen " + name + ": " + std::strerror(errno));
  std::string path;
  for (int row = 0; row < list->Count(); ++row) {
    path.clear();
    list->EntryText(row).AppendTo(&path);
    std::fwrite(path.data(), 1, path.size(), out);
    std::fputc('\n', out);
  }
  if (std::fclose(out) != 0) Fail(2, "write " + name + ": " + std::strerror(errno));
  return name;
}

struct Rule {
  const char* name;
  QPushButton* button;
  // The rows the rule must select (empty: every row).
  std::vector<char> expected;
  long expected_count = 0;
  std::vector<double> seconds;
  int selection_changes = 0;  // in its last round
  // The share of the rows it went through before the bench cancelled it, in
  // the round it was cancelled; 1 when it never was.
  double done = 1.0;
};

// Appends a line made as printf would make it to `*text`.
[[gnu::format(printf, 2, 3)]] void Append(std::string* text, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  *text += line;
}

// Checks the selection against `rule`, row by row. A
// rule that was cancelled is checked up to the last row it selected, and
// `*done` gets the share of rows up to that one. What is wrong goes to
// `*report`, a line each.
bool SelectionRight(const Rule& rule, const RecordingDialogs& dialogs, bool cancelled, double* done,
                    std::string* report) {
  const zorvel::ui::FileListBox* list = zorvel::qt::Widget(Form1->ListBox1);
  bool right = true;
  int rows = list->Count();
  long expected_count = rule.expected_count;
  if (cancelled) {
    while (rows > 0 && !list->IsSelected(rows - 1)) --rows;
    expected_count = 0;
    for (int row = 0; row < rows; ++row) {
      if (rule.expected.empty() || rule.expected[static_cast<std::size_t>(row)] != 0)
        ++expected_count;
    }
    *done = static_cast<double>(rows) / list->Count();
  }
  if (!dialogs.texts.empty()) {
    Append(report, "  WRONG: %s showed %zu box(es), the first: %s\n", rule.name,
           dialogs.texts.size(), dialogs.texts.front().toStdString().c_str());
    right = false;
  }
  if (!Form1->Button2->Enabled() || Form1->Button10->Enabled()) {
    Append(report, "  WRONG: %s did not return to idle\n", rule.name);
    right = false;
  }
  const long selected = list->SelectedCount();
  if (selected != expected_count) {
    Append(report, "  WRONG: %s selected %ld rows, expected %ld\n", rule.name, selected,
           expected_count);
    right = false;
  }
  long wrong_rows = 0;
  for (int row = 0; row < rows; ++row) {
    const bool want = rule.expected.empty() || rule.expected[static_cast<std::size_t>(row)] != 0;
    if (list->IsSelected(row) != want) {
      if (wrong_rows++ == 0) {
        Append(report, "  WRONG: %s: row %d (%s) is %s\n", rule.name, row,
               std::string(list->EntryText(row)).c_str(), want ? "not selected" : "selected");
      }
    }
  }
  if (wrong_rows > 0) {
    Append(report, "  WRONG: %s: %ld rows in the wrong state\n", rule.name, wrong_rows);
    right = false;
  }
  return right;
}

}  // namespace

int main(int argc, char** argv) {
  zorvel::bench::SetFailure("select_bench", [] {
    if (!paths_file.empty()) ::unlink(paths_file.c_str());
  });
  zorvel::bench::UseOffscreenPlatformUnlessTold();

  QApplication app(argc, argv);
  QStringList args = zorvel::bench::Arguments();
  double limit = kDefaultLimit;
  if (!args.isEmpty() && args[0] == QStringLiteral("--limit")) {
    if (args.size() < 2) return Usage(kUsage);
    bool number = false;
    limit = args[1].toDouble(&number);
    // Above every goal, so a cancelled click is a miss.
    if (!number || (limit != 0 && limit < 10)) return Usage(kUsage);
    args.remove(0, 2);
  }
  if (args.size() > 2) return Usage(kUsage);
  const std::string tree = zorvel::bench::WithoutTrailingSlashes(
      !args.isEmpty() ? args[0].toLocal8Bit().toStdString() : "/tmp/zorvel-select-tree");
  long files = kDefaultFiles;
  if (args.size() > 1) {
    files = std::strtol(args[1].toLocal8Bit().constData(), nullptr, 10);
    if (files < 1) return Usage(kUsage);
  }

  zorvel::ui::InitializeApplication(app);
  zorvel::ui::CreateForms();
  RecordingDialogs dialogs;
  zorvel::ui::SetDialogs(&dialogs);
  zorvel::bench::ShowMainWindow();
  QCoreApplication::processEvents();

  // 1. The settings: the default lists unless start-up loaded some.
  const bool lists_empty = Form2->ListBox2->Count() == 0;
  if (lists_empty) {
    Form2->ListBox1->Clear();
    Form2->ListBox3->Clear();
    zorvel::ui::AppendExtensionItems(Form2->ListBox1, zorvel::kDefaultImageExtensions);
    zorvel::ui::AppendExtensionItems(Form2->ListBox2, zorvel::kDefaultMusicExtensions);
    zorvel::ui::AppendExtensionItems(Form2->ListBox3, zorvel::kDefaultVideoExtensions);
  }
  const std::vector<std::string> music_items = zorvel::ui::ExtensionItems(Form2->ListBox2);
  const std::vector<std::string> wanted_items(std::begin(kMusicExtensions),
                                              std::end(kMusicExtensions));
  if (music_items != wanted_items) {
    Fail(2, "the music list holds " + std::to_string(music_items.size()) +
                " items that are not the 19 defaults (settings loaded at start-up?)");
  }
  Form2->Edit1->SetText(kThresholdText);
  if (Form2->Edit1->Text() != kThresholdText) Fail(2, "the threshold box refused \"256\"");
  if (!dialogs.texts.empty())
    Fail(2, "start-up showed a box: " + dialogs.texts.front().toStdString());

  std::printf("tree: %s\n", tree.c_str());
  std::printf(
      "extension lists: %s; music list %zu items; threshold %s\n",
      lists_empty ? "empty after start-up, filled with the defaults" : "as start-up left them",
      music_items.size(), kThresholdText);
  if (limit > 0) {
    std::printf("a click still running after %.0f s is cancelled (--limit 0: none)\n", limit);
  } else {
    std::printf("no time limit: every click runs to its end\n");
  }
  std::printf("Zorvel search...\n");
  std::fflush(stdout);

  // 2. The search.
  Form1->Edit1->SetText(QString::fromLocal8Bit(tree).toStdString());
  Form1->CheckBox1->SetChecked(true);
  const Clock::time_point search_click = Clock::now();
  Form1->Button2->Click();
  const double search_s = Seconds(search_click, Clock::now());
  QCoreApplication::processEvents();
  if (!dialogs.texts.empty())
    Fail(2, "the search showed a box: " + dialogs.texts.front().toStdString());
  zorvel::ui::FileListBox* list = zorvel::qt::Widget(Form1->ListBox1);
  const int count = list->Count();
  bool right = true;
  if (count != files) {
    std::printf("WRONG: the list holds %d entries, expected %ld\n", count, files);
    right = false;
  }
  if (count == 0) Fail(2, "the search listed nothing (make the tree with make_select_tree)");
  std::printf("listed %d files in %.3f s\n", count, search_s);
  std::fflush(stdout);

  // 3. What the rules must select, from the listed paths.
  Rule select_all{"select all", zorvel::qt::Widget(Form1->Button9), {}, count, {}, 0};
  Rule long_names{"long names",
                  zorvel::qt::Widget(Form1->Button4),
                  std::vector<char>(static_cast<std::size_t>(count)),
                  0,
                  {},
                  0};
  Rule music{"music",
             zorvel::qt::Widget(Form1->Button7),
             std::vector<char>(static_cast<std::size_t>(count)),
             0,
             {},
             0};
  std::string path;
  for (int row = 0; row < count; ++row) {
    path.clear();
    list->EntryText(row).AppendTo(&path);
    if (path.size() >= kLongPath) {
      long_names.expected[static_cast<std::size_t>(row)] = 1;
      ++long_names.expected_count;
    }
    if (IsMusicPath(path)) {
      music.expected[static_cast<std::size_t>(row)] = 1;
      ++music.expected_count;
    }
  }
  std::printf("to select: %ld paths of %zu bytes or more, %ld music files\n",
              long_names.expected_count, kLongPath, music.expected_count);
  if (long_names.expected_count == 0) {
    std::printf(
        "NOTE: no path of this tree is %zu bytes long; the long-name rule has nothing to find"
        " (make_select_tree makes a tree that has)\n",
        kLongPath);
  }
  if (music.expected_count == 0) {
    std::printf(
        "NOTE: no name of this tree has a music extension; the music rule has nothing to find"
        " (make_select_tree makes a tree that has)\n");
  }
  const std::string paths = WritePaths(list);
  std::fflush(stdout);

  // How often the rule handed the list a selection change.
  int selection_changes = 0;
  QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged,
                   [&selection_changes] { ++selection_changes; });

  // The limit: the cancel button clicked while the rule yields.
  bool cancelled = false;
  QTimer limit_timer;
  limit_timer.setSingleShot(true);
  QObject::connect(&limit_timer, &QTimer::timeout, [&cancelled] {
    if (!Form1->Button10->Enabled()) return;
    cancelled = true;
    Form1->Button10->Click();
  });

  // 4. The rules.
  Rule* rules[] = {&select_all, &long_names, &music};
  for (int round = 1; round <= kRounds; ++round) {
    for (Rule* rule : rules) {
      if (round > 1 && (rule->seconds.front() > kOneRoundAbove || rule->done < 1.0)) continue;
      list->ClearSelection();
      QCoreApplication::processEvents();
      if (list->SelectedCount() != 0) Fail(2, "the selection could not be cleared");
      dialogs.texts.clear();
      selection_changes = 0;

      std::printf("round %d  %-12s ", round, rule->name);
      std::fflush(stdout);
      cancelled = false;
      if (limit > 0) limit_timer.start(static_cast<int>(limit * 1000));
      const Clock::time_point click = Clock::now();
      rule->button->click();
      const double seconds = Seconds(click, Clock::now());
      limit_timer.stop();

      rule->selection_changes = selection_changes;
      rule->seconds.push_back(seconds);
      QCoreApplication::processEvents();
      double done = 1.0;
      std::string wrong;
      if (!SelectionRight(*rule, dialogs, cancelled, &done, &wrong)) right = false;
      if (cancelled) {
        rule->done = done;
        std::printf("cancelled after %.3f s, %.1f%% of the rows done\n", seconds, done * 100);
      } else {
        std::printf("%.3f s\n", seconds);
      }
      std::printf("%s", wrong.c_str());
      std::fflush(stdout);
    }
  }
  list->ClearSelection();

  // 5. grep over the same paths.
  std::vector<double> grep_s;
  long grep_count = -1;
  for (int run = 0; run < kGrepRuns; ++run) {
    const GrepRun grep = TimeGrep(paths);
    grep_s.push_back(grep.seconds);
    grep_count = grep.count;
  }
  ::unlink(paths.c_str());
  paths_file.clear();
  if (grep_count != music.expected_count) {
    std::printf("WRONG: grep counted %ld music paths, the bench %ld\n", grep_count,
                music.expected_count);
    right = false;
  }

  const double grep_median = Median(grep_s);
  // A rule's figure: the median of its rounds, or the time it was cancelled
  // after (a lower bound, ">").
  auto figure = [](const Rule& rule) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%.3f s", rule.done < 1.0 ? ">" : "", Median(rule.seconds));
    return std::string(text);
  };
  auto note = [](const Rule& rule) {
    std::string text;
    if (rule.done < 1.0) {
      char done[96];
      std::snprintf(done, sizeof done, "cancelled by the limit, %.1f%% of the rows done",
                    rule.done * 100);
      text = done;
    } else if (rule.seconds.size() == 1) {
      text = "one round: too slow for more";
    } else {
      text = "median of " + std::to_string(rule.seconds.size());
    }
    return text + "; " + std::to_string(rule.expected_count) + " to select; " +
           std::to_string(rule.selection_changes) + " selection changes";
  };
  auto met = [](const Rule& rule, double goal) {
    return rule.done == 1.0 && Median(rule.seconds) < goal;
  };
  const double ratio = Median(music.seconds) / grep_median;
  const bool music_met = music.done == 1.0 && ratio <= kMusicRatioGoal;

  std::printf("\n");
  std::printf("files listed                  %d   (search %.3f s)\n", count, search_s);
  std::printf("select all (Button9)          %-11s goal < %.1f s    %s   (%s)\n",
              figure(select_all).c_str(), kSelectAllGoal, Verdict(met(select_all, kSelectAllGoal)),
              note(select_all).c_str());
  std::printf("long names (Button4)          %-11s goal < %.1f s    %s   (%s)\n",
              figure(long_names).c_str(), kLongNameGoal, Verdict(met(long_names, kLongNameGoal)),
              note(long_names).c_str());
  std::printf("music (Button7)               %-11s                         (%s)\n",
              figure(music).c_str(), note(music).c_str());
  char grep_figure[32];
  std::snprintf(grep_figure, sizeof grep_figure, "%.3f s", grep_median);
  std::printf(
      "grep -c -i -E (LC_ALL=C)      %-11s                         (median of %d; counted %ld)\n",
      grep_figure, kGrepRuns, grep_count);
  std::printf("ratio music / grep            %s%-10.1f goal <= %.0f     %s\n",
              music.done < 1.0 ? ">" : "", ratio, kMusicRatioGoal, Verdict(music_met));
  std::printf("result                        %s\n",
              right ? "right (every row's flag after each rule, grep's count)" : "WRONG");
  std::fflush(stdout);

  zorvel::ui::SetDialogs(nullptr);
  zorvel::ui::DestroyForms();
  return right ? 0 : 1;
}
