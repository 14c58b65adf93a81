// The yield of long loops: every step of a loop calls Yield(), so the
// windows stay live and a cancel acts within a frame. Also the program's
// "end requested" state, which every poll after a yield obeys.
#pragma once

namespace zorvel::ui {

// Lets the window process pending messages. Runs the message loop only when
// the yield interval has passed since it last did (every call when it is 0),
// so a loop of a million steps pays a few hundred message passes. `steps` is
// how many steps the loop took since its last call (at most
// StepsBeforeYield()): one call then does what a call after each would.
void Yield(int steps = 1);
// True when the next Yield(steps) will run the message loop, so a loop can
// first show what it has gathered since the last one.
bool YieldDue(int steps = 1);
// How many steps a loop may take before it calls Yield() without delaying a
// message pass: 1 when the next call may run one (an interval of 0, the first
// yield), else the steps until the clock is read next. No message is
// processed in between, so nothing the loop reads changes under it.
int StepsBeforeYield();
void SetYieldIntervalMs(int ms);
int YieldIntervalMs();

// True once the system or the user asked the program to end (a signal, a
// logout, the console's Ctrl+C): every poll of a long loop then reads a
// cancel that is never consumed, so a walk ends at every level and a
// deletion stops as at "中止"; every box is dismissed without an answer.
// Set by RequestEnd() (ui/forms/app.h); cleared when the windows are made or
// destroyed.
bool EndRequested();
void SetEndRequested(bool requested);

}  // namespace zorvel::ui
