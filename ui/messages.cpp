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

namespace zorvel::ui {

namespace {

class RealDialogs : public Dialogs {
 public:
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
        dismiss->hide();
        box.setEscapeButton(dismiss);
      }
    } else {
      box.setStandardButtons(QMessageBox::Ok);
    }
    if (request.icon == BoxIcon::kNone) {
      // The plain dialog wraps its text at half the screen's width.
      if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        box.setStyleSheet(
            QStringLiteral("QLabel{max-width:%1px;}").arg(screen->geometry().width() / 2));
      }
    }
    if (!request.details.isEmpty()) box.setDetailedText(request.details);
    box.exec();
    if (!request.yes_no) return kIdOk;
    const QAbstractButton* answer = box.clickedButton();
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
    if (folder.isEmpty()) return std::nullopt;
    return folder;
  }
};

MessageRequest Request(const QString& caption, const QString& text, BoxIcon icon) {
  MessageRequest request;
  request.caption = caption;
  request.text = text;
  request.icon = icon;
  return request;
}

Dialogs* installed = nullptr;
int running_handlers = 0;
bool quit_requested = false;
void (*quit_action)() = [] { QCoreApplication::exit(0); };

}  // namespace

Dialogs& CurrentDialogs() {
  static RealDialogs real;
  return installed != nullptr ? *installed : real;
}

void SetDialogs(Dialogs* dialogs) { installed = dialogs; }

int ProgramMessageBox(const QString& text, unsigned flags) {
  MessageRequest request = Request(QString::fromUtf16(kProgramCaption), text, BoxIcon::kNone);
  switch (flags) {
    case kMbWarning:
      request.icon = BoxIcon::kWarning;
      break;
    case kMbQuestion:
      request.icon = BoxIcon::kQuestion;
      request.yes_no = true;
      break;
    case kMbInformation:
      request.icon = BoxIcon::kInformation;
      break;
    case kMbStop:
      request.icon = BoxIcon::kStop;
      break;
    default:
      break;
  }
  return CurrentDialogs().ShowMessage(request);
}

int DeletionQuestion(const QString& text) {
  MessageRequest request = Request(QString::fromUtf16(kProgramCaption), text, BoxIcon::kQuestion);
  request.yes_no = true;
  request.yes_to_all = true;
  return CurrentDialogs().ShowMessage(request);
}

void ProgramInformationWithDetails(const QString& text, const QString& details) {
  MessageRequest request =
      Request(QString::fromUtf16(kProgramCaption), text, BoxIcon::kInformation);
  request.details = details;
  CurrentDialogs().ShowMessage(request);
}

void ShowPlainMessage(const QString& text) {
  CurrentDialogs().ShowMessage(
      Request(QString::fromUtf16(kApplicationTitle), text, BoxIcon::kNone));
}

QString SystemErrorMessage(long native) { return QString::fromLocal8Bit(SystemErrorText(native)); }

void ShowSystemError(long native) { ShowPlainMessage(SystemErrorMessage(native)); }

void ShowGeneralError(const std::string& message) {
  CurrentDialogs().ShowMessage(Request(QString::fromUtf16(kApplicationTitle),
                                       QString::fromLocal8Bit(WithReportPeriod(message)),
                                       BoxIcon::kStop));
}

void EnterHandler() { ++running_handlers; }

void LeaveHandler() {
  if (--running_handlers == 0 && quit_requested) {
    quit_requested = false;
    quit_action();
  }
}

void RequestQuit() {
  if (running_handlers == 0) {
    quit_action();
  } else {
    quit_requested = true;
  }
}

void SetQuitAction(void (*action)()) { quit_action = action; }

void ReportCurrentException() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    ShowGeneralError("メモリが不足しています");
  } catch (const std::exception& e) {
    ShowGeneralError(e.what());
  } catch (...) {
    ShowGeneralError("不明なエラーが発生しました");
  }
}

}  // namespace zorvel::ui
