// The command line's modes on a real tree, on every platform: what --list
// prints in each format, the rules, what --delete deletes, asks and reports,
// and the exit statuses. The console is the test's, recording what is
// written and answering as told.
#include "core/console_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/entry_store.h"
#include "core/list_csv.h"
#include "core/path_length.h"
#include "core/path_syntax.h"
#include "core/text.h"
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
  // Once the answers run out, ReadAnswer reports that no line came, as if input had ended.
  std::vector<std::string> answers;  // one per question; none: no answer comes
  int questions = 0;
  std::function<bool()> stop = [] { return false; };

  // Which streams are terminals.
  bool out_terminal = false;
  bool err_terminal = false;
  // The output written until a write fails as told; the error stream fails
  // likewise when told.
  std::size_t out_room = std::string::npos;
  // ENOSPC by default. One test swaps in EPIPE to check that a broken pipe is handled quietly.
  SysResult out_failure = SysResult::Failure(ENOSPC, "write", "");
  bool err_fails = false;
  // Left default-constructed, this is what CloseOutput returns; runs expected to end done use it
  // that way.
  SysResult close_failure;
  int closes = 0;

  SysResult Write(StandardStream stream, std::string_view text) override {
    if (stream == StandardStream::kError) {
      if (err_fails) return SysResult::Failure(EPIPE, "write", "");
      err.append(text);
      return SysResult::Ok();
    }
    // The part that fits is kept before the failure is returned. With out_room 1000, 990 bytes
    // already written and a 20-byte text, 10 bytes are appended and the call fails.
    if (out_room != std::string::npos && out.size() + text.size() > out_room) {
      out.append(text.substr(0, out_room - out.size()));
      return out_failure;
    }
    out.append(text);
    return SysResult::Ok();
  }
  bool IsTerminal(StandardStream stream) override {
    return stream == StandardStream::kOutput ? out_terminal : err_terminal;
  }
  SysResult CloseOutput() override {
    ++closes;
    return close_failure;
  }
  bool CanAsk() override { return can_ask; }
  bool ReadAnswer(std::string* line) override {
    // The cast lets questions be compared with the answers' size. questions only grows when an
    // answer is handed out.
    if (static_cast<std::size_t>(questions) >= answers.size()) return false;
    *line = answers[static_cast<std::size_t>(questions++)];
    return true;
  }
  // Each call runs stop again, so a test can make it depend on the state of the files.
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

// A fresh folder, console and context for each test. Run copies the argument strings into argv as
// pointers, which stay valid while arguments lives through the call.
class ConsoleRunTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "zorvel");
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return RunCommandLine(ParseCommandLine(static_cast<int>(argv.size()), argv.data()), console,
                          context);
  }
  // Puts end after every path, the last one included, so the result matches output that ends each
  // line.
  std::string Lines(const std::vector<std::string>& paths, char end = '\n') const {
    std::string text;
    for (const std::string& p : paths) text.append(p).push_back(end);
    return text;
  }

  TempDir dir;
  RecordingConsole console;
  RunContext context;
};

// Without -r only the top files are listed, A.txt before b.txt because letters are folded. With
// -r, the long path at the end of the z chain must also be found and listed.
TEST_F(ConsoleRunTest, ListPrintsWhatTheSearchFindsInTheListsOrder) {
  WriteFile(dir.Join("b.txt"));
  WriteFile(dir.Join("A.txt"));
  WriteFile(dir.Join("sub/c.jpg"));
  WriteFile(dir.Join("Sub-x/d"));
  const std::string deep = MakeLongPathFile(dir.Join("z"), "long.txt");
  // The deep path must really be long, so the test covers paths beyond the ordinary limit.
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

// Fixed modification times make the CSV predictable. The expected text is built with the same
// CsvFileStart and AppendCsvLine helpers, from each file's size and time.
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
  // A name with a comma has to be quoted, so its cell starts with a double quote.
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
  // Files whose path is as long as least are kept, so the length rule is "at least". The short
  // s.JPG falls below it.
  const std::size_t least = dir.Join(long_name + ".jpg").size();
  const std::string least_text = std::to_string(least);
  // These two assertions hold the test to its premise: the Japanese path is shorter than least in
  // characters but not in bytes.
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
      // Without --settings, the window's settings file, missing here: the
      // default lists.
      {{"--images"}, {"s.JPG", "jpg", "png"}},
      {{"--images", "--settings", "%settings"}, {"png"}},
      {{"--music"}, {"mp3"}},
      {{"--music", "--settings", "%settings"}, {}},
      {{"--images", "--music"}, {}},
      {{"--ext", "txt;jpg", "--images"}, {"s.JPG", "jpg"}},
  };
  // Points the default settings file at a missing file, so runs without --settings use the
  // built-in lists.
  context.settings_file = missing_settings;
  // Any key not named here, such as "ja", gives the Japanese file.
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
      // The placeholders %least and %settings are replaced with their real values; line keeps the
      // raw options to label failures.
      arguments.push_back(o == "%least" ? least_text : o == "%settings" ? settings : o);
      line += o + " ";
    }
    arguments.push_back(dir.path());
    console.out.clear();
    EXPECT_EQ(Run(arguments), kExitDone) << line;
    std::vector<std::string> expected;
    for (const std::string& key : c.listed) expected.push_back(file_of(key));
    // The expected files are sorted with CompareEntries, the order the list itself uses.
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return CompareEntries(a, b) < 0; });
    std::string printed = console.out;
    // The settings file itself is in the folder: left out of the comparison.
    const std::string settings_line = settings + "\n";
    // settings.ini sits in the searched folder and shows up whenever no rule excludes it, so it is
    // removed before comparing.
    if (const std::size_t at = printed.find(settings_line); at != std::string::npos)
      printed.erase(at, settings_line.size());
    EXPECT_EQ(printed, Lines(expected)) << line;
  }
  // An empty list of the settings is said; no file passes it.
  EXPECT_NE(console.err.find("music"), std::string::npos) << console.err;
}

// With --yes nothing is asked. Every .bin file goes, along with each folder that ends up empty.
// "c" keeps keep.txt, so it stays, and so does the searched folder itself.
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
  // 2 covers a/b and a, 1 covers z, and 24 covers the chain of folders made by MakeLongPathFile.
  const int emptied = 2 + 1 + 24;
#endif
  // The listing comes first, then the count, then the summary, all on standard output.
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

// Each row sets whether the console can ask and which answer it gives. Without a terminal nothing
// is asked. "n", an empty line or the end of input each delete nothing. " Yes " is trimmed and
// accepted. The accepting row is last because it removes the files the earlier rows need.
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
    // A fresh console per row, so earlier text and answer counts do not leak into the next row.
    console = RecordingConsole();
    console.can_ask = c.can_ask;
    console.answers = c.answers;
    const int status = Run({"--delete", dir.path()});
    EXPECT_EQ(status, c.deleted ? kExitDone : kExitFailed) << trace;
    // A question is counted only when the console can ask and an answer is actually given.
    EXPECT_EQ(console.questions, c.can_ask && !c.answers.empty() ? 1 : 0) << trace;
    // Whatever the answer, the two paths are listed before the count line.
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

// Between the question and its answer, f2 is replaced by a different file moved in under the same
// name. f1 is deleted, the new f2 is kept and reported as changed after the search, and the run
// fails.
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
    // Removing f2 first makes the moved file a different one under the same name, rather than the
    // listed file changed in place.
    test::RemoveTree(dir.Join("f2"));
    WriteFile(elsewhere.Join("intruder"), "intruder");
    test::MovePath(elsewhere.Join("intruder"), dir.Join("f2"));
  };
  std::vector<const char*> argv = {"zorvel", "--delete", dir.path().c_str()};
  // Calls RunCommandLine directly, because the fixture's Run always uses the fixture's own
  // console.
  const int status = RunCommandLine(ParseCommandLine(3, argv.data()), swapping, context);
  EXPECT_EQ(status, kExitFailed);
  EXPECT_FALSE(Exists(dir.Join("f1")));
  EXPECT_EQ(test::Contents(dir.Join("f2")), "intruder");
  EXPECT_NE(swapping.err.find(dir.Join("f2") + ": it changed after the search"), std::string::npos)
      << swapping.err;
}

// Under context.japanese the question goes to standard error and the count and summary go to
// standard output, each in Japanese.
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

// stop returns true once f1 is gone. Because it is checked before each file, only f1 is deleted,
// the summary still reports what was done and the run fails.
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

// A missing folder fails the run. Standard error starts with the path and ": ", and the size check
// makes sure some system text follows. In delete mode the count line still appears, with 0 files.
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

// A bad usage writes the problem line, a blank line and the full usage text to standard error.
// --help writes the usage to standard output and ends done.
TEST_F(ConsoleRunTest, BadUsageWritesTheProblemAndTheUsageOnStandardError) {
  EXPECT_EQ(Run({"--list", "--unit", "words", dir.path()}), kExitBadUsage);
  EXPECT_EQ(console.out, "");
  EXPECT_EQ(
      console.err,
      std::string("zorvel: --unit takes bytes or chars, not: words\n\n").append(UsageText(false)));

  console = RecordingConsole();
  EXPECT_EQ(Run({"--help"}), kExitDone);
  EXPECT_EQ(console.out, UsageText(false));
  EXPECT_EQ(console.err, "");

  // In Japanese under a Japanese locale.
  console = RecordingConsole();
  // context.japanese stays set for the rest of the test, so both the help and the bad usage come
  // out in Japanese.
  context.japanese = true;
  EXPECT_EQ(Run({"--help"}), kExitDone);
  EXPECT_EQ(console.out, UsageText(true));
  console = RecordingConsole();
  EXPECT_EQ(Run({"--list", "--unit", "words", dir.path()}), kExitBadUsage);
  EXPECT_EQ(
      console.err,
      std::string("zorvel: --unit の値は bytes か chars です: words\n\n").append(UsageText(true)));
}

// A console whose redirected output takes a code page.
class CodePageConsole : public RecordingConsole {
 public:
  // The code page that OutputCodePage reports; the tests set it to the one they need.
  unsigned code_page = 0;
  unsigned OutputCodePage() override { return code_page; }
};

// --list's lines to a file or a pipe: by default in the console's code page
// (the bytes as they are where it is 0), or in the UTF form asked for; -0,
// --csv and a terminal are untouched by the code page.
TEST_F(ConsoleRunTest, ListLinesToAFileAreInTheEncodingAsked) {
  // The name's two characters are written as UTF-8 bytes, so the source file's own encoding cannot
  // change the test.
  const std::string name = dir.Join("\xE6\x97\xA5\xE6\x9C\xAC.txt");  // 日本.txt
  WriteFile(name);
  // The expected UTF-16 is built by hand: an FF FE mark first, then each code unit low byte first,
  // the newline included.
  const std::optional<std::u16string> wide = Utf8ToUtf16(name + "\n");
  ASSERT_TRUE(wide.has_value());
  std::string utf16 = "\xFF\xFE";
  for (const char16_t unit : *wide) {
    utf16.push_back(static_cast<char>(unit & 0xFF));
    utf16.push_back(static_cast<char>(unit >> 8));
  }
  static const struct {
    const char* encoding;  // none: not given
    const char* start;
    bool utf16;
  } cases[] = {
      {nullptr, "", false}, {"console", "", false},
      {"utf-8", "", false}, {"utf-8-bom", "\xEF\xBB\xBF", false},
      {"utf-16", "", true},
  };
  for (const auto& c : cases) {
    console = RecordingConsole();
    std::vector<std::string> arguments = {"--list", dir.path()};
    // The encoding option goes right after --list, before the folder.
    if (c.encoding != nullptr) arguments.insert(arguments.begin() + 1, {"--encoding", c.encoding});
    EXPECT_EQ(Run(arguments), kExitDone) << console.err;
    EXPECT_EQ(console.out, c.utf16 ? utf16 : c.start + name + "\n")
        << (c.encoding ? c.encoding : "default");
    EXPECT_EQ(console.err, "");
  }
  // On a terminal the text is shown as it is, whatever was asked.
  console = RecordingConsole();
  // Even with utf-16 asked for, a terminal output gets the plain UTF-8 line.
  console.out_terminal = true;
  EXPECT_EQ(Run({"--list", "--encoding", "utf-16", dir.path()}), kExitDone);
  EXPECT_EQ(console.out, name + "\n");

#ifdef _WIN32
  // Code page 932 has 日本 but not "é": a list with such a path is refused
  // whole, naming it and the option to use; -0 and --csv stay exact.
  const std::string accented = dir.Join("more/caf\xC3\xA9.txt");
  WriteFile(accented);
  CodePageConsole shift_jis;
  shift_jis.code_page = 932;
  // Clears the code-page console's text and runs the arguments against it with the fixture's
  // context.
  auto run = [&](std::vector<std::string> arguments) {
    shift_jis.out.clear();
    shift_jis.err.clear();
    arguments.insert(arguments.begin(), "zorvel");
    std::vector<const char*> argv;
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    return RunCommandLine(ParseCommandLine(static_cast<int>(argv.size()), argv.data()), shift_jis,
                          context);
  };
  // One path the code page cannot hold fails the whole list, and nothing is written to standard
  // output.
  EXPECT_EQ(run({"--list", "-r", dir.path()}), kExitFailed);
  EXPECT_EQ(shift_jis.out, "");
  EXPECT_EQ(shift_jis.err, "zorvel: " + accented +
                               ": this path holds a character that the console's code page "
                               "(932) lacks, so it cannot be written; give --encoding utf-8, "
                               "utf-8-bom or utf-16\n");
  EXPECT_EQ(run({"--list", "-r", "--encoding", "utf-8", dir.path()}), kExitDone);
  // The path under "more" comes before the top file because that is the list's order.
  EXPECT_EQ(shift_jis.out, accented + "\n" + name + "\n");  // in the list's order
  EXPECT_EQ(run({"--list", "-r", "--csv", dir.path()}), kExitDone);
  EXPECT_NE(shift_jis.out.find("\r\n" + accented + ","), std::string::npos);
  EXPECT_EQ(run({"--list", dir.path()}), kExitDone);
  // Without -r only the top file is listed, written in code page 932 with the native backslash
  // separator.
  EXPECT_EQ(shift_jis.out, dir.path() + "\\\x93\xFA\x96\x7B.txt\n");
  EXPECT_EQ(run({"--list", "-0", dir.path()}), kExitDone);
  // "-0" ignores the code page and writes the UTF-8 name exactly.
  EXPECT_EQ(shift_jis.out, name + '\0');
#endif
}

TEST(TerminalText, ControlCharactersAreMadeVisibleAndTheRestStays) {
#ifdef _WIN32
  // On Windows the backslash is the separator, so it stays single.
  const std::string backslash = "\\";  // the separator: no name holds one
#else
  // Elsewhere a backslash is doubled, so a real "\x1b" in a name cannot be mistaken for an escape.
  const std::string backslash = "\\\\";
#endif
  static const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"/a/b c/日本語.txt", "/a/b c/日本語.txt"},
      {"a\x1b[6A\x1b[Jb", "a\\x1b[6A\\x1b[Jb"},
      {"a\rb\nc\td", "a\\rb\\nc\\td"},
      {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
      {"\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F\xC2\xA0", "\\u0080\\u0085\\u009b\\u009f\xC2\xA0"},
      {"\xE2\x80\xA8|\xE2\x80\xA9|\xE2\x80\xA7", "\\u2028|\\u2029|\xE2\x80\xA7"},
      // Bytes that are not UTF-8: a lone C1 byte (a control character on
      // an 8-bit terminal), a cut sequence, an overlong "/", a surrogate.
      {"\x9b"
       "6A\xff\xfe",
       "\\x9b6A\\xff\\xfe"},
      {"a\xE2\x80", "a\\xe2\\x80"},
      {"\xC0\xAF", "\\xc0\\xaf"},
      {"\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"a\\x1b", "a" + backslash + "x1b"},
  };
  // Each text goes through TerminalText and must come out as its shown form.
  for (const auto& c : cases) EXPECT_EQ(TerminalText(c.text), c.shown) << c.shown;
}

// On a terminal the C1 character and the line separator are made visible, both in the list and in
// delete's list. "-0" and CSV stay exact even on a terminal. Once the output is not a terminal,
// the name is exact again. The delete run cannot ask, so the file survives.
TEST_F(ConsoleRunTest, OnATerminalPathsAreShownVisiblyElsewhereExactly) {
  // A name a terminal would act on where it can be made (Windows names
  // hold no control character of C0): a C1 CSI and a line separator.
  const std::string odd = dir.Join(
      "a\xC2\x9B"
      "2J\xE2\x80\xA8z");
  WriteFile(odd);
  const std::string shown = dir.Join("a\\u009b2J\\u2028z");

  console.out_terminal = true;
  EXPECT_EQ(Run({"--list", dir.path()}), kExitDone);
  EXPECT_EQ(console.out, shown + "\n");
  // -0 and --csv are exact wherever they go.
  console.out.clear();
  EXPECT_EQ(Run({"--list", "-0", dir.path()}), kExitDone);
  EXPECT_EQ(console.out, odd + '\0');
  console.out.clear();
  EXPECT_EQ(Run({"--list", "--csv", dir.path()}), kExitDone);
  EXPECT_NE(console.out.find(odd + ","), std::string::npos);
  console.out.clear();
  EXPECT_EQ(Run({"--delete", dir.path()}), kExitFailed);
  EXPECT_EQ(console.out, shown + "\n1 file to delete.\n");

  console.out_terminal = false;
  console.out.clear();
  EXPECT_EQ(Run({"--list", dir.path()}), kExitDone);
  EXPECT_EQ(console.out, odd + "\n");
  EXPECT_TRUE(Exists(odd));
}

// 3000 files make each format's output longer than the 1000 bytes allowed. A failed write fails
// the run, and the system's text is reported. EPIPE fails it quietly. A close error is reported
// the same way after exactly one close, and --help fails when its text does not fit.
TEST_F(ConsoleRunTest, OutputThatCannotBeWrittenFailsTheRunAndIsReported) {
  for (int i = 0; i < 3000; ++i) WriteFile(dir.Join("file-" + std::to_string(i)));
  const std::string cannot = "zorvel: the standard output cannot be written: ";
  for (const char* format : {"", "-0", "--csv"}) {
    console = RecordingConsole();
    console.out_room = 1000;
    std::vector<std::string> arguments = {"--list", dir.path()};
    if (*format != '\0') arguments.push_back(format);
    EXPECT_EQ(Run(arguments), kExitFailed) << format;
    EXPECT_EQ(console.err, cannot + SystemErrorText(console.out_failure.native) + "\n") << format;
  }
  // A broken pipe ends the run quietly.
  console = RecordingConsole();
  console.out_room = 1000;
  console.out_failure = SysResult::Failure(EPIPE, "write", "");
  EXPECT_EQ(Run({"--list", dir.path()}), kExitFailed);
  EXPECT_EQ(console.err, "");

  // An error found at the close, and by --help.
  console = RecordingConsole();
  console.close_failure = SysResult::Failure(EIO, "close", "");
  EXPECT_EQ(Run({"--list", dir.path()}), kExitFailed);
  EXPECT_EQ(console.closes, 1);
  EXPECT_EQ(console.err, cannot + SystemErrorText(console.close_failure.native) + "\n");
  console = RecordingConsole();
  console.out_room = 10;
  EXPECT_EQ(Run({"--help"}), kExitFailed);
}

// With room one byte short of the list and its count line, nothing is deleted. EPIPE fails
// quietly, and ENOSPC is reported. With room for exactly the list, only the summary fails: the
// files are gone but the run still fails.
TEST_F(ConsoleRunTest, DeleteDeletesNothingWhenItsListCannotBeWrittenAndFailsWithoutItsSummary) {
  for (const std::string name : {"a", "b", "c"}) WriteFile(dir.Join(name));
  const std::string list =
      dir.Join("a") + "\n" + dir.Join("b") + "\n" + dir.Join("c") + "\n3 files to delete.\n";
  for (const int error : {EPIPE, ENOSPC}) {
    console = RecordingConsole();
    // One byte short means the last newline of the count line cannot be written.
    console.out_room = list.size() - 1;
    console.out_failure = SysResult::Failure(error, "write", "");
    EXPECT_EQ(Run({"--delete", "--yes", dir.path()}), kExitFailed);
    EXPECT_TRUE(Exists(dir.Join("a")) && Exists(dir.Join("b")) && Exists(dir.Join("c")));
    EXPECT_EQ(console.err.empty(), error == EPIPE) << console.err;
  }
  // Only the summary is lost: the files are gone, the run failed.
  console = RecordingConsole();
  console.out_room = list.size();
  EXPECT_EQ(Run({"--delete", "--yes", dir.path()}), kExitFailed);
  EXPECT_EQ(console.out, list);
  EXPECT_FALSE(Exists(dir.Join("a")));
  EXPECT_NE(console.err.find("the standard output cannot be written"), std::string::npos);
}

// A relative folder is made absolute from the current folder, whose full path FullPathOf gives for
// ".". The CSV run uses a folder named "=1+1", and no cell may start with =, +, - or @. The
// current folder is restored right after the two runs, before the checks.
TEST_F(ConsoleRunTest, ARelativeFolderGivesFullPathsAndNoCsvCellStartsAFormula) {
  WriteFile(dir.Join("=1+1/x"), "1");
  WriteFile(dir.Join("ok/a.zz"));
  const std::string before = test::CurrentFolder();
  test::ChangeFolder(dir.path());
  std::string here;
  ASSERT_TRUE(FullPathOf(".", &here).ok());
  const int listed = Run({"--list", "ok"});
  const std::string lines = console.out;
  console.out.clear();
  const int csv = Run({"--list", "--csv", "=1+1"});
  test::ChangeFolder(before);

  EXPECT_EQ(listed, kExitDone);
  EXPECT_EQ(lines, NativePathSyntax().WithTrailingSeparator(here) + "ok" +
                       NativePathSyntax().primary_separator() + "a.zz\n");
  EXPECT_EQ(csv, kExitDone);
  // Skips the CSV's first line, which ends with the first CRLF.
  const std::string rows = console.out.substr(console.out.find("\r\n") + 2);
  ASSERT_FALSE(rows.empty());
  // Each row is expected to end with CRLF. at moves to just past the row's CRLF, and cell walks
  // from comma to comma within the row.
  for (std::size_t at = 0; at < rows.size(); at = rows.find("\r\n", at) + 2) {
    std::size_t cell = at;
    for (;;) {
      EXPECT_EQ(std::string("=+-@").find(rows[cell]), std::string::npos) << rows.substr(at);
      const std::size_t comma = rows.find(',', cell);
      // A comma past the row's CRLF belongs to the next row, so the scan of this row stops there.
      if (comma == std::string::npos || comma > rows.find("\r\n", at)) break;
      cell = comma + 1;
    }
  }
  // The rows must start with the full current folder path, not the relative name "=1+1".
  EXPECT_EQ(rows.rfind(here, 0), 0u) << rows;
}

TEST_F(ConsoleRunTest, ASettingsFileThatCannotBeReadIsAUsageErrorAndNothingRuns) {
  WriteFile(dir.Join("f.jpg"));
  test::MakeDirs(dir.Join("folder.ini"));
  static const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"none.ini", "zorvel: --settings names no file: "},
      {"folder.ini", "zorvel: --settings names no settings file: "},
  };
  for (const auto& c : cases) {
    for (const char* mode : {"--list", "--delete"}) {
      console = RecordingConsole();
      std::vector<std::string> arguments = {mode, "--settings", dir.Join(c.name), "--images"};
      if (std::string(mode) == "--delete") arguments.push_back("--yes");
      arguments.push_back(dir.path());
      EXPECT_EQ(Run(arguments), kExitBadUsage) << mode;
      EXPECT_EQ(console.out, "") << mode;
      EXPECT_EQ(console.err, c.problem + dir.Join(c.name) + "\n\n" + UsageText(false)) << mode;
    }
  }
  EXPECT_TRUE(Exists(dir.Join("f.jpg")));
}

}  // namespace
}  // namespace zorvel
