#include "ui/Unit2.h"

#include "ui/app.h"

namespace zorvel::ui {

TForm2::TForm2() : QDialog(nullptr) {
  setWindowTitle(QString::fromUtf8("Zorvel - 設定画面"));
  setFont(WindowFont());
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                 Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setFixedSize(600, 295);
  move(222, 163);
}

}  // namespace zorvel::ui
