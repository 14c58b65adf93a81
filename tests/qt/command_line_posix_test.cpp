// The built program's command line, run as a user runs it: without a
// display, its output and exit status read from pipes, and the deletion's
// question answered at a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/command_line.h"
#include "core/platform.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::Exists;
using test::TempDir;
using test::WriteFile;

// Each run fills one of these; a run that fails before the program starts leaves `status` at -1
// and both outputs empty.
struct Outcome {
  int status = -1;  // the exit status, or -1 when it did not exit
  std::string out;
  std::string err;
};

// The program's environment: no display of any kind, the given locale.
std::vector<std::string> Environment(const std::string& lang) {
  std::vector<std::string> environment;
  // `environ` is the test's own environment, so the program inherits everything but the entries
  // filtered out below.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    for (const char* dropped :
         {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "LANG=", "LC_ALL=", "LC_MESSAGES="}) {
      // rfind with position 0 is a prefix test, so an entry is dropped when it begins with one of
      // these names; the goto skips the push for that entry only.
      if (entry.rfind(dropped, 0) == 0) goto next;
    }
    environment.push_back(entry);
  next:;
  }
  // Appended after the filtering, this LANG is the one locale setting left, since LC_ALL and
  // LC_MESSAGES were removed and would otherwise take precedence over it.
  environment.push_back("LANG=" + lang);
  return environment;
}

[[noreturn]] void Exec(const std::vector<std::string>& arguments, const std::string& lang) {
  // execve takes non-const char pointers; the strings stay alive in `arguments` and `environment`
  // until execve replaces the process, so the casts are only for the signature.
  std::vector<char*> argv = {const_cast<char*>(ZORVEL_EXECUTABLE)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const std::vector<std::string> environment = Environment(lang);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  ::execve(ZORVEL_EXECUTABLE, argv.data(), envp.data());
  ::_exit(127);
}

int ExitStatus(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  // A child killed by a signal, or a failed waitpid, both give -1, so callers cannot tell them
  // apart from "did not exit".
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the program with its input from /dev/null, reading both outputs.
Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& lang = "C.UTF-8") {
  int out[2];
  int err[2];
  // A failed pipe returns the default Outcome (status -1), which no test accepts as success.
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Standard input on /dev/null means the program sees no terminal and reads end-of-file at
    // once.
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    Exec(arguments, lang);
  }
  ::close(out[1]);
  ::close(err[1]);
  Outcome outcome;
  pollfd reads[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  // Both pipes are polled together so that a child filling one pipe is never stuck while the
  // parent blocks reading the other; 60 s with no data at all ends the loop.
  while (open > 0 && ::poll(reads, 2, 60000) > 0) {
    for (int i = 0; i < 2; ++i) {
      // revents also reports hang-up, which leads to the read below returning 0 and the pipe being
      // closed.
      if (reads[i].fd < 0 || reads[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = ::read(reads[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(reads[i].fd);
        // poll ignores a negative descriptor, so a closed pipe drops out of the array without
        // reshaping it.
        reads[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Waiting only after both pipes are drained keeps the child from blocking on a full pipe while
  // the parent waits.
  outcome.status = ExitStatus(pid);
  return outcome;
}

// The program at a pseudo-terminal: what it wrote there until `until`
// appears (or the terminal closes, or 60 s pass).
class AtTerminal {
 public:
  AtTerminal(const std::vector<std::string>& arguments, const std::string& lang) {
    // forkpty gives the child the terminal's other side as its standard input, output and error,
    // so the program believes it runs interactively; pid_ stays -1 when it fails.
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) Exec(arguments, lang);
  }
  ~AtTerminal() {
    if (master_ >= 0) ::close(master_);
    // status_ below -1 means Wait was never called, so the child is reaped here.
    if (pid_ > 0 && status_ < -1) ExitStatus(pid_);
  }
  bool started() const { return pid_ > 0; }

  std::string ReadUntil(const std::string& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // seen_ keeps everything read so far, so the search covers earlier calls too; ReadUntil("")
    // therefore returns at once with all output already collected.
    while (seen_.find(until) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd wait = {master_, POLLIN, 0};
      // Polling once a second lets the deadline be checked even when the program writes nothing.
      if (::poll(&wait, 1, 1000) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO: the program closed the terminal
      seen_.append(buffer, static_cast<std::size_t>(n));
    }
    return seen_;
  }
  void Type(const std::string& text) {
    // Bytes written to the master arrive as the program's terminal input, as if typed.
    ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  int Wait() {
    // This marker is not expected in the output, so the read runs until the terminal closes or the
    // deadline passes, draining output before the child is reaped.
    ReadUntil("\x01never");
    status_ = ExitStatus(pid_);
    return status_;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  // -2 marks "not yet waited"; ExitStatus never returns less than -1.
  int status_ = -2;
  std::string seen_;
};

TEST(ProgramCommandLine, ListsATreeWithAPathBeyondPathMaxWithoutADisplay) {
  TempDir dir;
  WriteFile(dir.Join("b"));
  WriteFile(dir.Join("A"));
  test::MakeDirs(dir.Join("deep"));
  const std::string deep = test::MakeDeepChain(dir.Join("deep"), 24, std::string(200, 'x'), "f");
  // The deep file's full path must be longer than 4096 bytes, the usual Linux PATH_MAX, so the
  // listing cannot rely on one path fitting that limit.
  ASSERT_GT(deep.size(), 4096u);

  const Outcome lines = RunProgram({"--list", "-r", dir.path()});
  EXPECT_EQ(lines.status, 0) << lines.err;
  // Listing order is byte order: "A" sorts before "b", and the deep chain under "deep" comes last.
  EXPECT_EQ(lines.out, dir.Join("A") + "\n" + dir.Join("b") + "\n" + deep + "\n");
  EXPECT_EQ(lines.err, "");

  // Without -r the deep chain is not entered; -0 separates names with NUL bytes instead of
  // newlines.
  const Outcome nul = RunProgram({"--list", "-0", dir.path()});
  EXPECT_EQ(nul.status, 0);
  EXPECT_EQ(nul.out, dir.Join("A") + '\0' + dir.Join("b") + '\0');

  const Outcome csv = RunProgram({"--list", "--csv", "--min-length", "4097", "-r", dir.path()});
  EXPECT_EQ(csv.status, 0);
  // The CSV output opens with the UTF-8 byte-order mark, and its rows end in CRLF, so the deep
  // file's row is found right after a "\r\n".
  EXPECT_EQ(csv.out.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(csv.out.find("\r\n" + deep + "," + std::to_string(deep.size()) + "," +
                         std::to_string(deep.size()) + ",0,"),
            std::string::npos);
}

TEST(ProgramCommandLine, ExitStatusesAndTheUsageOnStandardError) {
  TempDir dir;
  const Outcome bad = RunProgram({"--list", "--min-length", "many", dir.path()});
  // Usage errors exit with 2 and print the message, a blank line and the usage on standard error,
  // with nothing on standard output.
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "zorvel: --min-length needs a whole number of 0 or more, not: many\n\n" +
                         UsageText(false));

  const Outcome japanese = RunProgram({"--delete", "--csv", dir.path()}, "ja_JP.UTF-8");
  EXPECT_EQ(japanese.status, 2);
  EXPECT_EQ(japanese.err.substr(0, japanese.err.find('\n')),
            "zorvel: --csv はこのモードでは使えません");

  const Outcome missing = RunProgram({"--list", dir.Join("missing")});
  // A folder that cannot be read exits with 1, its message starting with the path.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.rfind(dir.Join("missing") + ": ", 0), 0u) << missing.err;

  const Outcome help = RunProgram({"--help"});
  EXPECT_EQ(help.status, 0);
  // --help writes the same usage to standard output and exits 0; the Japanese locale selects the
  // other usage text.
  EXPECT_EQ(help.out, UsageText(false));
  const Outcome japanese_help = RunProgram({"--help"}, "ja_JP.UTF-8");
  EXPECT_EQ(japanese_help.status, 0);
  EXPECT_EQ(japanese_help.out, UsageText(true));
}

TEST(ProgramCommandLine, DeleteWithoutATerminalDeletesNothingAndWithYesDeletes) {
  TempDir dir;
  WriteFile(dir.Join("f"));
  const Outcome refused = RunProgram({"--delete", dir.path()});
  // With input from /dev/null the question cannot be asked, so the list and count are printed,
  // nothing is deleted, and the run fails with 1.
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, dir.Join("f") + "\n1 file to delete.\n");
  EXPECT_NE(refused.err.find("--yes"), std::string::npos) << refused.err;
  EXPECT_TRUE(Exists(dir.Join("f")));

  const Outcome done = RunProgram({"--delete", "--yes", dir.path()});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, dir.Join("f") + "\n1 file to delete.\n" +
                          "Deleted: 1, failed: 0, emptied folders removed: 0\n");
  EXPECT_FALSE(Exists(dir.Join("f")));
}

TEST(ProgramCommandLine, TheQuestionIsAnsweredAtTheTerminal) {
  TempDir dir;
  WriteFile(dir.Join("f1"));
  WriteFile(dir.Join("f2"));
  {
    AtTerminal terminal({"--delete", dir.path()}, "ja_JP.UTF-8");
    ASSERT_TRUE(terminal.started());
    const std::string question = "2 個のファイルを削除します。よろしいですか？ [y/N] ";
    // Nothing may be deleted while the question is still waiting for an answer.
    ASSERT_NE(terminal.ReadUntil(question).find(question), std::string::npos);
    EXPECT_TRUE(Exists(dir.Join("f1")));
    terminal.Type("n\n");
    EXPECT_EQ(terminal.Wait(), 1);
    EXPECT_TRUE(Exists(dir.Join("f1")));
    EXPECT_TRUE(Exists(dir.Join("f2")));
  }
  {
    // Ctrl+C at the question: nothing is deleted, and the program says so.
    AtTerminal terminal({"--delete", dir.path()}, "C.UTF-8");
    ASSERT_NE(terminal.ReadUntil("[y/N] ").find("Delete 2 files? [y/N] "), std::string::npos);
    // With the terminal's usual settings, this byte typed at it raises SIGINT in the program, as
    // Ctrl+C does.
    terminal.Type("\x03");
    EXPECT_EQ(terminal.Wait(), 1);
    // The message comes after the question, so everything seen up to the terminal's close is
    // searched.
    EXPECT_NE(terminal.ReadUntil("").find("Nothing was deleted."), std::string::npos);
    EXPECT_TRUE(Exists(dir.Join("f1")));
  }
  {
    AtTerminal terminal({"--delete", dir.path()}, "C.UTF-8");
    ASSERT_NE(terminal.ReadUntil("[y/N] ").find("[y/N] "), std::string::npos);
    terminal.Type("y\n");
    EXPECT_EQ(terminal.Wait(), 0);
    EXPECT_NE(terminal.ReadUntil("").find("Deleted: 2, failed: 0"), std::string::npos);
    EXPECT_FALSE(Exists(dir.Join("f1")));
    EXPECT_FALSE(Exists(dir.Join("f2")));
  }
}

// Runs the program with its standard output on `out` (closed when -1), its
// input from /dev/null; `err` is its standard error.
Outcome RunProgramWithOutput(const std::vector<std::string>& arguments, int out) {
  int err[2];
  if (::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(err[1], 2);
    ::close(err[0]);
    // A closed descriptor 1 makes every write to standard output fail with EBADF.
    if (out >= 0) {
      ::dup2(out, 1);
    } else {
      ::close(1);
    }
    Exec(arguments, "C.UTF-8");
  }
  ::close(err[1]);
  Outcome outcome;
  char buffer[4096];
  // Only standard error is piped; it is read until end-of-file before waiting for the program.
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
    outcome.err.append(buffer, static_cast<std::size_t>(n));
  ::close(err[0]);
  outcome.status = ExitStatus(pid);
  return outcome;
}

// Runs the program into a pipe whose reader takes the first line and goes,
// as "| head -1" does.
Outcome RunProgramIntoHead(const std::vector<std::string>& arguments) {
  int out[2];
  if (::pipe(out) != 0) return {};
  int err[2];
  if (::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The program must not hold the reading end, which the test closes.
    ::close(out[0]);
    ::close(err[0]);
    Exec(arguments, "C.UTF-8");
  }
  ::close(out[1]);
  ::close(err[1]);
  Outcome outcome;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') outcome.out.push_back(c);
  ::close(out[0]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
    outcome.err.append(buffer, static_cast<std::size_t>(n));
  ::close(err[0]);
  outcome.status = ExitStatus(pid);
  return outcome;
}

TEST(ProgramCommandLine, OutputThatCannotBeWrittenIsReportedAndFailsTheRun) {
  TempDir dir;
  // Five thousand names give the program far more output than one write, so writing is still going
  // on when it fails or when the reader leaves.
  for (int i = 0; i < 5000; ++i) WriteFile(dir.Join("file-" + std::to_string(i)));
  // Every write to /dev/full fails with ENOSPC, which the expected message below spells out.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const char* format : {"--null", "--csv", "--subfolders"}) {
    const Outcome to_full = RunProgramWithOutput({"--list", format, dir.path()}, full);
    EXPECT_EQ(to_full.status, 1) << format;
    EXPECT_EQ(to_full.err,
              "zorvel: the standard output cannot be written: " + SystemErrorText(ENOSPC) + "\n")
        << format;
    const Outcome to_closed = RunProgramWithOutput({"--list", format, dir.path()}, -1);
    EXPECT_EQ(to_closed.status, 1) << format;
    EXPECT_EQ(to_closed.err,
              "zorvel: the standard output cannot be written: " + SystemErrorText(EBADF) + "\n")
        << format;
  }
  // Even --version must fail when its output cannot be written.
  EXPECT_EQ(RunProgramWithOutput({"--version"}, full).status, 1);

  // --delete --yes whose list cannot be written deletes nothing.
  const Outcome deleted_to_full = RunProgramWithOutput({"--delete", "--yes", dir.path()}, full);
  EXPECT_EQ(deleted_to_full.status, 1);
  EXPECT_NE(deleted_to_full.err.find("Nothing was deleted."), std::string::npos);
  const Outcome deleted_to_closed = RunProgramWithOutput({"--delete", "--yes", dir.path()}, -1);
  EXPECT_EQ(deleted_to_closed.status, 1);
  ::close(full);
  // Neither output failure may let --delete --yes go on to delete, so the first and last files
  // remain.
  EXPECT_TRUE(Exists(dir.Join("file-0")) && Exists(dir.Join("file-4999")));

  // A reader that goes: the run ends quietly, and deletes nothing.
  const Outcome head = RunProgramIntoHead({"--list", dir.path()});
  EXPECT_EQ(head.status, 1);
  // Only the first line reaches the reader; the run still fails with 1, but writes nothing on
  // standard error.
  EXPECT_EQ(head.out, dir.Join("file-0"));
  EXPECT_EQ(head.err, "");
  const Outcome deleted_into_head = RunProgramIntoHead({"--delete", "--yes", dir.path()});
  EXPECT_EQ(deleted_into_head.status, 1);
  EXPECT_EQ(deleted_into_head.err, "");
  EXPECT_TRUE(Exists(dir.Join("file-0")) && Exists(dir.Join("file-4999")));
}

TEST(ProgramCommandLine, AnOptionIsNeverTheValueOfTheOptionBeforeIt) {
  TempDir dir;
  WriteFile(dir.Join("f"));
  // --settings must not take --delete as its value; the run stops with 2 before any listing.
  const Outcome taken = RunProgram({"--settings", "--delete", "--yes", dir.path()});
  EXPECT_EQ(taken.status, 2);
  EXPECT_EQ(taken.out, "");
  EXPECT_EQ(taken.err.substr(0, taken.err.find('\n')),
            "zorvel: --settings needs a value, but is followed by the option --delete (write "
            "--settings=VALUE for a value that begins with -)");
  // A settings file that does not exist stops the run with 2, and the file f is still there
  // afterwards.
  const Outcome missing =
      RunProgram({"--delete", "--yes", "--settings", dir.Join("none.ini"), dir.path()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_TRUE(Exists(dir.Join("f")));
}

TEST(ProgramCommandLine, ANameCannotRewriteTheTerminal) {
  TempDir dir;
  WriteFile(dir.Join("a.txt"));
  // The name holds escape sequences that would move the cursor up and erase the screen if written
  // to the terminal raw.
  WriteFile(dir.Join("b\x1b[6A\x1b[J\rc.txt"));
  AtTerminal terminal({"--delete", dir.path()}, "C.UTF-8");
  ASSERT_TRUE(terminal.started());
  const std::string seen = terminal.ReadUntil("[y/N] ");
  // The name is shown with its control bytes written out as backslash sequences, and no raw escape
  // sequence reaches the terminal.
  EXPECT_NE(seen.find(dir.Join("b\\x1b[6A\\x1b[J\\rc.txt")), std::string::npos) << seen;
  EXPECT_EQ(seen.find("\x1b[6A"), std::string::npos);
  terminal.Type("n\n");
  EXPECT_EQ(terminal.Wait(), 1);
}

TEST(ProgramCommandLine, ARelativeFolderIsListedWithFullPaths) {
  TempDir dir;
  WriteFile(dir.Join("ok/a.zz"));
  // The program starts in the folder's parent, given the relative path.
  const std::string here = dir.path();
  const std::string parent = here.substr(0, here.rfind('/'));
  const std::string name = here.substr(here.rfind('/') + 1);
  const std::string before = test::CurrentFolder();
  // The forked program inherits the test's current folder; it is changed back right after the run
  // so later code is unaffected.
  test::ChangeFolder(parent);
  const Outcome listed = RunProgram({"--list", name + "/ok"});
  test::ChangeFolder(before);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, dir.Join("ok/a.zz") + "\n");
}

// Makes this process the only one to see its mounts (as root, or through a
// user namespace of its own); false when the system allows neither.
bool PrivateMounts() {
  // A mount namespace alone needs CAP_SYS_ADMIN; when that fails, a user namespace is made as
  // well.
  if (::unshare(CLONE_NEWNS) != 0) {
    // Read before unshare, since inside the new user namespace, until the maps are written, getuid
    // no longer returns the caller's IDs.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    const auto write = [](const char* file, const std::string& text) {
      const int fd = ::open(file, O_WRONLY);
      const bool done =
          fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) ::close(fd);
      return done;
    };
    // Writing "deny" to setgroups is required before an unprivileged process may write gid_map;
    // its own result is not checked.
    write("/proc/self/setgroups", "deny");
    // Maps root inside the namespace to the caller's IDs, one ID each.
    if (!write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return false;
    }
  }
  // Making every mount private, recursively, keeps the tmpfs mounted below from appearing in any
  // other namespace.
  return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

TEST(ProgramCommandLine, OneFileSystemNeitherEntersNorDeletesAMountBelow) {
  TempDir dir;
  WriteFile(dir.Join("outer.zz"));
  WriteFile(dir.Join("sub/deeper.zz"));
  test::MakeDirs(dir.Join("sub/mnt"));
  // In a child with mounts of its own: a tmpfs below the folder, seen by the
  // program it runs and by nobody else, and gone with it.
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t pid = ::fork();
  // The namespace change happens in a forked child so the test process keeps its mounts; results
  // return as text through the pipe and as the exit status, not as gtest failures.
  if (pid == 0) {
    ::close(report[0]);
    std::string text;
    const auto fail = [&](const std::string& what) { text += what + "\n"; };
    if (!PrivateMounts() ||
        ::mount("tmpfs", dir.Join("sub/mnt").c_str(), "tmpfs", 0, "size=1m") != 0) {
      ::_exit(77);
    }
    WriteFile(dir.Join("sub/mnt/inner.zz"));
    const std::string outer = dir.Join("outer.zz") + "\n" + dir.Join("sub/deeper.zz") + "\n";
    const Outcome entered = RunProgram({"--list", "-r", dir.path()});
    if (entered.out != outer + dir.Join("sub/mnt/inner.zz") + "\n")
      fail("without -x: " + entered.out);
    const Outcome stayed = RunProgram({"--list", "-r", "-x", dir.path()});
    if (stayed.status != 0 || stayed.out != outer || !stayed.err.empty())
      fail("--list -x: " + stayed.out + stayed.err);
    const Outcome deleted =
        RunProgram({"--delete", "-r", "--one-file-system", "--yes", dir.path()});
    if (deleted.status != 0) fail("--delete -x: " + deleted.out + deleted.err);
    if (!Exists(dir.Join("sub/mnt/inner.zz"))) fail("the file on the mount was deleted");
    if (Exists(dir.Join("outer.zz")) || Exists(dir.Join("sub/deeper.zz")))
      fail("the files beside the mount stayed");
    ::umount2(dir.Join("sub/mnt").c_str(), MNT_DETACH);
    [[maybe_unused]] const ssize_t n = ::write(report[1], text.data(), text.size());
    ::_exit(text.empty() ? 0 : 1);
  }
  ::close(report[1]);
  std::string text;
  char buffer[4096];
  // The report is read until end-of-file, which comes when the child exits and its write end
  // closes.
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77)
    GTEST_SKIP() << "this user cannot mount a file system (no CAP_SYS_ADMIN, no user namespace)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << text;
}

}  // namespace
}  // namespace zorvel
