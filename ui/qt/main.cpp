// Zorvel's entry point: set up, create the three windows, run the message
// loop until the main window closes. Always returns 0.
#include <QApplication>
#include <cstdio>
#include <exception>

#include "core/command_line.h"
#include "core/platform.h"
#include "ui/forms/Unit1.h"
#include "ui/qt/app.h"
#include "ui/qt/messages.h"

int main(int argc, char* argv[]) {
  // Answered on the terminal, before anything needs a display.
  switch (zorvel::ReadCommandLine(argc, argv)) {
    case zorvel::CommandLineAction::kHelp:
      std::fputs(zorvel::UsageText().c_str(), stdout);
      return 0;
    case zorvel::CommandLineAction::kVersion:
      std::fputs(zorvel::VersionLine().c_str(), stdout);
      return 0;
    case zorvel::CommandLineAction::kRun:
      break;
  }
  // From here on, a request to end the program stops what it does, saves
  // the settings and ends it; a second one ends it at once.
  const int termination = zorvel::WatchTerminationRequests();
  QApplication app(argc, argv);
  // Not a handler: an error that escapes start-up or the loop is reported
  // here, and the program still ends with 0.
  try {
    zorvel::ui::InitializeApplication(app);
    zorvel::ui::CreateForms();
    // Read after Qt has taken its own options (-style and its value) out.
    // The command line's parse of the start folder takes this reading's place.
    if (const auto folder = zorvel::ui::StartFolderArgument(argc, argv))
      zorvel::ui::TakeStartFolder(*folder);
    zorvel::ui::EndOnTerminationRequests(termination);
    Form1->Show();
    QApplication::exec();
  } catch (...) {
    zorvel::ui::ReportCurrentException();
  }
  zorvel::ui::DestroyForms();
  return 0;
}
