#include "ui/Unit3.h"

#include "ui/app.h"
#include "ui/messages.h"

namespace zorvel::ui {

TForm3::TForm3() : QDialog(nullptr) {
  setWindowTitle(QString::fromUtf8("Zorvel - バージョン情報"));
  setFont(WindowFont());
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                 Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setFixedSize(184, 95);
  move(572, 207);
  // An error of the creation handler is reported; the window is created anyway.
  Guarded([this] { FormCreate(); });
}

void TForm3::FormCreate() {}

}  // namespace zorvel::ui
