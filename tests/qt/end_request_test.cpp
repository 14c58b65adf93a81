// A real request to end (SIGTERM, SIGINT) sent to a real process made of the
// window logic on Qt (end_request_probe): the running operation stops, an
// open question is dismissed without a Yes, the settings are saved and the
// process ends within a second.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/profile.h"
#include "tests/support/fixture_tree.h"

namespace zorvel::test {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The probe, started with its standard output on a pipe.
class Probe {
 public:
  Probe(const std::string& executable, const char* mode, const std::string& folder)
      : Probe({ZORVEL_END_REQUEST_PROBE, executable, mode, folder}) {}
  // Any program: `arguments` begins with its path.
  explicit Probe(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~Probe() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // Waits up to `limit` for a line that starts with `prefix`; the lines
  // before it are kept in lines().
  std::optional<std::string> WaitFor(const std::string& prefix, milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
      while (next_ < lines_.size()) {
        const std::string& line = lines_[next_++];
        if (line.rfind(prefix, 0) == 0) return line;
      }
      if (!ReadSome(end)) return std::nullopt;
    }
  }

  void Send(int signal) { ::kill(pid_, signal); }

  // Waits up to `limit` for the process to end, reading what it says; true
  // when it ended in that time.
  bool Ends(milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (!status_) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        break;
      }
      if (Clock::now() >= end) return false;
      ReadSome(std::min(end, Clock::now() + milliseconds(10)));
    }
    while (ReadSome(Clock::now() + milliseconds(200))) {
    }
    return true;
  }
  // After Ends(): it returned 0 from main; or the signal that ended it.
  bool ExitedCleanly() const {
    return status_ && WIFEXITED(*status_) && WEXITSTATUS(*status_) == 0;
  }
  int EndingSignal() const { return status_ && WIFSIGNALED(*status_) ? WTERMSIG(*status_) : 0; }

  const std::vector<std::string>& lines() const { return lines_; }
  int Count(const std::string& line) const {
    int count = 0;
    for (const std::string& l : lines_) count += l == line ? 1 : 0;
    return count;
  }

 private:
  // Reads what is there by `end`; false at the end of the output or the time.
  bool ReadSome(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    pollfd ready{out_, POLLIN, 0};
    if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    partial_.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t eol; (eol = partial_.find('\n')) != std::string::npos;) {
      lines_.push_back(partial_.substr(0, eol));
      partial_.erase(0, eol + 1);
    }
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  std::optional<int> status_;
  std::string partial_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

class EndRequestProcessTest : public ::testing::Test {
 protected:
  std::string Executable() const { return settings_dir.Join("zorvel"); }
  std::optional<std::string> SavedFolder() const {
    if (!Exists(settings_dir.Join("zorvel.ini"))) return std::nullopt;
    return ReadProfileValue(Contents(settings_dir.Join("zorvel.ini")), "Folder", "SelectFolder");
  }
  // `folders` folders of `files` files each.
  void MakeTree(int folders, int files) {
    for (int d = 0; d < folders; ++d) {
      for (int f = 0; f < files; ++f)
        WriteFile(dir.Join("d" + std::to_string(d) + "/f" + std::to_string(f)), "x");
    }
  }
  int Remaining(int folders) const {
    int remaining = 0;
    for (int d = 0; d < folders; ++d)
      remaining += static_cast<int>(ListNames(dir.Join("d" + std::to_string(d))).size());
    return remaining;
  }

  TempDir settings_dir;
  TempDir dir;
};

TEST_F(EndRequestProcessTest, SigtermStopsADeletionOfYesToAllAndEndsWithinASecond) {
  MakeTree(100, 200);
  Probe probe(Executable(), "delete", dir.path());
  ASSERT_TRUE(probe.WaitFor("deleting", milliseconds(60000)));
  probe.Send(SIGTERM);
  ASSERT_TRUE(probe.Ends(milliseconds(1000)));
  EXPECT_TRUE(probe.ExitedCleanly());
  EXPECT_EQ(probe.Count("ended"), 1);
  EXPECT_EQ(probe.Count("box"), 1);
  // Stopped, not finished: most files are still there.
  EXPECT_GT(Remaining(100), 10000);
  EXPECT_EQ(SavedFolder(), std::optional<std::string>(dir.path()));
}

TEST_F(EndRequestProcessTest, SigtermDismissesAnOpenQuestionWithoutAYesAndAsksNoMore) {
  MakeTree(1, 5);
  Probe probe(Executable(), "ask", dir.path());
  ASSERT_TRUE(probe.WaitFor("box", milliseconds(60000)));
  probe.Send(SIGTERM);
  ASSERT_TRUE(probe.Ends(milliseconds(1000)));
  EXPECT_TRUE(probe.ExitedCleanly());
  EXPECT_EQ(probe.Count("box"), 1);
  EXPECT_EQ(probe.Count("answer 6"), 0);
  EXPECT_EQ(probe.Count("deletion returned"), 1);
  EXPECT_EQ(probe.Count("ended"), 1);
  EXPECT_EQ(Remaining(1), 5);
  EXPECT_EQ(SavedFolder(), std::optional<std::string>(dir.path()));
}

// The program itself, started beside a settings file of another program,
// asks at start-up whether to use it; the request to end comes while the
// question is up (or still before it): the program ends at once, the file
// left as it was, nothing saved over it.
TEST_F(EndRequestProcessTest, SigtermDuringStartUpsQuestionEndsTheProgramAndSavesNothing) {
  const std::string executable = settings_dir.Join("zorvel");
  const std::string settings = "[Zorve]\nSoftTitle=Another program\n[Folder]\nSelectFolder=/x\n";
  ASSERT_EQ(std::system(("cp '" ZORVEL_EXECUTABLE "' '" + executable + "'").c_str()), 0);
  WriteFile(settings_dir.Join("zorvel.ini"), settings);
  Probe program({executable});
  ASSERT_FALSE(program.Ends(milliseconds(2000)));  // the question waits for its answer
  program.Send(SIGTERM);
  ASSERT_TRUE(program.Ends(milliseconds(1000)));
  EXPECT_EQ(program.EndingSignal(), SIGTERM);
  EXPECT_EQ(Contents(settings_dir.Join("zorvel.ini")), settings);
}

TEST_F(EndRequestProcessTest, SigintEndsTheWholeSearchNotOneFolder) {
  MakeTree(100, 200);
  Probe probe(Executable(), "search", dir.path());
  ASSERT_TRUE(probe.WaitFor("searching", milliseconds(60000)));
  probe.Send(SIGINT);
  ASSERT_TRUE(probe.Ends(milliseconds(1000)));
  EXPECT_TRUE(probe.ExitedCleanly());
  const std::optional<std::string> listed = probe.WaitFor("listed ", milliseconds(0));
  ASSERT_TRUE(listed);
  EXPECT_LT(std::stoi(listed->substr(7)), 20000) << *listed;
  EXPECT_EQ(SavedFolder(), std::optional<std::string>(dir.path()));
}

TEST_F(EndRequestProcessTest, ASecondRequestEndsTheProgramAtOnce) {
  // A question is up and the first request is not handled yet: the process
  // is stopped, so both arrive before it runs again.
  MakeTree(1, 2);
  Probe probe(Executable(), "ask", dir.path());
  ASSERT_TRUE(probe.WaitFor("box", milliseconds(60000)));
  probe.Send(SIGSTOP);
  probe.Send(SIGTERM);
  probe.Send(SIGINT);
  probe.Send(SIGCONT);
  ASSERT_TRUE(probe.Ends(milliseconds(1000)));
  EXPECT_NE(probe.EndingSignal(), 0);
  EXPECT_EQ(probe.Count("ended"), 0);
}

}  // namespace
}  // namespace zorvel::test
