// The layer's form and application calls on Qt Widgets.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <deque>

#include "ui/qt/anchors.h"
#include "ui/qt/app.h"
#include "ui/qt/native.h"
#include "ui/qt/windows.h"

namespace zorvel::vcl {

using qt::FromQt;
using qt::ToQt;
using qt::Widget;

namespace {

constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                         Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                                         Qt::CustomizeWindowHint;

class FormWindow : public QDialog {
 public:
  // An owned form is a child window of its owner's, kept in front of it.
  FormWindow(TForm* form, QWidget* owner) : QDialog(owner), form_(form) {
    setFont(ui::WindowFont());
    setWindowFlags(kDialogFlags);
    // Files dropped anywhere on the form reach it (DropFilter).
    setAcceptDrops(true);
  }

  TForm* form() const { return form_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Escape clicks the cancel button (TButton::SetCancel), and closes
    // nothing by itself.
    if (event->matches(QKeySequence::Cancel)) {
      event->accept();
      // Its own buttons: an owned form's window is a child of this one.
      for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->window() == this && button->property(qt::kCancelProperty).toBool() &&
            button->isEnabled() && button->isVisible()) {
          button->click();
          break;
        }
      }
      return;
    }
    QDialog::keyPressEvent(event);
  }

  void closeEvent(QCloseEvent* event) override {
    if (form_->OnClose) {
      event->ignore();
      form_->OnClose();
      return;
    }
    QDialog::closeEvent(event);
  }

 private:
  TForm* form_;
};

// What screen readers meet: a sizeable form (the main window) is a window of
// its own, a frame; a form with the fixed dialog frame is a dialog. Every
// form is a QDialog underneath, which alone would make each a dialog.
class FormAccessible : public QAccessibleWidget {
 public:
  explicit FormAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Dialog) {}

  QAccessible::Role role() const override {
    return widget()->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint) ? QAccessible::Dialog
                                                                              : QAccessible::Window;
  }
};

QAccessibleInterface* FormInterface(const QString&, QObject* object) {
  if (auto* window = dynamic_cast<FormWindow*>(object)) return new FormAccessible(window);
  return nullptr;
}

// The local files a drag holds, as the file system names them: the bytes
// of the URL's path as the file manager wrote them, so a name that is no
// text of the locale's arrives as it is.
std::vector<std::string> DraggedPaths(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    if (url.host().isEmpty() || url.host() == QLatin1String("localhost")) {
      paths.push_back(
          QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    } else {
      paths.push_back(ui::Encoded(url.toLocalFile()));
    }
  }
  return paths;
}

// Files dragged over a form that takes dropped files: the form takes them
// wherever they land, its controls included (an edit would otherwise insert
// the file's address as text). Never a move: the file manager must not
// remove what it dragged.
class DropFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    if (!watched->isWidgetType()) return false;
    auto* window = dynamic_cast<FormWindow*>(static_cast<QWidget*>(watched)->window());
    if (window == nullptr || !window->form()->OnDropFiles) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const std::vector<std::string> paths = DraggedPaths(drop->mimeData());
    if (paths.empty()) return false;
    // Entered, the drag stays the form's: each move tells whether it takes
    // the files now (an operation may end meanwhile).
    if (type == QEvent::DragEnter) {
      drop->accept();
      return true;
    }
    const QWidget* modal = QApplication::activeModalWidget();
    const bool takes = (modal == nullptr || modal == window) && window->form()->TakesDroppedFiles();
    Qt::DropAction action = Qt::IgnoreAction;
    if (drop->possibleActions().testFlag(Qt::CopyAction)) {
      action = Qt::CopyAction;
    } else if (drop->possibleActions().testFlag(Qt::LinkAction)) {
      action = Qt::LinkAction;
    }
    if (!takes || action == Qt::IgnoreAction) {
      drop->ignore();
      return true;
    }
    drop->setDropAction(action);
    drop->accept();
    // Taken after the drop has ended: the file manager does not wait on a
    // box the form may show.
    if (type == QEvent::Drop) {
      TForm* form = window->form();
      QTimer::singleShot(0, window, [form, paths] { form->DropFiles(paths); });
    }
    return true;
  }
};

FormWindow* NewFormWindow(TForm* form, TForm* owner) {
  static const bool installed = [] {
    QAccessible::installFactory(FormInterface);
    QCoreApplication::instance()->installEventFilter(new DropFilter(QCoreApplication::instance()));
    return true;
  }();
  (void)installed;
  return new FormWindow(form, owner != nullptr ? Widget(owner) : nullptr);
}

}  // namespace

TForm::TForm(TForm* owner) : TWinControl(nullptr, new Native{NewFormWindow(this, owner)}) {}

TForm::~TForm() = default;

std::string TForm::Caption() const { return FromQt(Widget(this)->windowTitle()); }
void TForm::SetCaption(std::string_view caption) { Widget(this)->setWindowTitle(ToQt(caption)); }

TBorderStyle TForm::BorderStyle() const {
  return Widget(this)->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint)
             ? TBorderStyle::bsDialog
             : TBorderStyle::bsSizeable;
}

void TForm::SetBorderStyle(TBorderStyle style) {
  QDialog* window = Widget(this);
  if (style == TBorderStyle::bsDialog) {
    window->setWindowFlags(kDialogFlags);
    window->setFixedSize(window->size());
  } else {
    window->setWindowFlags(Qt::Window);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

int TForm::ClientWidth() const { return Widget(this)->width(); }
int TForm::ClientHeight() const { return Widget(this)->height(); }

void TForm::SetClientSize(int width, int height) {
  QDialog* window = Widget(this);
  if (BorderStyle() == TBorderStyle::bsDialog) {
    window->setFixedSize(width, height);
  } else {
    window->resize(width, height);
  }
  // A hidden window gets its resize events only when shown: the anchored
  // controls follow now, each parent before its children.
  std::deque<QWidget*> parents = {window};
  while (!parents.empty()) {
    QWidget* parent = parents.front();
    parents.pop_front();
    for (QObject* child : parent->children()) {
      if (auto* anchors = dynamic_cast<ui::AnchorLayout*>(child)) anchors->Apply();
      if (child->isWidgetType()) parents.push_back(static_cast<QWidget*>(child));
    }
  }
}

void TForm::SetMinClientSize(int width, int height) { Widget(this)->setMinimumSize(width, height); }

void TForm::SetDesignedPosition(int left, int top) {
  QDialog* window = Widget(this);
  ui::PlaceWindow(window, QPoint(left, top), window->size());
}

void TForm::SetTabOrder(const std::vector<TWinControl*>& order) {
  for (std::size_t i = 1; i < order.size(); ++i)
    QWidget::setTabOrder(Widget(order[i - 1]), Widget(order[i]));
}

void TForm::ShowModal() { Widget(this)->exec(); }

void TForm::Show() { Widget(this)->show(); }

void TForm::Close() { Widget(this)->close(); }

void ProcessMessages() { QCoreApplication::processEvents(); }

void Terminate() { QCoreApplication::exit(0); }

void EndModalLoops() {
  // A hidden window leaves the modal stack, so the next one comes up; the
  // bound only guards against a window that refuses to hide.
  for (int i = 0; i < 64; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    // done() skips the close event, which a box without an escape button
    // ignores and a form hands to its OnClose.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->done(QDialog::Rejected);
    } else {
      modal->hide();
    }
  }
}

std::string FileNameText(std::string_view name) { return FromQt(ui::Decoded(name)); }
std::string FileNameOfText(std::string_view text) { return ui::Encoded(ToQt(text)); }

std::string FileTimeText(std::int64_t seconds) {
  return FromQt(ui::FormatFileTime(Timestamp{seconds, 0}, QLocale::system()));
}

int TitleBarTextWidth(std::string_view text) {
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font).horizontalAdvance(ToQt(text));
}

}  // namespace zorvel::vcl
