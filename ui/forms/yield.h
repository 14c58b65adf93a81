// The yield of long loops: every step of a loop calls Yield(), so the
// windows stay live and a cancel acts within a frame.
#pragma once

namespace zorvel::ui {

// Lets the window process pending messages. Runs the message loop only when
// the yield interval has passed since it last did (every call when it is 0),
// so a loop of a million steps pays a few hundred message passes.
void Yield();
// True when the next Yield() will run the message loop, so a loop can first
// show what it has gathered since the last one.
bool YieldDue();
void SetYieldIntervalMs(int ms);

}  // namespace zorvel::ui
