// The command line's modes on what only POSIX file systems have: folders
// and files this user may not read or change, names that are not UTF-8.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/console_run.h"
#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::Exists;
using test::TempDir;
using test::WriteFile;

class Recording : public Console {
 public:
  std::string out;
  std::string err;
  bool terminal = false;     // both outputs are terminals
  bool can_ask = false;      // ... and so is the input, which answers `answer`
  std::string answer = "n";  // declines unless told
  bool err_fails = false;
  // A failing error stream is checked first. Otherwise output text goes to out and anything else
  // to err.
  SysResult Write(StandardStream stream, std::string_view text) override {
    if (stream == StandardStream::kError && err_fails)
      return SysResult::Failure(EBADF, "write", "");
    (stream == StandardStream::kOutput ? out : err).append(text);
    return SysResult::Ok();
  }
  bool IsTerminal(StandardStream) override { return terminal; }
  bool CanAsk() override { return can_ask; }
  // The line is filled in even when the console cannot ask, but returning can_ask makes that case
  // read as no answer.
  bool ReadAnswer(std::string* line) override {
    *line = answer;
    return can_ask;
  }
  // This console never asks the run to stop.
  bool StopRequested() override { return false; }
};

// Puts "zorvel" in front of the arguments, parses them and runs the result with a default
// RunContext. The exit status goes back to the caller.
int RunArguments(std::vector<const char*> arguments, Console& console) {
  arguments.insert(arguments.begin(), "zorvel");
  return RunCommandLine(ParseCommandLine(static_cast<int>(arguments.size()), arguments.data()),
                        console, RunContext{});
}

// With mode 0, "locked" cannot be read. The run happens inside the DropDacCapabilities scope, and
// the mode is restored after that scope ends. The listing must carry on past "locked" into "z",
// and the only error line is that path with the system's text for EACCES.
TEST(ConsoleRunPosix, AnUnreadableFolderIsReportedWithTheSystemsTextAndTheWalkGoesOn) {
  TempDir dir;
  WriteFile(dir.Join("a/one"));
  WriteFile(dir.Join("locked/hidden"));
  WriteFile(dir.Join("z/two"));
  // A name that is not UTF-8 is printed as the file system's bytes.
  WriteFile(dir.Join("z/\xFF\xFE"));
  ASSERT_EQ(::chmod(dir.Join("locked").c_str(), 0), 0);
  Recording console;
  int status = 0;
  {
    test::DropDacCapabilities unprivileged;
    status = RunArguments({"--list", "-r", dir.path().c_str()}, console);
  }
  ::chmod(dir.Join("locked").c_str(), 0755);
  EXPECT_EQ(status, kExitFailed);
  EXPECT_EQ(console.out,
            dir.Join("a/one") + "\n" + dir.Join("z/two") + "\n" + dir.Join("z/\xFF\xFE") + "\n");
  EXPECT_EQ(console.err, dir.Join("locked") + ": " + SystemErrorText(EACCES) + "\n");
}

// Mode 0555 on "b" keeps its entry from being removed, so "b/stays" fails with EACCES. "a" and "c"
// are emptied, which gives 2 deleted, 1 failed and 2 emptied folders removed.
TEST(ConsoleRunPosix, AFileThatCannotBeDeletedIsReportedAndTheOthersAreDeleted) {
  TempDir dir;
  WriteFile(dir.Join("a/gone"));
  WriteFile(dir.Join("b/stays"));
  WriteFile(dir.Join("c/gone"));
  ASSERT_EQ(::chmod(dir.Join("b").c_str(), 0555), 0);
  Recording console;
  int status = 0;
  {
    test::DropDacCapabilities unprivileged;
    status = RunArguments({"--delete", "--yes", "-r", "--remove-empty-folders", dir.path().c_str()},
                          console);
  }
  ::chmod(dir.Join("b").c_str(), 0755);
  EXPECT_EQ(status, kExitFailed);
  EXPECT_FALSE(Exists(dir.Join("a")));
  EXPECT_FALSE(Exists(dir.Join("c")));
  EXPECT_TRUE(Exists(dir.Join("b/stays")));
  EXPECT_EQ(console.err, dir.Join("b/stays") + ": " + SystemErrorText(EACCES) + "\n");
  EXPECT_EQ(console.out.substr(console.out.rfind("Deleted")),
            "Deleted: 2, failed: 1, emptied folders removed: 2\n");
}

// Each run is made once with newline endings and once with "-0". The expected order interleaves
// the two folders by case-folded name: a, b, y, z.
TEST(ConsoleRunPosix, FoldersWhoseNamesDifferOnlyInCaseAreListedInTheListsOrder) {
  // The walk handles "AB" before "ab", each whole; the list interleaves
  // their files, letters folded.
  TempDir dir;
  for (const char* name : {"AB/z", "ab/a", "AB/b", "ab/y"}) WriteFile(dir.Join(name));
  for (const char* format : {"", "-0"}) {
    Recording console;
    std::vector<const char*> arguments = {"--list", "-r", dir.path().c_str()};
    // An empty format string stands for the default output, so only "-0" is added to the
    // arguments.
    if (format[0] != '\0') arguments.push_back(format);
    EXPECT_EQ(RunArguments(arguments, console), kExitDone);
    // With "-0" every path ends in a NUL byte; otherwise it ends in a newline.
    const char end = format[0] != '\0' ? '\0' : '\n';
    std::string expected;
    for (const char* name : {"ab/a", "AB/b", "ab/y", "AB/z"})
      expected.append(dir.Join(name)).push_back(end);
    EXPECT_EQ(console.out, expected) << format;
  }
}

// Paths are bytes here: by default they are written as they are; a UTF
// form asked for refuses a name that is not UTF-8 rather than alter it.
TEST(ConsoleRunPosix, ANameThatIsNotUtf8IsWrittenAsItIsOrRefusedByAUtfEncoding) {
  // The byte 0xE9 on its own is not valid UTF-8. By default the name is written byte for byte.
  // Each UTF encoding instead writes nothing to standard output and names the path on standard
  // error.
  TempDir dir;
  const std::string latin1 = dir.Join("caf\xE9");
  WriteFile(latin1);
  Recording exact;
  EXPECT_EQ(RunArguments({"--list", dir.path().c_str()}, exact), kExitDone);
  EXPECT_EQ(exact.out, latin1 + "\n");
  for (const char* encoding : {"utf-8", "utf-8-bom", "utf-16"}) {
    Recording console;
    EXPECT_EQ(RunArguments({"--list", "--encoding", encoding, dir.path().c_str()}, console),
              kExitFailed)
        << encoding;
    EXPECT_EQ(console.out, "") << encoding;
    EXPECT_EQ(console.err, "zorvel: " + latin1 +
                               ": this name is not UTF-8, so it cannot be written in this "
                               "--encoding; without --encoding its bytes are written as they "
                               "are\n")
        << encoding;
  }
}

// The name holds escape sequences and the folder name holds one as well. Mode 0555 on that folder
// keeps its file from being deleted. On a terminal every path is shown with its escapes made
// visible, so no ESC byte reaches the output, and the question comes before the failure report.
TEST(ConsoleRunPosix, ANameCannotHideTheListThatDeleteAsksAbout) {
  // Erases the six lines above it, and returns to the line's start.
  TempDir dir;
  const std::string hostile = dir.Join("x\x1b[6A\x1b[J\rfine.txt");
  const std::string locked = dir.Join("locked\x1b[2K/f");
  WriteFile(hostile);
  WriteFile(dir.Join("plain.txt"));
  WriteFile(locked);
  ASSERT_EQ(::chmod(dir.Join("locked\x1b[2K").c_str(), 0555), 0);
  Recording console;
  console.terminal = console.can_ask = true;
  console.answer = "y";
  int status = 0;
  {
    test::DropDacCapabilities unprivileged;
    status = RunArguments({"--delete", "-r", dir.path().c_str()}, console);
  }
  ::chmod(dir.Join("locked\x1b[2K").c_str(), 0755);
  EXPECT_EQ(status, kExitFailed);
  // The locked file's path as the terminal shows it: the ESC byte written as the four characters
  // \x1b.
  const std::string shown_locked = dir.Join("locked\\x1b[2K/f");
  EXPECT_EQ(console.out.substr(0, console.out.find("Deleted")),
            dir.Join("locked\\x1b[2K/f") + "\n" + dir.Join("plain.txt") + "\n" +
                dir.Join("x\\x1b[6A\\x1b[J\\rfine.txt") + "\n3 files to delete.\n");
  // Not one raw ESC byte may appear in the output.
  EXPECT_EQ(console.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(console.err,
            "Delete 3 files? [y/N] " + shown_locked + ": " + SystemErrorText(EACCES) + "\n");

  // To a pipe or a file, the exact bytes.
  Recording piped;
  // A new Recording is not a terminal, so the path comes out exactly. The answer "y" removed the
  // two other files, so only the locked one is left to list.
  EXPECT_EQ(RunArguments({"--list", "-r", dir.path().c_str()}, piped), kExitDone);
  EXPECT_EQ(piped.out, locked + "\n");
}

// Mode 0555 on "a" makes deleting "a/stays" fail, and err_fails makes reporting that failure fail
// too. The run stops there, so "b/f", which comes later in the list, is never deleted.
TEST(ConsoleRunPosix, AFailureThatCannotBeReportedStopsTheDeletion) {
  TempDir dir;
  WriteFile(dir.Join("a/stays"));
  WriteFile(dir.Join("b/f"));
  ASSERT_EQ(::chmod(dir.Join("a").c_str(), 0555), 0);
  Recording console;
  console.err_fails = true;
  int status = 0;
  {
    test::DropDacCapabilities unprivileged;
    status = RunArguments({"--delete", "--yes", "-r", dir.path().c_str()}, console);
  }
  ::chmod(dir.Join("a").c_str(), 0755);
  EXPECT_EQ(status, kExitFailed);
  EXPECT_TRUE(Exists(dir.Join("b/f")));
}

// Mode 0 makes the settings file unreadable. Only the first line of standard error is compared,
// because the usage text follows it. f.jpg must survive even though --yes was given.
TEST(ConsoleRunPosix, AnUnreadableSettingsFileIsAUsageError) {
  TempDir dir;
  WriteFile(dir.Join("f.jpg"));
  WriteFile(dir.Join("s.ini"), "[FileOperation]\n");
  ASSERT_EQ(::chmod(dir.Join("s.ini").c_str(), 0), 0);
  Recording console;
  int status = 0;
  {
    test::DropDacCapabilities unprivileged;
    status = RunArguments({"--delete", "--yes", "--images", "--settings", dir.Join("s.ini").c_str(),
                           dir.path().c_str()},
                          console);
  }
  EXPECT_EQ(status, kExitBadUsage);
  EXPECT_EQ(console.err.substr(0, console.err.find('\n')),
            "zorvel: --settings names a file that cannot be read: " + dir.Join("s.ini"));
  EXPECT_TRUE(Exists(dir.Join("f.jpg")));
}

// Each spelling here reaches the root: doubled or dotted forms, a symbolic link to "/", and that
// link's "..". Each one is refused before anything is listed, and the message repeats the argument
// as it was typed.
TEST(ConsoleRunPosix, TheRootFolderIsNotDeletedWithoutARule) {
  // Never --yes here: were the refusal to fail, the run would still stop at
  // the question, which this console cannot answer or declines.
  TempDir dir;
  ASSERT_EQ(::symlink("/", dir.Join("root-link").c_str()), 0);
  const std::string link = dir.Join("root-link");
  for (const std::string& root :
       std::vector<std::string>{"/", "//", "/..", "/./", link, link + "/.."}) {
    Recording console;
    console.can_ask = true;
    EXPECT_EQ(RunArguments({"--delete", "-r", root.c_str()}, console), kExitFailed) << root;
    EXPECT_EQ(console.out, "") << root;
    EXPECT_EQ(console.err, "zorvel: " + root +
                               " is the root folder: deleting every file under it without a rule "
                               "is refused (give --no-preserve-root to do it). Nothing was "
                               "deleted.\n")
        << root;
  }
  // A rule, or --no-preserve-root: the run goes on to its question (declined).
  Recording ruled;
  // An extension that matches nothing counts as a rule, so the search goes ahead. It finds no
  // files and ends done without asking.
  EXPECT_EQ(RunArguments({"--delete", "--ext", ".zorvel-none", "/"}, ruled), kExitDone);
  EXPECT_EQ(ruled.out, "0 files to delete.\n");
  // With --no-preserve-root the run lists files and asks. The default answer "n" declines, so the
  // run fails without any root-folder message.
  Recording forced;
  forced.can_ask = true;
  EXPECT_EQ(RunArguments({"--delete", "--no-preserve-root", "/"}, forced), kExitFailed);
  EXPECT_NE(forced.out.find("to delete."), std::string::npos);
  EXPECT_EQ(forced.err.find("root folder"), std::string::npos) << forced.err;
  // A folder below the root, and --min-length 0, which takes every file.
  Recording below;
  // --min-length 0 is still refused on the root, because a zero length takes every file.
  EXPECT_EQ(RunArguments({"--delete", "--min-length", "0", "/"}, below), kExitFailed);
  EXPECT_NE(below.err.find("root folder"), std::string::npos);
  Recording other;
  // Another folder is not refused. The link itself is listed as one file, and the run fails only
  // because this console cannot ask.
  EXPECT_EQ(RunArguments({"--delete", dir.path().c_str()}, other), kExitFailed);
  EXPECT_EQ(other.out, dir.Join("root-link") + "\n1 file to delete.\n");
  EXPECT_EQ(other.err.find("root folder"), std::string::npos) << other.err;
}

}  // namespace
}  // namespace zorvel
