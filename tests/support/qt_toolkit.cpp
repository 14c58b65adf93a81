// The layer tests' windows on Qt.
#include "tests/support/toolkit.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "ui/qt/app.h"
#include "ui/qt/file_list.h"
#include "ui/qt/native.h"

namespace zorvel::test {

// Sets the made-up executable path before the forms exist, so the settings load during CreateForms
// reads the file beside it.
void CreateWindows(const std::string& executable) {
  ui::SetExecutablePath(executable);
  ui::CreateForms();
}

namespace {

// The actions RunSoon() has not run yet: their timers go with this object.
QObject* soon_actions = nullptr;

// Made lazily and parented to the application instance; each RunSoon timer uses it as its context
// object, so deleting it cancels every action not run yet.
QObject* SoonActions() {
  if (soon_actions == nullptr) soon_actions = new QObject(QCoreApplication::instance());
  return soon_actions;
}

}  // namespace

void DestroyWindows() {
  ui::DestroyForms();
  // Deleting the context drops pending RunSoon timers so none fires against destroyed forms; null
  // lets the next RunSoon make a fresh one.
  delete soon_actions;
  soon_actions = nullptr;
}

void PressKey(vcl::TForm* form, Key key) {
  QWidget* window = qt::Widget(form);
  window->activateWindow();
  QApplication::setActiveWindow(window);
  QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
  // Any key other than Tab or Enter becomes Escape.
  const Qt::Key qt_key = key == Key::kTab     ? Qt::Key_Tab
                         : key == Key::kEnter ? Qt::Key_Return
                                              : Qt::Key_Escape;
  QTest::keyClick(target, qt_key);
  QCoreApplication::processEvents();
}

void RunSoon(std::function<void()> action) {
  // A zero-delay single shot fires when any event loop next runs, a modal window's included.
  QTimer::singleShot(0, SoonActions(), std::move(action));
}

void WhenRowsShown(vcl::TFileListBox* list, std::function<void()> action) {
  auto* model = qt::Widget(list)->rows();
  // Both signals run the action; the model is the connections' context, so they end when the
  // list's model is destroyed.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [action] { action(); });
  QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [action] { action(); });
}

}  // namespace zorvel::test
