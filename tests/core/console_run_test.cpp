// The command line's modes on a real tree, on every platform: what --list
// prints in each format, the rules, what --delete deletes, asks and reports,
// and the exit statuses. The console is the test's, recording what is
// written and answering as told.
#include "core/console_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/entry_store.h"
#include "core/list_csv.h"
#include "core/path_length.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::Exists;
using test::TempDir;
using test::WriteFile;

class RecordingConsole : public Console {
 public:
  std::string out;
  std::string err;
  bool can_ask = false;
  std::vector<std::string> answers;  // one per question; none: no answer comes
  int questions = 0;
  std::function<bool()> stop = [] { return false; };

  void Write(StandardStream stream, std::string_view text) override {
    (stream == StandardStream::kOutput ? out : err).append(text);
  }
  bool CanAsk() override { return can_ask; }
  bool ReadAnswer(std::string* line) override {
    if (static_cast<std::size_t>(questions) >= answers.size()) return false;
    *line = answers[static_cast<std::size_t>(questions++)];
    return true;
  }
  bool StopRequested() override { return stop(); }
};

// A file whose path is far too long for the ordinary calls: beyond PATH_MAX
// here, beyond 260 characters on Windows (and within what Wine can reach).
std::string MakeLongPathFile(const std::string& root, const std::string& leaf) {
  test::MakeDirs(root);
#ifdef _WIN32
  return test::MakeDeepChain(root, 3, std::string(100, 'd'), leaf);
#else
  return test::MakeDeepChain(root, 24, std::string(200, 'd'), leaf);
#endif
}

class ConsoleRunTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "zorvel");
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return RunCommandLine(ParseCommandLine(static_cast<int>(argv.size()), argv.data()), console,
                          context);
  }
  std::string Lines(const std::vector<std::string>& paths, char end = '\n') const {
    std::string text;
    for (const std::string& p : paths) text.append(p).push_back(end);
    return text;
  }

  TempDir dir;
  RecordingConsole console;
  RunContext context;
};

TEST_F(ConsoleRunTest, ListPrintsWhatTheSearchFindsInTheListsOrder) {
  WriteFile(dir.Join("b.txt"));
  WriteFile(dir.Join("A.txt"));
  WriteFile(dir.Join("sub/c.jpg"));
  WriteFile(dir.Join("Sub-x/d"));
  const std::string deep = MakeLongPathFile(dir.Join("z"), "long.txt");
  ASSERT_GT(deep.size(), 300u);

  EXPECT_EQ(Run({"--list", dir.path()}), kExitDone);
  EXPECT_EQ(console.out, Lines({dir.Join("A.txt"), dir.Join("b.txt")}));
  EXPECT_EQ(console.err, "");

  console.out.clear();
  EXPECT_EQ(Run({"--list", "-r", dir.path()}), kExitDone);
  // As the file list sorts: letters folded, so "Sub-x" comes before "sub"
  // and its separator ("-" is below "/" and "\\").
  EXPECT_EQ(console.out, Lines({dir.Join("A.txt"), dir.Join("b.txt"), dir.Join("Sub-x/d"),
                                dir.Join("sub/c.jpg"), deep}));
}

TEST_F(ConsoleRunTest, ListEndsPathsWithNulOrWritesTheListsCsv) {
  WriteFile(dir.Join("one"), "12345");
  WriteFile(dir.Join("a,b"), "");
  test::SetModifiedTime(dir.Join("one"), 1700000000, 0);
  test::SetModifiedTime(dir.Join("a,b"), 1600000000, 0);

  EXPECT_EQ(Run({"--list", "-0", dir.path()}), kExitDone);
  EXPECT_EQ(console.out, Lines({dir.Join("a,b"), dir.Join("one")}, '\0'));

  console.out.clear();
  EXPECT_EQ(Run({"--list", "--csv", dir.path()}), kExitDone);
  std::string expected = CsvFileStart();
  AppendCsvLine(&expected, dir.Join("a,b"), dir.Join("a,b"), CsvFileFacts{0, 1600000000});
  AppendCsvLine(&expected, dir.Join("one"), dir.Join("one"), CsvFileFacts{5, 1700000000});
  EXPECT_EQ(console.out, expected);
  EXPECT_NE(console.out.find(std::string("\"").append(dir.Join("a,b")).append("\","), 0),
            std::string::npos);
}

TEST_F(ConsoleRunTest, AnEntryIsListedWhenItPassesEachRuleGiven) {
  const std::string short_jpg = dir.Join("s.JPG");
  const std::string long_name = std::string(40, 'n');
  const std::string long_jpg = dir.Join(long_name + ".jpg");
  const std::string long_png = dir.Join(long_name + ".png");
  const std::string long_mp3 = dir.Join(long_name + ".mp3");
  // Two bytes a character in UTF-8 (and in code page 932), one in UTF-16.
  const std::string japanese = dir.Join("日本語日本語日本語日本語日本語日本語日本語.txt");
  for (const std::string& f : {short_jpg, long_jpg, long_png, long_mp3, japanese}) WriteFile(f);
  const std::size_t least = dir.Join(long_name + ".jpg").size();
  const std::string least_text = std::to_string(least);
  ASSERT_LT(PathLength(japanese, LengthUnit::kChars), least);
  ASSERT_GE(PathLength(japanese, LengthUnit::kBytes), least);

  const std::string settings = dir.Join("settings.ini");
  WriteFile(settings, "[FileOperation]\nGraphicExtentionList=.png\nMusicExtentionList=\n");
  const std::string missing_settings = dir.Join("none.ini");
  static const struct {
    std::vector<std::string> options;
    std::vector<std::string> listed;  // by file
  } cases[] = {
      {{}, {"s.JPG", "jpg", "png", "mp3", "ja"}},
      {{"--min-length", "%least"}, {"jpg", "png", "mp3", "ja"}},
      {{"--min-length", "%least", "--unit", "chars"}, {"jpg", "png", "mp3"}},
      {{"--ext", "jpg"}, {"s.JPG", "jpg"}},
      {{"--ext", ".jpg;.mp3", "--min-length", "%least"}, {"jpg", "mp3"}},
      {{"--images", "--settings", "%missing"}, {"s.JPG", "jpg", "png"}},
      {{"--images", "--settings", "%settings"}, {"png"}},
      {{"--music", "--settings", "%missing"}, {"mp3"}},
      {{"--music", "--settings", "%settings"}, {}},
      {{"--images", "--music", "--settings", "%missing"}, {}},
      {{"--ext", "txt;jpg", "--images", "--settings", "%missing"}, {"s.JPG", "jpg"}},
  };
  const auto file_of = [&](const std::string& key) {
    if (key == "s.JPG") return short_jpg;
    if (key == "jpg") return long_jpg;
    if (key == "png") return long_png;
    if (key == "mp3") return long_mp3;
    return japanese;
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--list"};
    std::string line;
    for (const std::string& o : c.options) {
      arguments.push_back(o == "%least"      ? least_text
                          : o == "%settings" ? settings
                          : o == "%missing"  ? missing_settings
                                             : o);
      line += o + " ";
    }
    arguments.push_back(dir.path());
    console.out.clear();
    EXPECT_EQ(Run(arguments), kExitDone) << line;
    std::vector<std::string> expected;
    for (const std::string& key : c.listed) expected.push_back(file_of(key));
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return CompareEntries(a, b) < 0; });
    std::string printed = console.out;
    // The settings file itself is in the folder: left out of the comparison.
    const std::string settings_line = settings + "\n";
    if (const std::size_t at = printed.find(settings_line); at != std::string::npos)
      printed.erase(at, settings_line.size());
    EXPECT_EQ(printed, Lines(expected)) << line;
  }
  // An empty list of the settings is said; no file passes it.
  EXPECT_NE(console.err.find("music"), std::string::npos) << console.err;
}

TEST_F(ConsoleRunTest, DeleteWithYesDeletesTheListedFilesAndTheEmptiedFolders) {
  WriteFile(dir.Join("keep.txt"), "k");
  WriteFile(dir.Join("gone.bin"));
  WriteFile(dir.Join("a/b/gone.bin"));
  WriteFile(dir.Join("c/keep.txt"));
  WriteFile(dir.Join("c/gone.bin"));
  const std::string deep = MakeLongPathFile(dir.Join("z"), "gone.bin");

  EXPECT_EQ(Run({"--delete", "--yes", "-r", "--ext", "bin", "--remove-empty-folders", dir.path()}),
            kExitDone);
  // a/b, a, and the chain of z: every folder the deletion emptied.
#ifdef _WIN32
  const int emptied = 2 + 1 + 3;
#else
  const int emptied = 2 + 1 + 24;
#endif
  EXPECT_EQ(console.out,
            Lines({dir.Join("a/b/gone.bin"), dir.Join("c/gone.bin"), dir.Join("gone.bin"), deep}) +
                "4 files to delete.\n"
                "Deleted: 4, failed: 0, emptied folders removed: " +
                std::to_string(emptied) + "\n");
  EXPECT_EQ(console.err, "");
  EXPECT_EQ(console.questions, 0);
  for (const char* gone : {"gone.bin", "a", "z"}) EXPECT_FALSE(Exists(dir.Join(gone))) << gone;
  EXPECT_EQ(test::Contents(dir.Join("keep.txt")), "k");
  EXPECT_TRUE(Exists(dir.Join("c/keep.txt")));
  EXPECT_TRUE(Exists(dir.path()));
}

TEST_F(ConsoleRunTest, DeleteWithoutATerminalOrWithoutYesDeletesNothing) {
  WriteFile(dir.Join("f1"));
  WriteFile(dir.Join("f2"));
  static const struct {
    bool can_ask;
    std::vector<std::string> answers;
    bool deleted;
    const char* says;
  } cases[] = {
      {false, {}, false, "There is no terminal to ask at"},
      {true, {"n"}, false, "Nothing was deleted"},
      {true, {""}, false, "Nothing was deleted"},
      {true, {}, false, "Nothing was deleted"},  // the input ended
      {true, {" Yes "}, true, ""},
  };
  for (const auto& c : cases) {
    const std::string trace = c.answers.empty() ? "(none)" : c.answers[0];
    console = RecordingConsole();
    console.can_ask = c.can_ask;
    console.answers = c.answers;
    const int status = Run({"--delete", dir.path()});
    EXPECT_EQ(status, c.deleted ? kExitDone : kExitFailed) << trace;
    EXPECT_EQ(console.questions, c.can_ask && !c.answers.empty() ? 1 : 0) << trace;
    EXPECT_EQ(console.out.substr(0, console.out.find("2 files to delete.\n")),
              Lines({dir.Join("f1"), dir.Join("f2")}))
        << trace;
    EXPECT_NE(console.err.find(c.says), std::string::npos) << trace << console.err;
    if (c.can_ask) {
      EXPECT_NE(console.err.find("Delete 2 files? [y/N] "), std::string::npos);
    }
    EXPECT_EQ(Exists(dir.Join("f1")), !c.deleted) << trace;
    EXPECT_EQ(Exists(dir.Join("f2")), !c.deleted) << trace;
  }
}

TEST_F(ConsoleRunTest, AFilePutInAListedOnesPlaceWhileTheQuestionWaitsIsSkippedAndReported) {
  WriteFile(dir.Join("f1"), "listed");
  WriteFile(dir.Join("f2"), "listed");
  // Another program moves a different file onto a listed name while the
  // question waits for its answer.
  TempDir elsewhere;
  class SwappingConsole : public RecordingConsole {
   public:
    std::function<void()> on_answer;
    bool ReadAnswer(std::string* line) override {
      on_answer();
      return RecordingConsole::ReadAnswer(line);
    }
  } swapping;
  swapping.can_ask = true;
  swapping.answers = {"y"};
  swapping.on_answer = [&] {
    test::RemoveTree(dir.Join("f2"));
    WriteFile(elsewhere.Join("intruder"), "intruder");
    test::MovePath(elsewhere.Join("intruder"), dir.Join("f2"));
  };
  std::vector<const char*> argv = {"zorvel", "--delete", dir.path().c_str()};
  const int status = RunCommandLine(ParseCommandLine(3, argv.data()), swapping, context);
  EXPECT_EQ(status, kExitFailed);
  EXPECT_FALSE(Exists(dir.Join("f1")));
  EXPECT_EQ(test::Contents(dir.Join("f2")), "intruder");
  EXPECT_NE(swapping.err.find(dir.Join("f2") + ": it changed after the search"), std::string::npos)
      << swapping.err;
}

TEST_F(ConsoleRunTest, JapaneseMessagesUnderAJapaneseLocale) {
  context.japanese = true;
  WriteFile(dir.Join("f1"));
  WriteFile(dir.Join("f2"));
  console.can_ask = true;
  console.answers = {"y"};
  EXPECT_EQ(Run({"--delete", dir.path()}), kExitDone);
  EXPECT_EQ(console.err, "2 個のファイルを削除します。よろしいですか？ [y/N] ");
  EXPECT_EQ(console.out, Lines({dir.Join("f1"), dir.Join("f2")}) +
                             "2 個のファイルが削除の対象です。\n"
                             "削除: 2 個、失敗: 0 個、削除した空のフォルダ: 0 個\n");
}

TEST_F(ConsoleRunTest, AStopRequestStopsBeforeTheNextFileAndSaysWhatWasDone) {
  for (const char* name : {"f1", "f2", "f3"}) WriteFile(dir.Join(name));
  // The request arrives once the first file is gone.
  console.stop = [&] { return !Exists(dir.Join("f1")); };
  EXPECT_EQ(Run({"--delete", "--yes", dir.path()}), kExitFailed);
  EXPECT_FALSE(Exists(dir.Join("f1")));
  EXPECT_TRUE(Exists(dir.Join("f2")));
  EXPECT_TRUE(Exists(dir.Join("f3")));
  EXPECT_EQ(console.err, "Stopped before the end.\n");
  EXPECT_EQ(console.out.substr(console.out.rfind("Deleted")),
            "Deleted: 1, failed: 0, emptied folders removed: 0\n");
}

TEST_F(ConsoleRunTest, AFolderThatCannotBeListedIsReportedWithItsPath) {
  const std::string missing = dir.Join("missing");
  EXPECT_EQ(Run({"--list", missing}), kExitFailed);
  EXPECT_EQ(console.out, "");
  EXPECT_EQ(console.err.rfind(missing + ": ", 0), 0u) << console.err;
  EXPECT_GT(console.err.size(), missing.size() + 3);

  console = RecordingConsole();
  EXPECT_EQ(Run({"--delete", "--yes", missing}), kExitFailed);
  EXPECT_EQ(console.out, "0 files to delete.\n");
}

TEST_F(ConsoleRunTest, BadUsageWritesTheProblemAndTheUsageOnStandardError) {
  EXPECT_EQ(Run({"--list", "--unit", "words", dir.path()}), kExitBadUsage);
  EXPECT_EQ(console.out, "");
  EXPECT_EQ(console.err,
            std::string("zorvel: --unit takes bytes or chars, not: words\n\n").append(UsageText()));

  console = RecordingConsole();
  EXPECT_EQ(Run({"--help"}), kExitDone);
  EXPECT_EQ(console.out, UsageText());
  EXPECT_EQ(console.err, "");
}

}  // namespace
}  // namespace zorvel
