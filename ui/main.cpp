// Zorvel's entry point: set up, create the three windows, run the message
// loop until the main window closes. Always returns 0.
#include <QApplication>
#include <exception>

#include "ui/Unit1.h"
#include "ui/app.h"
#include "ui/messages.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // Not a handler: an error that escapes start-up or the loop is reported
  // here, and the program still ends with 0.
  try {
    zorvel::ui::InitializeApplication(app);
    zorvel::ui::CreateForms();
    Form1->show();
    QApplication::exec();
  } catch (...) {
    zorvel::ui::ReportCurrentException();
  }
  zorvel::ui::DestroyForms();
  return 0;
}
