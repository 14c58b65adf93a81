// The command line's modes on what only POSIX file systems have: folders
// and files this user may not read or change, names that are not UTF-8.
#include <sys/stat.h>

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
  SysResult Write(StandardStream stream, std::string_view text) override {
    (stream == StandardStream::kOutput ? out : err).append(text);
    return SysResult::Ok();
  }
  bool IsTerminal(StandardStream) override { return false; }
  bool CanAsk() override { return false; }
  bool ReadAnswer(std::string*) override { return false; }
  bool StopRequested() override { return false; }
};

int RunArguments(std::vector<const char*> arguments, Console& console) {
  arguments.insert(arguments.begin(), "zorvel");
  return RunCommandLine(ParseCommandLine(static_cast<int>(arguments.size()), arguments.data()),
                        console, RunContext{});
}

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

TEST(ConsoleRunPosix, FoldersWhoseNamesDifferOnlyInCaseAreListedInTheListsOrder) {
  // The walk handles "AB" before "ab", each whole; the list interleaves
  // their files, letters folded.
  TempDir dir;
  for (const char* name : {"AB/z", "ab/a", "AB/b", "ab/y"}) WriteFile(dir.Join(name));
  for (const char* format : {"", "-0"}) {
    Recording console;
    std::vector<const char*> arguments = {"--list", "-r", dir.path().c_str()};
    if (format[0] != '\0') arguments.push_back(format);
    EXPECT_EQ(RunArguments(arguments, console), kExitDone);
    const char end = format[0] != '\0' ? '\0' : '\n';
    std::string expected;
    for (const char* name : {"ab/a", "AB/b", "ab/y", "AB/z"})
      expected.append(dir.Join(name)).push_back(end);
    EXPECT_EQ(console.out, expected) << format;
  }
}

}  // namespace
}  // namespace zorvel
