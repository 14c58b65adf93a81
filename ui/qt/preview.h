// The drawing of a file's first bytes laid over the content box: a transient
// overlay that goes at the box's next text change, resize, hide or show. The
// box's own text stays unchanged beneath it.
#pragma once

#include <QByteArray>
#include <QWidget>

namespace zorvel::ui {

class PreviewOverlay : public QWidget {
  Q_OBJECT

 public:
  // `box` is a QLineEdit or a QPlainTextEdit; the overlay is its child.
  explicit PreviewOverlay(QWidget* box);

  // Draws `bytes` as one line at (1, 1) of the box, until the box next changes.
  void ShowBytes(const QByteArray& bytes);
  // Removes the drawing at once.
  void Wipe();

  // The bytes drawn now (empty when no drawing stands).
  const QByteArray& bytes() const { return bytes_; }

  // The preview font: "ＭＳ ゴシック", 13 pixels, with monospaced Japanese
  // fallbacks.
  static QFont PreviewFont();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* box_;
  QByteArray bytes_;
};

}  // namespace zorvel::ui
