// Prints the settings file's path as the program forms it, when started from
// wherever a test copied this program to.
#include <QCoreApplication>
#include <cstdio>

#include "ui/qt/app.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string path = zorvel::ui::SettingsPath();
  std::fwrite(path.data(), 1, path.size(), stdout);
  return 0;
}
