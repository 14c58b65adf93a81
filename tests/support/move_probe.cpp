// The core's move as a process of its own, for the tests that kill it or
// send it a request to end:
//   move_probe <destination> fast|slow <file>...
// Says "started" once its log is made, "moving <n>" before the n-th file
// (from 1), "copying" at the first chunk of each copy, and at the end
// "ended <moved> <not moved>". "slow" pauses 20 ms per chunk of a copy, so
// that a request can come in its middle.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

#include "core/move.h"
#include "core/platform.h"

namespace {

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

struct CountingPrompt : zorvel::MovePrompt {
  void Moved(std::string_view, const zorvel::FileId&) override { ++moved; }
  void Failed(const zorvel::SysResult&) override { ++not_moved; }
  void Refused(zorvel::MoveRefusal why) override {
    ++not_moved;
    if (why == zorvel::MoveRefusal::kInterrupted) stop = true;
  }
  void FailedUnderShortName(const zorvel::SysResult&, std::string_view) override { ++not_moved; }
  void LogNotWritten(const zorvel::SysResult&) override {
    ++not_moved;
    stop = true;
  }
  void NotKept(const zorvel::CopyLosses&) override {}
  bool ConfirmChanged(std::string_view) override {
    ++not_moved;
    return false;
  }

  int moved = 0;
  int not_moved = 0;
  bool stop = false;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) return 2;
  const bool slow = std::string_view(argv[2]) == "slow";
  zorvel::WatchStopRequests();
  zorvel::MoveDestination destination;
  if (!destination.Open(argv[1]).ok() || !destination.StartLog(zorvel::LocalTimeStamp()).ok())
    return 1;
  destination.SetStopCheck([] { return zorvel::StopRequested(); });
  zorvel::MoveHooks hooks;
  hooks.write_fails = [&](unsigned long long written) {
    if (written == 0) Say("copying");
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return false;
  };
  Say("started");
  CountingPrompt prompt;
  for (int i = 3; i < argc && !prompt.stop && !zorvel::StopRequested(); ++i) {
    Say("moving " + std::to_string(i - 2));
    destination.MoveListedPath(argv[i], prompt, nullptr, hooks);
  }
  Say("ended " + std::to_string(prompt.moved) + " " + std::to_string(prompt.not_moved));
  return 0;
}
