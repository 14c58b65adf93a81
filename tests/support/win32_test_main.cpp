// The main of the window tests on Win32: every yield immediate, so tests see
// each step, and a request to end the program counted instead of carried out.
#include <gtest/gtest.h>

#include "ui/forms/messages.h"
#include "ui/forms/yield.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  zorvel::ui::SetYieldIntervalMs(0);
  zorvel::ui::SetQuitAction([] {});
  return RUN_ALL_TESTS();
}
