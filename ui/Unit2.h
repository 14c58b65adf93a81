// The settings window: the long-name threshold and the three extension lists.
#pragma once

#include <QDialog>

namespace zorvel::ui {

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  TForm2();
};

}  // namespace zorvel::ui
