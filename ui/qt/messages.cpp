#include "ui/qt/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <new>
#include <vector>

#include "core/errors.h"
#include "core/platform.h"
#include "core/text.h"
#include "ui/qt/native.h"

namespace zorvel::ui {

namespace {

// U+200B: a break opportunity that shows nothing.
constexpr char16_t kBreakMark = 0x200B;

bool IsSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// `text` with a break opportunity after each path separator, so that a path
// wraps there; in a run of characters without one that is longer than
// `longest_run`, after every character, so that nothing is wider than a line.
QString WithBreakMarks(const QString& text, qsizetype longest_run) {
  QString marked;
  marked.reserve(text.size() + text.size() / 4);
  qsizetype run_start = 0;  // in `text`
  auto close_run = [&](qsizetype end) {
    const QStringView run = QStringView(text).mid(run_start, end - run_start);
    if (run.size() <= longest_run) {
      marked.append(run);
      return;
    }
    for (qsizetype i = 0; i < run.size(); ++i) {
      marked.append(run[i]);
      if (!run[i].isHighSurrogate() && i + 1 < run.size()) marked.append(QChar(kBreakMark));
    }
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (IsSeparator(c) || c.isSpace()) {
      close_run(i);
      marked.append(c);
      if (IsSeparator(c)) marked.append(QChar(kBreakMark));
      run_start = i + 1;
    }
  }
  close_run(text.size());
  return marked;
}

QMessageBox::Icon BoxIconOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kWarning:
      return QMessageBox::Warning;
    case BoxIcon::kQuestion:
      return QMessageBox::Question;
    case BoxIcon::kInformation:
      return QMessageBox::Information;
    case BoxIcon::kStop:
      return QMessageBox::Critical;
    case BoxIcon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

// The program's boxes: a QMessageBox that fits the work area of its screen
// (a text too long for it shows its beginning and end, the whole in the
// details), stands centred over the window that was active when it was asked
// for, and copies its whole text with Ctrl+C.
//
// The whole text stays the request's UTF-8: only the bounded parts shown are
// ever converted, so a text of megabytes costs no more than a short one
// until Ctrl+C copies it.
class FittedMessageBox : public QMessageBox {
 public:
  explicit FittedMessageBox(const vcl::MessageRequest& request)
      : request_(request), over_(QApplication::activeWindow()) {
    const QScreen* screen = over_ != nullptr ? over_->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) work_ = screen->availableGeometry();
    if (work_.isEmpty()) work_ = QRect(0, 0, 800, 600);
    const QFontMetrics metrics(font());
    // The width QMessageBox allows its text, and the characters that surely
    // fit in it: as many as the widest of them, a full-width one, allows.
    const int line_width = std::max(200, std::min(work_.width() - 480, 1000));
    const int widest = std::max(
        {metrics.horizontalAdvance(QChar(u'W')), metrics.horizontalAdvance(QChar(u'\u6F22')), 1});
    longest_run_ = std::max(8, std::min(work_.width() / 2, 500) * 4 / 5 / widest);
    // A first guess at the characters that fit; showEvent corrects it.
    const int lines = std::max(4, work_.height() * 3 / 5 / std::max(1, metrics.lineSpacing()));
    budget_ = std::min<std::size_t>(
        kMostShown,
        static_cast<std::size_t>(lines) *
            static_cast<std::size_t>(line_width / std::max(1, metrics.averageCharWidth())));
    setWindowTitle(qt::ToQt(request.caption));
    setTextFormat(Qt::PlainText);
    setWindowModality(Qt::ApplicationModal);
    setIcon(BoxIconOf(request.icon));
  }

  // Sets the text; after the buttons, so that a details button comes after
  // them.
  void Prepare() { ShowText(); }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // sizes the box to its text
    // Fewer characters until the box fits: each try lays out a bounded text.
    for (int tries = 0; tries < 8 && budget_ > kFewestShown && !Fits(); ++tries) {
      const double tall = static_cast<double>(height()) / std::max(1, work_.height() * 9 / 10);
      const double wide = static_cast<double>(width()) / std::max(1, work_.width());
      const double over = std::max({tall, wide, 1.25});
      budget_ = std::max(
          kFewestShown,
          static_cast<std::size_t>(static_cast<double>(vcl::CharacterCount(shown_)) / over));
      ShowText();
    }
    Place();
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event == QKeySequence::Copy) {
      QGuiApplication::clipboard()->setText(qt::ToQt(vcl::ClipboardText(request_)));
      event->accept();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

 private:
  // No box lays out more characters than this; none elides below that.
  static constexpr std::size_t kMostShown = 20000;
  static constexpr std::size_t kFewestShown = 120;
  // The details show at most this many characters of a longer text (Ctrl+C
  // still copies it whole): a text edit lays out all it holds.
  static constexpr std::size_t kMostDetails = 100000;

  bool Fits() const { return height() <= work_.height() * 9 / 10 && width() <= work_.width(); }

  void ShowText() {
    const std::string_view whole = request_.text;
    shown_ = vcl::ElideMiddle(whole, budget_);
    const bool elided = shown_.size() != whole.size();
    const QString shown = qt::ToQt(shown_);
    const QString marked = WithBreakMarks(shown, longest_run_);
    // A selection of the shown text would copy the marks and the ellipsis,
    // not the path: the whole text is copied with Ctrl+C.
    if (elided || marked != shown) setTextInteractionFlags(Qt::NoTextInteraction);
    setText(marked);
    if (elided && !elided_) {
      // The whole text, to scroll through and copy, before any details given.
      elided_ = true;
      QString details = qt::ToQt(vcl::ElideMiddle(whole, kMostDetails));
      if (!request_.details.empty()) {
        details += QStringLiteral("\n\n") + qt::ToQt(request_.details);
      }
      setDetailedText(details);
    }
  }

  // Centred over the window active when the box was asked for (else on the
  // work area), and wholly inside the work area.
  void Place() {
    const QRect frame = frameGeometry();
    const QPoint centre = over_ != nullptr ? over_->frameGeometry().center() : work_.center();
    int x = centre.x() - frame.width() / 2;
    int y = centre.y() - frame.height() / 2;
    x = std::max(work_.left(), std::min(x, work_.right() + 1 - frame.width()));
    y = std::max(work_.top(), std::min(y, work_.bottom() + 1 - frame.height()));
    move(x, y);
  }

  const vcl::MessageRequest& request_;
  QPointer<QWidget> over_;
  QRect work_;
  std::size_t budget_ = kMostShown;
  qsizetype longest_run_ = 40;
  std::string shown_;
  bool elided_ = false;
};

// Shows `request` in the program's box and returns its answer.
int ShowFittedBox(const vcl::MessageRequest& request) {
  FittedMessageBox box(request);
  QPushButton* yes_to_all = nullptr;
  QPushButton* stop = nullptr;
  QAbstractButton* yes = nullptr;
  QAbstractButton* no = nullptr;
  if (request.yes_no && request.yes_to_all) {
    // The four answers in one group, so that they stand in this order on
    // every desktop's button layout: Yes, No, Yes to all, Stop.
    std::vector<QPushButton*> buttons;
    for (const vcl::BoxButton& button : vcl::BoxButtons(request)) {
      buttons.push_back(box.addButton(QString::fromUtf8(button.caption), QMessageBox::ActionRole));
    }
    yes = buttons[0];
    no = buttons[1];
    yes_to_all = buttons[2];
    stop = buttons[3];
    box.setDefaultButton(buttons[0]);
    // Escape and the close box skip this one file.
    box.setEscapeButton(no);
  } else if (request.yes_no) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    yes = box.button(QMessageBox::Yes);
    no = box.button(QMessageBox::No);
    // Escape and the close box dismiss the question without answering
    // it; they must never count as No, which may discard the settings.
    QPushButton* dismiss = box.addButton(QMessageBox::Cancel);
    dismiss->hide();
    box.setEscapeButton(dismiss);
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
  box.Prepare();
  if (!request.details.empty() && box.detailedText().isEmpty()) {
    box.setDetailedText(qt::ToQt(request.details));
  }
  box.exec();
  if (!request.yes_no) return kIdOk;
  const QAbstractButton* answer = box.clickedButton();
  if (answer != nullptr && answer == yes_to_all) return kIdYesToAll;
  if (answer != nullptr && answer == stop) return kIdAbort;
  if (answer != nullptr && answer == yes) return kIdYes;
  if (answer != nullptr && answer == no) return kIdNo;
  return kIdCancel;
}

class RealDialogs : public Dialogs {
 public:
  int ShowMessage(const MessageRequest& request) override {
    vcl::MessageRequest shown;
    shown.caption = qt::FromQt(request.caption);
    shown.text = qt::FromQt(request.text);
    shown.icon = request.icon;
    shown.yes_no = request.yes_no;
    shown.yes_to_all = request.yes_to_all;
    shown.details = qt::FromQt(request.details);
    return ShowFittedBox(shown);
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

Dialogs* installed = nullptr;

// Shows `request` in the Dialogs in use.
int ShowRequest(const vcl::MessageRequest& request) {
  // The real box takes the UTF-8 request as it is; a Dialogs a test
  // installed hears it in Qt's strings.
  if (installed == nullptr) return ShowFittedBox(request);
  MessageRequest shown;
  shown.caption = qt::ToQt(request.caption);
  shown.text = qt::ToQt(request.text);
  shown.icon = request.icon;
  shown.yes_no = request.yes_no;
  shown.yes_to_all = request.yes_to_all;
  shown.details = qt::ToQt(request.details);
  return installed->ShowMessage(shown);
}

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

QString SystemErrorMessage(long native) { return QString::fromLocal8Bit(SystemErrorText(native)); }

}  // namespace zorvel::ui

namespace zorvel::vcl {

namespace {

// The layer's boxes and folder dialog on Qt: through the Qt seam, which tests
// may have answered.
class QtDialogs : public Dialogs {
 public:
  int ShowMessage(const MessageRequest& request) override { return ui::ShowRequest(request); }

  std::optional<std::string> ChooseFolder(TForm* owner, std::string_view title,
                                          std::string_view start) override {
    const std::optional<QString> folder = ui::CurrentDialogs().ChooseFolder(
        owner != nullptr ? qt::Widget(owner) : nullptr, qt::ToQt(title), qt::ToQt(start));
    if (!folder) return std::nullopt;
    return qt::FromQt(*folder);
  }

  std::optional<std::string> ChooseFileToSave(TForm* owner, std::string_view title,
                                              std::string_view name) override {
    // The file types offered follow the proposed name's.
    const QString filter = name.ends_with(".csv")
                               ? QStringLiteral("CSV ファイル (*.csv);;すべてのファイル (*)")
                               : QStringLiteral("テキスト ファイル (*.txt);;すべてのファイル (*)");
    const QString file = QFileDialog::getSaveFileName(
        owner != nullptr ? qt::Widget(owner) : QApplication::activeWindow(), qt::ToQt(title),
        qt::ToQt(name), filter);
    if (file.isEmpty()) return std::nullopt;
    return qt::FromQt(file);
  }
};

}  // namespace

Dialogs& NativeDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

}  // namespace zorvel::vcl
