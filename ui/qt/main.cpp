// Zorvel's entry point: a mode of the command line runs on the terminal;
// otherwise set up, create the three windows, run the message loop until the
// main window closes, and return 0.
#include <QApplication>
#include <exception>

#include "core/command_line.h"
#include "core/console_run.h"
#include "core/platform.h"
#include "ui/forms/Unit1.h"
#include "ui/qt/app.h"
#include "ui/qt/messages.h"

int main(int argc, char* argv[]) {
  // Answered on the terminal, before anything needs a display.
  const zorvel::CommandLine command_line = zorvel::ParseCommandLine(argc, argv);
  if (command_line.action != zorvel::CommandLineAction::kRun)
    return zorvel::RunCommandLineOnConsole(command_line);
  QApplication app(argc, argv);
  // Not a handler: an error that escapes start-up or the loop is reported
  // here, and the program still ends with 0.
  try {
    zorvel::ui::InitializeApplication(app);
    zorvel::ui::CreateForms();
    // The folder given without a mode (Qt's own options and their values
    // are not taken for one).
    if (!command_line.folder.empty()) zorvel::ui::TakeStartFolder(command_line.folder);
    // From here on, a request to end the program stops what it does, saves
    // the settings and ends it; a second one ends it at once. Until here a
    // request ends it at once, as the system ends a program: start-up has
    // changed nothing that needs saving (the settings may be half loaded),
    // and what holds it up (a question about the settings file, a slow
    // first use of the fonts) must not hold the request up with it.
    zorvel::ui::EndOnTerminationRequests(zorvel::WatchTerminationRequests());
    Form1->Show();
    QApplication::exec();
  } catch (...) {
    zorvel::ui::ReportCurrentException();
  }
  zorvel::ui::DestroyForms();
  return 0;
}
