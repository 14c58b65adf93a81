/*
 * Two seams for modal boxes. ui::Dialogs takes QString requests; RealDialogs shows them with
 * QMessageBox and QFileDialog, and CurrentDialogs returns a test's installed Dialogs or else
 * RealDialogs. vcl::QtDialogs converts the layer's std::string requests into ui ones and forwards
 * them to ui::CurrentDialogs, so an installed Dialogs answers both layers. The QString overloads
 * convert to UTF-8 and call the toolkit-independent helpers, which route back through the vcl
 * seam.
 */
#include "ui/messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <new>

#include "core/errors.h"
#include "core/platform.h"
#include "core/text.h"
#include "ui/qt/native.h"

namespace zorvel::ui {

namespace {

class RealDialogs : public Dialogs {
 public:
  // Maps the request's icon and buttons onto a QMessageBox, runs it modal over the application,
  // then turns the clicked button into a kId answer.
  int ShowMessage(const MessageRequest& request) override {
    QMessageBox box;
    box.setWindowTitle(request.caption);
    box.setText(request.text);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    switch (request.icon) {
      case BoxIcon::kNone:
        box.setIcon(QMessageBox::NoIcon);
        break;
      case BoxIcon::kWarning:
        box.setIcon(QMessageBox::Warning);
        break;
      case BoxIcon::kQuestion:
        box.setIcon(QMessageBox::Question);
        break;
      case BoxIcon::kInformation:
        box.setIcon(QMessageBox::Information);
        break;
      case BoxIcon::kStop:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    QPushButton* yes_to_all = nullptr;
    QPushButton* stop = nullptr;
    if (request.yes_no) {
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      if (request.yes_to_all) {
        yes_to_all = box.addButton(QString::fromUtf8("すべてはい"), QMessageBox::YesRole);
        stop = box.addButton(QString::fromUtf8("中止"), QMessageBox::RejectRole);
        // Escape and the close box skip this one file.
        box.setEscapeButton(QMessageBox::No);
      } else {
        // Escape and the close box dismiss the question without answering
        // it; they must never count as No, which may discard the settings.
        QPushButton* dismiss = box.addButton(QMessageBox::Cancel);
        // The hidden Cancel button still takes Escape and the close box; its click matches none of
        // the checks below, so it yields kIdCancel.
        dismiss->hide();
        box.setEscapeButton(dismiss);
      }
    } else {
      box.setStandardButtons(QMessageBox::Ok);
    }
    // The width cap applies only to the plain, icon-less dialog, and is skipped when there is no
    // primary screen.
    if (request.icon == BoxIcon::kNone) {
      // The plain dialog wraps its text at half the screen's width.
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        box.setStyleSheet(
            QStringLiteral("QLabel{max-width:%1px;}").arg(screen->geometry().width() / 2));
      }
    }
    if (!request.details.isEmpty()) box.setDetailedText(request.details);
    box.exec();
    // A box without a question answers kIdOk however it was closed.
    if (!request.yes_no) return kIdOk;
    const QAbstractButton* answer = box.clickedButton();
    // The nullptr checks keep a missing button, which box.button() returns as nullptr, from
    // matching a box closed with no button clicked.
    if (answer != nullptr && answer == yes_to_all) return kIdYesToAll;
    if (answer != nullptr && answer == stop) return kIdAbort;
    if (answer != nullptr && answer == box.button(QMessageBox::Yes)) return kIdYes;
    if (answer != nullptr && answer == box.button(QMessageBox::No)) return kIdNo;
    return kIdCancel;
  }

  std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                      const QString& start) override {
    // The desktop's own dialog where it offers one, Qt's otherwise.
    const QString folder =
        QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
    // An empty result counts as cancel, so an empty folder name cannot be returned.
    if (folder.isEmpty()) return std::nullopt;
    return folder;
  }
};

// Not owned; SetDialogs(nullptr) brings back the static RealDialogs.
Dialogs* installed = nullptr;

}  // namespace

Dialogs& CurrentDialogs() {
  static RealDialogs real;
  return installed != nullptr ? *installed : real;
}

void SetDialogs(Dialogs* dialogs) { installed = dialogs; }

int ProgramMessageBox(const QString& text, unsigned flags) {
  return ProgramMessageBox(std::string_view(qt::FromQt(text)), flags);
}

int DeletionQuestion(const QString& text) {
  return DeletionQuestion(std::string_view(qt::FromQt(text)));
}

void ProgramInformationWithDetails(const QString& text, const QString& details) {
  ProgramInformationWithDetails(std::string_view(qt::FromQt(text)),
                                std::string_view(qt::FromQt(details)));
}

void ShowPlainMessage(const QString& text) { ShowPlainMessage(std::string_view(qt::FromQt(text))); }

// SystemErrorText's bytes are read in the locale's 8-bit encoding, not as UTF-8.
QString SystemErrorMessage(long native) { return QString::fromLocal8Bit(SystemErrorText(native)); }

}  // namespace zorvel::ui

namespace zorvel::vcl {

namespace {

// The layer's boxes and folder dialog on Qt: through the Qt seam, which tests
// may have answered.
class QtDialogs : public Dialogs {
 public:
  // Copies every field and converts each string to QString; the answer is passed back unchanged.
  int ShowMessage(const MessageRequest& request) override {
    ui::MessageRequest shown;
    shown.caption = qt::ToQt(request.caption);
    shown.text = qt::ToQt(request.text);
    shown.icon = request.icon;
    shown.yes_no = request.yes_no;
    shown.yes_to_all = request.yes_to_all;
    shown.details = qt::ToQt(request.details);
    return ui::CurrentDialogs().ShowMessage(shown);
  }

  std::optional<std::string> ChooseFolder(TForm* owner, std::string_view title,
                                          std::string_view start) override {
    const std::optional<QString> folder = ui::CurrentDialogs().ChooseFolder(
        owner != nullptr ? qt::Widget(owner) : nullptr, qt::ToQt(title), qt::ToQt(start));
    if (!folder) return std::nullopt;
    return qt::FromQt(*folder);
  }

  std::optional<std::string> ChooseFileToSave(TForm* owner, std::string_view title,
                                              std::string_view name) override {
    // Goes straight to QFileDialog rather than through ui::CurrentDialogs, so an installed Dialogs
    // does not answer it. With no owner, the active window is the parent.
    const QString file = QFileDialog::getSaveFileName(
        owner != nullptr ? qt::Widget(owner) : QApplication::activeWindow(), qt::ToQt(title),
        qt::ToQt(name), QStringLiteral("テキスト ファイル (*.txt);;すべてのファイル (*)"));
    if (file.isEmpty()) return std::nullopt;
    return qt::FromQt(file);
  }
};

}  // namespace

// One QtDialogs for the program, created on the first call.
Dialogs& NativeDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

}  // namespace zorvel::vcl
