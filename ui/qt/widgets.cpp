#include "ui/qt/widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>
#include <limits>

namespace zorvel::ui {

namespace {

// No limit at all: QLineEdit's own default, 32,767 characters, would cut a
// folder path set by the program (one read from the settings file), and the
// next save would write it back cut.
constexpr int kNoLimit = std::numeric_limits<int>::max();

class ValueLabelAccessible : public QAccessibleWidget {
 public:
  explicit ValueLabelAccessible(QWidget* label)
      : QAccessibleWidget(label, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value || t == QAccessible::Description)
      return static_cast<const QLabel*>(widget())->text();
    return QAccessibleWidget::text(t);
  }
};

// Marks a label that shows a value (ShowAsValue).
constexpr char kShowsValue[] = "zorvel-shows-value";

QAccessibleInterface* ValueLabelInterface(const QString&, QObject* object) {
  auto* label = qobject_cast<QLabel*>(object);
  if (label != nullptr && label->property(kShowsValue).toBool())
    return new ValueLabelAccessible(label);
  return nullptr;
}

}  // namespace

void ShowAsValue(QLabel* label, const QString& caption) {
  static const bool installed = [] {
    QAccessible::installFactory(ValueLabelInterface);
    return true;
  }();
  (void)installed;
  label->setProperty(kShowsValue, true);
  label->setAccessibleName(caption);
}

ValueLabel::ValueLabel(const QString& text, const QString& caption, QWidget* parent)
    : QLabel(text, parent) {
  ShowAsValue(this, caption);
}

LimitedEdit::LimitedEdit(int limit, QWidget* parent) : QLineEdit(parent), limit_(0) {
  // After every change the limit is the larger of the designed one and the
  // text's length, so a long text set by the program can still be edited
  // down, and typing never adds to it.
  connect(this, &QLineEdit::textChanged, this,
          [this](const QString& text) { FitLimitTo(text.size()); });
  SetTypingLimit(limit);
}

void LimitedEdit::SetTypingLimit(int limit) {
  limit_ = std::max(limit, 0);
  if (limit_ > 0) {
    FitLimitTo(text().size());
  } else {
    setMaxLength(kNoLimit);
  }
}

void LimitedEdit::FitLimitTo(qsizetype length) {
  if (limit_ > 0) setMaxLength(static_cast<int>(std::max<qsizetype>(limit_, length)));
}

void LimitedEdit::setText(const QString& text) {
  FitLimitTo(text.size());  // before the text, so nothing is cut
  QLineEdit::setText(text);
}

void SetControlText(QLineEdit* edit, const QString& text) {
  if (edit->text() == text) return;
  if (auto* limited = qobject_cast<LimitedEdit*>(edit)) {
    limited->setText(text);
  } else {
    edit->setText(text);
  }
}

void SetControlText(QLabel* label, const QString& text) {
  if (label->text() == text) return;
  label->setText(text);
  label->adjustSize();
}

}  // namespace zorvel::ui
