// The move as a real process (move_probe) ended from outside: killed
// (SIGKILL) in the middle of many files, every file in the destination is in
// the log and none stands there half copied; asked to end (SIGTERM) in the
// middle of a long copy, it ends within a second, removes the partial copy
// and starts no further file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/move.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using test::Contents;
using test::Exists;
using test::ListNames;
using test::TempDir;
using test::WriteFile;

// The probe, started with its standard output on a pipe.
class MoveProbe {
 public:
  MoveProbe(const std::string& destination, const char* pace,
            const std::vector<std::string>& files) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<const char*> args{ZORVEL_MOVE_PROBE, destination.c_str(), pace};
    for (const std::string& file : files) args.push_back(file.c_str());
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::execv(ZORVEL_MOVE_PROBE, const_cast<char* const*>(args.data()));
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~MoveProbe() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  MoveProbe(const MoveProbe&) = delete;
  MoveProbe& operator=(const MoveProbe&) = delete;

  // Waits up to `limit` for a line that is `line`, or starts with it and a
  // blank; the last such line.
  std::optional<std::string> WaitFor(const std::string& line, milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    for (;;) {
      while (next_ < lines_.size()) {
        const std::string& said = lines_[next_++];
        if (said == line || said.rfind(line + " ", 0) == 0) return said;
      }
      if (!ReadSome(end)) return std::nullopt;
    }
  }
  void Send(int signal) { ::kill(pid_, signal); }
  // Waits up to `limit` for the process to end; true when it did.
  bool Ends(milliseconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (!ended_) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        ended_ = true;
        break;
      }
      if (Clock::now() >= end) return false;
      ReadSome(std::min(end, Clock::now() + milliseconds(10)));
    }
    while (ReadSome(Clock::now())) {
    }
    return true;
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  bool ReadSome(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    pollfd wait{out_, POLLIN, 0};
    if (::poll(&wait, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(out_, buffer, sizeof buffer);
    if (got <= 0) return false;
    partial_.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t eol; (eol = partial_.find('\n')) != std::string::npos;) {
      lines_.push_back(partial_.substr(0, eol));
      partial_.erase(0, eol + 1);
    }
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  bool ended_ = false;
  std::string partial_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
};

// The destination paths of the log's lines of `state` in `folder`'s one log.
std::set<std::string> LoggedTargets(const std::string& folder, const std::string& state) {
  std::set<std::string> targets;
  for (const std::string& name : ListNames(folder)) {
    if (!name.starts_with("zorvel-移動-")) continue;
    const std::string log = Contents(folder + "/" + name);
    std::size_t at = log.find('\n') + 1;  // past the header
    for (std::size_t eol; (eol = log.find('\n', at)) != std::string::npos; at = eol + 1) {
      const std::string line = log.substr(at, eol - at);
      const std::size_t to = line.find('\t') + 1;
      const std::size_t size = line.find('\t', to);
      if (line.substr(line.rfind('\t') + 1) == state) targets.insert(line.substr(to, size - to));
    }
  }
  return targets;
}

// A folder on another file system than `other`'s: /dev/shm, when it is one.
std::string SecondFileSystemFolder(const std::string& other) {
  std::string pattern = "/dev/shm/zorvel-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  struct stat a {};
  struct stat b {};
  if (::stat(pattern.c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    test::RemoveTree(pattern);
    return {};
  }
  return pattern;
}

TEST(MoveProcess, KilledMidMoveEveryFileInTheDestinationIsInTheLog) {
  TempDir from;
  TempDir same;
  const std::string shm = SecondFileSystemFolder(from.path());
  struct Remove {
    std::string path;
    ~Remove() {
      if (!path.empty()) test::RemoveTree(path);
    }
  } remove{shm};
  constexpr int kFiles = 3000;
  // By rename on one file system, by copy to another.
  for (const std::string& to : {same.path(), shm}) {
    if (to.empty()) continue;
    SCOPED_TRACE(to);
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "f" + std::to_string(i);
      files.push_back(from.Join(to == shm ? "c/" + name : "r/" + name));
      WriteFile(files.back(), std::string(1000 + i, 'x'));
    }
    MoveProbe probe(to, "fast", files);
    ASSERT_TRUE(probe.WaitFor("moving 700", milliseconds(60000)));
    probe.Send(SIGKILL);
    ASSERT_TRUE(probe.Ends(milliseconds(5000)));
    ASSERT_FALSE(probe.WaitFor("ended", milliseconds(0))) << "ended before the kill";

    const std::set<std::string> logged = LoggedTargets(to, "移動");
    int in_destination = 0;
    int temporaries = 0;
    for (const std::string& name : ListNames(to)) {
      if (name.starts_with("zorvel-移動-")) continue;
      if (name.starts_with(kCopyNamePrefix)) {
        ++temporaries;
        continue;
      }
      ++in_destination;
      EXPECT_TRUE(logged.contains(to + "/" + name)) << name << " moved without its line";
      // Whole under its name: f<i> holds 1000 + i bytes.
      EXPECT_EQ(Contents(to + "/" + name).size(), 1000 + std::stoul(name.substr(1))) << name;
    }
    EXPECT_LE(temporaries, 1);
    EXPECT_GE(in_destination, 699);
    // No file lost: each is at its source or in the destination.
    int at_source = 0;
    for (const std::string& file : files) at_source += Exists(file) ? 1 : 0;
    EXPECT_GE(at_source + in_destination, kFiles);
  }
}

TEST(MoveProcess, ARequestToEndStopsACopyWithinASecondAndLeavesNoPartialFile) {
  TempDir from;
  const std::string shm = SecondFileSystemFolder(from.path());
  if (shm.empty()) GTEST_SKIP() << "no second file system (/dev/shm) apart from " << from.path();
  struct Remove {
    std::string path;
    ~Remove() { test::RemoveTree(path); }
  } remove{shm};
  // 20 ms a chunk: the copy of 128 MiB takes more than 2.5 s.
  const std::string content(128 * 1024 * 1024, 'b');
  WriteFile(from.Join("big"), content);
  WriteFile(from.Join("next"), "n");
  MoveProbe probe(shm, "slow", {from.Join("big"), from.Join("next")});
  ASSERT_TRUE(probe.WaitFor("copying", milliseconds(20000)));
  std::this_thread::sleep_for(milliseconds(300));
  const Clock::time_point sent = Clock::now();
  probe.Send(SIGTERM);
  ASSERT_TRUE(probe.Ends(milliseconds(1000))) << "still running a second after SIGTERM";
  EXPECT_LT(Clock::now() - sent, milliseconds(1000));
  const std::vector<std::string>& said = probe.lines();
  EXPECT_EQ(std::count(said.begin(), said.end(), "moving 2"), 0) << "a further file started";
  EXPECT_EQ(said.back(), "ended 0 1");
  EXPECT_EQ(Contents(from.Join("big")), content);
  EXPECT_EQ(Contents(from.Join("next")), "n");
  for (const std::string& name : ListNames(shm))
    EXPECT_TRUE(name.starts_with("zorvel-移動-")) << name << " left behind";
  EXPECT_TRUE(LoggedTargets(shm, "移動").empty());
}

}  // namespace
}  // namespace zorvel
