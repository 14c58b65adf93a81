// The main of the window tests on Win32: every yield and every list flush
// immediate, so tests see each step, the decimal symbol fixed, and a request
// to end the program ignored instead of carried out; OLE set up as the
// program sets it up, so the forms' drop targets register.
#include <gtest/gtest.h>

#include "ui/forms/app.h"
#include "ui/forms/file_list_store.h"
#include "ui/forms/messages.h"
#include "ui/forms/yield.h"
// After the window logic's headers: windows.h makes Yield a macro.
#include <windows.h>
// After windows.h:
#include <ole2.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::OleInitialize(nullptr);
  zorvel::ui::SetYieldIntervalMs(0);
  zorvel::ui::FileListStore::SetFlushIntervalMs(0);
  zorvel::ui::SetDecimalSymbol(".");
  zorvel::ui::SetQuitAction([] {});
  return RUN_ALL_TESTS();
}
