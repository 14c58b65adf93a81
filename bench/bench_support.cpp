/*
 * Implements the shared bench helpers: timing and median figures, a fatal exit that first runs a
 * registered cleanup, seeded SplitMix64 names made distinct by rejection, a folder entry count,
 * and program runs through posix_spawnp. SetFailure stores the program name and cleanup in
 * file-scope state that Fail later reads, so it belongs before anything that may fail. RunProgram
 * builds its environment from environ with Environment, turns the argument and environment strings
 * into null-ended pointer arrays with Pointers, and reads a captured pipe to its end before it
 * waits for the child.
 */
#include "bench_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

extern char** environ;

namespace zorvel::bench {

namespace {

constexpr int kMinNameLength = 20;
constexpr int kMaxNameLength = 40;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The array's terminating null is not counted, so characters are drawn from the 62 letters and
// digits only.
constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;

const char* failing_program = "bench";
std::function<void()> failure_cleanup;

// This process's environment with each of `settings` in place of a setting
// of the same name, the replacements last.
std::vector<std::string> Environment(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view setting = *e;
    const bool replaced =
        std::any_of(settings.begin(), settings.end(), [setting](const std::string& s) {
          // The name is the part before '=', or all of the setting when it has none, since find
          // then gives npos and substr keeps everything.
          const std::string_view name = std::string_view(s).substr(0, s.find('='));
          // A setting matches only when the name is followed by '=': replacing "PATH=x" leaves
          // "PATHEXT=y" alone, because setting[4] is 'E', not '='.
          return setting.size() > name.size() && setting.substr(0, name.size()) == name &&
                 setting[name.size()] == '=';
        });
    if (!replaced) env.emplace_back(setting);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

// Pointers to the texts of `strings`, ended by a null pointer, as exec wants.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  // Each pointer aliases a string's own buffer, so `strings` must stay alive and unchanged while
  // the pointers are used; RunProgram keeps args and env in scope through the spawn.
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // For {4, 1, 3, 2} the sorted values are {1, 2, 3, 4}, and index 4 / 2 = 2 gives 3, the upper
  // middle.
  return values[values.size() / 2];
}

const char* Verdict(bool met) { return met ? "PASS" : "MISS"; }

int Usage(const char* line) {
  std::fprintf(stderr, "usage: %s\n", line);
  return 2;
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void SetFailure(const char* program, std::function<void()> cleanup) {
  failing_program = program;
  failure_cleanup = std::move(cleanup);
}

void Fail(int code, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", failing_program, what.c_str());
  std::fflush(stdout);
  if (failure_cleanup) failure_cleanup();
  // _Exit skips atexit handlers, destructors and stream flushing, which is why stdout is flushed
  // by hand first.
  std::_Exit(code);
}

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

std::string RandomName(std::uint64_t& state) {
  const int length =
      kMinNameLength + static_cast<int>(SplitMix64(state) % (kMaxNameLength - kMinNameLength + 1));
  std::string name(static_cast<std::size_t>(length), ' ');
  for (char& c : name) c = kAlphabet[SplitMix64(state) % kAlphabetSize];
  return name;
}

std::vector<std::string> DistinctNames(std::uint64_t state, long count,
                                       const std::function<std::string(std::uint64_t&)>& make) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  std::unordered_set<std::string> seen;
  seen.reserve(static_cast<std::size_t>(count) * 2);
  // Ends only once `count` names differ, so `make` must be able to produce that many distinct
  // names; a count of 0 gives an empty vector.
  while (static_cast<long>(names.size()) < count) {
    std::string name = make(state);
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}

long CountEntries(int dir_fd, const char* name) {
  const int fd = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  DIR* dir = ::fdopendir(fd);
  // When fdopendir fails, the descriptor is still ours to close; after it succeeds, closedir
  // closes it too.
  if (dir == nullptr) {
    ::close(fd);
    return -1;
  }
  long count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  ::closedir(dir);
  return count;
}

ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& settings, bool capture_output) {
  ProgramRun run;
  std::vector<std::string> args = argv;
  std::vector<std::string> env = Environment(settings);
  const std::vector<char*> arg_pointers = Pointers(args);
  const std::vector<char*> env_pointers = Pointers(env);

  int out[2] = {-1, -1};
  // Both ends are close-on-exec, so the child gets the pipe only as the stdout made by the dup2
  // action.
  if (capture_output && ::pipe2(out, O_CLOEXEC) != 0) {
    run.error = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (capture_output) ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0].c_str(), capture_output ? &actions : nullptr,
                                     nullptr, arg_pointers.data(), env_pointers.data());
  ::posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end at once; otherwise read would never see end of file after the
  // child exits.
  if (capture_output) ::close(out[1]);
  // posix_spawnp returns its error number instead of setting errno.
  if (spawned != 0) {
    if (capture_output) ::close(out[0]);
    run.error = "cannot run " + args[0] + ": " + std::strerror(spawned);
    return run;
  }
  if (capture_output) {
    char buffer[256];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      run.output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Retries on EINTR; any other error is kept in run.error.
  while (::waitpid(pid, &run.status, 0) < 0) {
    if (errno != EINTR) {
      run.error = std::string("waitpid: ") + std::strerror(errno);
      break;
    }
  }
  // The time includes reading the captured output, from the spawn to the reaped exit.
  run.seconds = Seconds(start, Clock::now());
  if (capture_output) ::close(out[0]);
  return run;
}

}  // namespace zorvel::bench
