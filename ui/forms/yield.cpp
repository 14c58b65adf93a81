/*
 * Paces long loops: Yield adds up the steps reported and runs vcl::ProcessMessages only when the
 * interval has passed since the last pass. The clock is read only once per kStepsPerClockRead
 * steps, with steps_since_clock_read shared by YieldDue, StepsBeforeYield and Yield. The
 * end-requested flag is kept beside this state for every poll to read.
 */
#include "ui/forms/yield.h"

#include <chrono>
#include <optional>

#include "ui/vcl/forms.h"

namespace zorvel::ui {

namespace {

using Clock = std::chrono::steady_clock;

int yield_interval_ms = 10;
std::optional<Clock::time_point> last_yield;
// Reading the clock costs more than a step of the tightest loops, so it is
// read only every kStepsPerClockRead steps.
constexpr int kStepsPerClockRead = 64;
int steps_since_clock_read = 0;

bool end_requested = false;

}  // namespace

bool YieldDue(int steps) {
  // With a zero interval, or before the first pass, every call is due.
  if (yield_interval_ms <= 0 || !last_yield) return true;
  // Example: counter 40 plus 10 steps gives 50, under 64, so the answer is no without reading the
  // clock; 30 steps give 70 and the clock is read.
  if (steps_since_clock_read + steps < kStepsPerClockRead) return false;
  return Clock::now() - *last_yield >= std::chrono::milliseconds(yield_interval_ms);
}

int StepsBeforeYield() {
  if (yield_interval_ms <= 0 || !last_yield) return 1;
  return kStepsPerClockRead - steps_since_clock_read;
}

void Yield(int steps) {
  const bool due = YieldDue(steps);
  steps_since_clock_read += steps;
  // Resets at the threshold even when no pass was due, so the next clock read comes after another
  // full batch of steps.
  if (steps_since_clock_read >= kStepsPerClockRead) steps_since_clock_read = 0;
  if (!due) return;
  vcl::ProcessMessages();
  last_yield = Clock::now();
  steps_since_clock_read = 0;
}

void SetYieldIntervalMs(int ms) { yield_interval_ms = ms; }

int YieldIntervalMs() { return yield_interval_ms; }

bool EndRequested() { return end_requested; }

void SetEndRequested(bool requested) { end_requested = requested; }

}  // namespace zorvel::ui
