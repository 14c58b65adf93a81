// What the three windows share as windows: where they open on the screen,
// the keys of their push buttons, and the fixed dialog frame of the settings
// and version windows.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>

class QKeyEvent;
class QPushButton;

namespace zorvel::ui {

// The frame the designed outer sizes allow around a client area: a border of
// 4 pixels and a 19-pixel caption.
inline constexpr QSize kDesignedFrame{8, 27};

// Where a window of outer size `outer` designed at `designed` opens inside
// `available`: at `designed` when all of it fits there, otherwise moved as
// little as needed so that all of it does. A window larger than `available`
// keeps its top-left corner (and caption) inside.
QPoint FittedPosition(QPoint designed, QSize outer, QRect available);

// Moves `window` (client size `client`, not shown yet) to its designed place
// `designed`, or as near to it as keeps the whole window on the available
// area of the screen under that place.
void PlaceWindow(QWidget* window, QPoint designed, QSize client);

// Enter (either key) clicks the push button of `window` that has the focus,
// as Space does; no button becomes a default button, so Enter anywhere else
// does nothing. Covers the buttons `window` holds when called.
void ClickFocusedButtonsOnEnter(QWidget* window);
// The same for one button.
void ClickOnEnter(QPushButton* button);

// A dialog of a fixed client size with a close box only, in the windows'
// font, placed at its designed position (kept on the screen). Escape does
// not close it: it has no cancel button.
class FixedDialog : public QDialog {
  Q_OBJECT

 public:
  FixedDialog(const QString& title, QSize client, QPoint designed);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace zorvel::ui
