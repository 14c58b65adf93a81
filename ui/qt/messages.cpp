#include "ui/qt/messages.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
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

// Whether a line may break before and after `c` without a mark: the
// ideographs, kana and full-width forms of Japanese and Chinese text, which
// break between any two characters.
bool BreaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFE30 && c <= 0xFE4F) ||  // compatibility forms
         (c >= 0xFF00 && c <= 0xFFEF) ||  // half- and full-width forms
         (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

// `text` with a break opportunity only where a line could not break
// otherwise: after a path separator (unless the next character breaks
// anywhere), and, in a run of characters without any (no space, separator
// or character that breaks anywhere) longer than `longest_run`, after every
// character, so that nothing is wider than a line. Japanese text gets none.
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
  const auto code_point_at = [&](qsizetype i) -> char32_t {
    if (i >= text.size()) return 0;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      return QChar::surrogateToUcs4(text[i], text[i + 1]);
    return text[i].unicode();
  };
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    const char32_t code_point = code_point_at(i);
    const qsizetype width = code_point > 0xFFFF ? 2 : 1;
    if (IsSeparator(c) || c.isSpace()) {
      close_run(i);
      marked.append(c);
      if (IsSeparator(c) && i + 1 < text.size() && !BreaksAnywhere(code_point_at(i + 1)))
        marked.append(QChar(kBreakMark));
      run_start = i + 1;
    } else if (BreaksAnywhere(code_point)) {
      close_run(i);
      marked.append(QStringView(text).mid(i, width));
      run_start = i + width;
    }
    i += width;
  }
  close_run(text.size());
  return marked;
}

// The property of a box that holds its text as written: what the
// accessibility tree hands a screen reader, without the break marks.
constexpr char kWrittenText[] = "zorvel_written_text";

// The accessible form of the program's boxes: QMessageBox's, but with the
// text as written for its value and description.
class BoxAccessible : public QAccessibleWidget {
 public:
  explicit BoxAccessible(QWidget* box) : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: {
        const QString name = QAccessibleWidget::text(t);
        return name.isEmpty() ? widget()->windowTitle() : name;
      }
      case QAccessible::Value:
      case QAccessible::Description:
        return widget()->property(kWrittenText).toString();
      default:
        return QAccessibleWidget::text(t);
    }
  }
};

QAccessibleInterface* BoxAccessibleFactory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType() || !object->property(kWrittenText).isValid())
    return nullptr;
  return new BoxAccessible(static_cast<QWidget*>(object));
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
    static const bool factory_installed = [] {
      QAccessible::installFactory(BoxAccessibleFactory);
      return true;
    }();
    (void)factory_installed;
    // Before the accessibility tree first asks for the box.
    setProperty(kWrittenText, QString());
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
    // A screen reader or a braille display gets the text as written.
    setProperty(kWrittenText, shown);
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      label->setAccessibleName(shown);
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

// A button that stays hidden whatever shows it.
class NeverShownButton : public QPushButton {
 public:
  void setVisible(bool) override { QPushButton::setVisible(false); }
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
    // The button that stands for them is never shown, also when the box
    // lays its buttons out again (as a text too long for the screen, with
    // its details button, makes it do): one question, one set of answers.
    auto* dismiss = new NeverShownButton;
    box.addButton(dismiss, QMessageBox::RejectRole);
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
