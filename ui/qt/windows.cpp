#include "ui/qt/windows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "ui/qt/app.h"

namespace zorvel::ui {

namespace {

class EnterClicksFocusedButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter counts only with no modifier besides the keypad flag, which the keypad's Enter
    // carries; anything else passes on.
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = static_cast<QPushButton*>(watched);
    // A key held down clicks once.
    if (!key->isAutoRepeat() && button->isEnabled()) button->click();
    return true;
  }
};

}  // namespace

QPoint FittedPosition(QPoint designed, QSize outer, QRect available) {
  // Example: available x 0..1919, outer width 400, designed x 1700 gives min(1700, 1520) = 1520. A
  // width of 2000 gives -80, raised to 0, so the left edge stays inside.
  const int x =
      std::max(std::min(designed.x(), available.right() + 1 - outer.width()), available.left());
  const int y =
      std::max(std::min(designed.y(), available.bottom() + 1 - outer.height()), available.top());
  return {x, y};
}

void PlaceWindow(QWidget* window, QPoint designed, QSize client) {
  const QScreen* screen = QGuiApplication::screenAt(designed);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    window->move(designed);
    return;
  }
  window->move(FittedPosition(designed, client + kDesignedFrame, screen->availableGeometry()));
}

void ClickOnEnter(QPushButton* button) {
  button->installEventFilter(new EnterClicksFocusedButton(button));
}

void ClickFocusedButtonsOnEnter(QWidget* window) {
  // One filter, owned by the window, serves every button found now; buttons added later are not
  // covered.
  auto* filter = new EnterClicksFocusedButton(window);
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    button->installEventFilter(filter);
  }
}

FixedDialog::FixedDialog(const QString& title, QSize client, QPoint designed) : QDialog(nullptr) {
  setWindowTitle(title);
  setFont(WindowFont());
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                 Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  setFixedSize(client);
  PlaceWindow(this, designed, client);
}

void FixedDialog::keyPressEvent(QKeyEvent* event) {
  // Escape is swallowed so that QDialog does not reject and close the dialog.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zorvel::ui
