// The main of every test program: a QApplication on the offscreen platform,
// every yield and every list flush immediate, so tests see each step.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/platform.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/forms/file_list_store.h"
#include "ui/qt/app.h"
#include "ui/qt/file_list.h"
#include "ui/qt/messages.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  zorvel::ui::InitializeApplication(app);
  zorvel::ui::SetYieldIntervalMs(0);
  zorvel::ui::SelectionBatch::SetApplyIntervalMs(0);
  zorvel::ui::FileListStore::SetFlushIntervalMs(0);
  zorvel::ui::SetDecimalSymbol(".");
  zorvel::ui::SetQuitAction([] { ++zorvel::test::quit_requests; });
  return RUN_ALL_TESTS();
}
