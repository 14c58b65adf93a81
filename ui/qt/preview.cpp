/*
 * Draws a file's first bytes as a child widget laid over a QLineEdit or QPlainTextEdit, and
 * removes that drawing whenever the box's text changes or the box is resized, hidden or shown.
 * ShowBytes keeps the bytes and shows the overlay at the box's size. paintEvent decodes them with
 * the locale's codec at every paint. Wipe clears them and hides the overlay, and both the box's
 * textChanged signal and the event filter on the box lead there.
 */
#include "ui/qt/preview.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace zorvel::ui {

PreviewOverlay::PreviewOverlay(QWidget* box) : QWidget(box), box_(box) {
  // Mouse transparency and no focus let clicks and keys reach the box beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
  box->installEventFilter(this);
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    connect(line, &QLineEdit::textChanged, this, &PreviewOverlay::Wipe);
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
    connect(text, &QPlainTextEdit::textChanged, this, &PreviewOverlay::Wipe);
  }
}

QFont PreviewOverlay::PreviewFont() {
  QFont font;
  font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                    QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("monospace")});
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(13);
  return font;
}

void PreviewOverlay::ShowBytes(const QByteArray& bytes) {
  bytes_ = bytes;
  setGeometry(box_->rect());
  show();
  raise();
  update();
}

void PreviewOverlay::Wipe() {
  // Nothing to remove: skips the work on every ordinary text change.
  if (!isVisible() && bytes_.isEmpty()) return;
  bytes_.clear();
  hide();
}

void PreviewOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(PreviewFont());
  // Every byte is drawn, zero bytes included, as one unwrapped line in black
  // on the default opaque white background; the box's edge clips it.
  const QString text = QString::fromLocal8Bit(bytes_);
  const QFontMetrics metrics(painter.font());
  const QRect cell(1, 1, metrics.horizontalAdvance(text), metrics.height());
  painter.fillRect(cell, Qt::white);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(1, 1 + metrics.ascent()), text);
}

bool PreviewOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_) {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Hide:
      case QEvent::Show:
        Wipe();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zorvel::ui
