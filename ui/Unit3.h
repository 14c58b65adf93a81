// The version window: name, version and authorship. Its creation loads the
// settings.
#pragma once

#include <QDialog>

namespace zorvel::ui {

class TForm3 : public QDialog {
  Q_OBJECT

 public:
  TForm3();

  // Runs when the window is created, the last of the three.
  void FormCreate();
};

}  // namespace zorvel::ui
