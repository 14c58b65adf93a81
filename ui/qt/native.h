// The Qt controls behind the layer's classes (ui/vcl/), for the Qt
// implementation and for tests that check what only Qt shows (fonts, frames,
// what screen readers get, keys and typing).
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <string>
#include <string_view>

#include "ui/qt/file_list.h"
#include "ui/qt/widgets.h"
#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"

// The control's widget, owned: destroyed with the control.
struct zorvel::vcl::TControl::Native {
  QWidget* widget;
};

namespace zorvel::qt {

// The property that marks a form's cancel button (TButton::SetCancel).
inline constexpr char kCancelProperty[] = "zorvelCancel";

// A text of the layer (UTF-8) for Qt, and back.
inline QString ToQt(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

inline QWidget* Widget(const vcl::TControl* control) { return control->native()->widget; }
inline ui::LimitedEdit* Widget(const vcl::TEdit* edit) {
  return static_cast<ui::LimitedEdit*>(edit->native()->widget);
}
inline QPlainTextEdit* Widget(const vcl::TMemo* memo) {
  return static_cast<QPlainTextEdit*>(memo->native()->widget);
}
inline ui::FileListBox* Widget(const vcl::TFileListBox* list) {
  return static_cast<ui::FileListBox*>(list->native()->widget);
}
inline QPushButton* Widget(const vcl::TButton* button) {
  return static_cast<QPushButton*>(button->native()->widget);
}
inline QCheckBox* Widget(const vcl::TCheckBox* box) {
  return static_cast<QCheckBox*>(box->native()->widget);
}
inline QListWidget* Widget(const vcl::TListBox* list) {
  return static_cast<QListWidget*>(list->native()->widget);
}
inline QLabel* Widget(const vcl::TLabel* label) {
  return static_cast<QLabel*>(label->native()->widget);
}
inline QGroupBox* Widget(const vcl::TGroupBox* box) {
  return static_cast<QGroupBox*>(box->native()->widget);
}
inline QDialog* Widget(const vcl::TForm* form) {
  return static_cast<QDialog*>(form->native()->widget);
}
inline QRadioButton* Widget(const vcl::TRadioButton* button) {
  return static_cast<QRadioButton*>(button->native()->widget);
}

}  // namespace zorvel::qt
