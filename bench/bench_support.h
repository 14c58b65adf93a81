// What the benchmarks and the tree makers share that needs no window: timing
// and figures, the end of a run that cannot be made, names drawn from a fixed
// seed, folder counts, and running a program without a shell.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorvel::bench {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to);

// The middle value of `values` (the upper one of an even count).
double Median(std::vector<double> values);

// "PASS" when a goal is met, else "MISS".
const char* Verdict(bool met);

// Writes "usage: `line`" to stderr and returns 2, the exit code of a bad call.
int Usage(const char* line);

// `path` without its trailing slashes; "/" stays.
std::string WithoutTrailingSlashes(std::string path);

// Names the program in Fail()'s messages and sets what Fail() undoes (a
// folder or file of the run's own) before the exit.
void SetFailure(const char* program, std::function<void()> cleanup = {});

// Writes "PROGRAM: `what`" to stderr, flushes stdout, runs the cleanup and
// exits with `code` at once.
[[noreturn]] void Fail(int code, const std::string& what);

// The next number of the SplitMix64 generator `state`.
std::uint64_t SplitMix64(std::uint64_t& state);

// 20 to 40 bytes of letters and digits in mixed case, drawn from `state`.
std::string RandomName(std::uint64_t& state);

// `count` distinct names, each made by `make` from the generator `state`, in
// the order made; a name made again is dropped and another one drawn.
std::vector<std::string> DistinctNames(
    std::uint64_t state, long count,
    const std::function<std::string(std::uint64_t&)>& make = RandomName);

// Entries other than "." and ".." of the folder `name`, relative to the open
// folder `dir_fd` (AT_FDCWD: to the working folder), or -1.
long CountEntries(int dir_fd, const char* name);

struct ProgramRun {
  std::string error;   // why it could not be run or waited for; empty when it ran
  int status = 0;      // as waitpid() gives it
  double seconds = 0;  // from the spawn to the exit
  std::string output;  // its standard output, when captured
};

// Runs argv[0], found on PATH, directly (no shell) with `argv`, in this
// process's environment with each of `settings` ("NAME=value") in place of
// a setting of the same name, and waits for it. With `capture_output`, its
// standard output comes back through a pipe.
ProgramRun RunProgram(const std::vector<std::string>& argv,
                      const std::vector<std::string>& settings = {}, bool capture_output = false);

}  // namespace zorvel::bench
