// Control behaviour shared by the windows.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <string>
#include <string_view>

namespace zorvel::ui {

// A text of the program's own (UTF-8 source text).
inline QString Text(const char* utf8) { return QString::fromUtf8(utf8); }
// Bytes of the file system or the settings file, decoded for display.
inline QString Decoded(std::string_view bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
// Text typed or shown, encoded as bytes.
inline std::string Encoded(const QString& text) { return text.toLocal8Bit().toStdString(); }

// A line edit whose length limit binds typing only: text set by the program
// is kept whole, however long, and typing cannot make the text longer than
// the limit (or than a longer text the program set).
class LimitedEdit : public QLineEdit {
  Q_OBJECT

 public:
  // `limit` 0: no limit.
  LimitedEdit(int limit, QWidget* parent);
  int typing_limit() const { return limit_; }
  void SetTypingLimit(int limit);

  // Sets the text whole, whatever the limit.
  void setText(const QString& text);

 private:
  void FitLimitTo(qsizetype length);
  int limit_;
};

// A label that shows a value beside its caption. Screen readers get the
// caption as its name and the text it shows as its value (and description),
// so "－" or a size is read together with what it is.
class ValueLabel : public QLabel {
  Q_OBJECT

 public:
  ValueLabel(const QString& text, const QString& caption, QWidget* parent);
};

// Makes `label` show a value beside `caption`, as ValueLabel does. Before
// screen readers first ask for the label: they keep what they got then.
void ShowAsValue(QLabel* label, const QString& caption);

// Sets a control's text only when it differs from the text it holds: an
// unchanged text fires no change event and causes no repaint. A label sizes
// itself to its new text.
void SetControlText(QLineEdit* edit, const QString& text);
void SetControlText(QLabel* label, const QString& text);

}  // namespace zorvel::ui
