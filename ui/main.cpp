// Zorvel's entry point: set up, create the three windows, run the message
// loop until the main window closes. Always returns 0.
#include <QApplication>

#include "ui/Unit1.h"
#include "ui/app.h"
#include "ui/messages.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  zorvel::ui::Guarded([&] {
    zorvel::ui::InitializeApplication(app);
    zorvel::ui::CreateForms();
    Form1->show();
    QApplication::exec();
  });
  zorvel::ui::DestroyForms();
  return 0;
}
