// The layer's controls on Qt Widgets.
#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

#include "ui/anchors.h"
#include "ui/qt/native.h"
#include "ui/windows.h"

namespace zorvel::vcl {

using qt::FromQt;
using qt::ToQt;
using qt::Widget;

namespace {

TControl::Native* Make(QWidget* widget) { return new TControl::Native{widget}; }

QWidget* ParentWidget(TWinControl* parent) { return parent != nullptr ? Widget(parent) : nullptr; }

// A label as large as its text; a word-wrapped one at its width and as high
// as its lines need: the designed heights hold the lines of the designed
// font, and a fallback font's lines are taller.
void FitLabel(QLabel* label) {
  if (label->wordWrap()) {
    label->resize(label->width(), std::max(label->height(), label->heightForWidth(label->width())));
  } else {
    label->adjustSize();
  }
}

void FitIfLabel(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) FitLabel(label);
}

// The designed layout puts a group's caption on its frame line, with the
// controls just below it; styles that draw the caption above the frame would
// cover the first row of controls. One such style per window, for its frames
// only.
QStyle* FramedStyle(QWidget* window) {
  static const QString kName = QStringLiteral("zorvel-framed");
  if (auto* style = window->findChild<QStyle*>(kName, Qt::FindDirectChildrenOnly)) return style;
  QStyle* style = QStyleFactory::create(QStringLiteral("Windows"));
  if (style == nullptr) return nullptr;
  style->setObjectName(kName);
  style->setParent(window);
  return style;
}

// Anchored placement of a parent's children: one layout per parent, made at
// the first anchored child, for the parent's size then.
ui::AnchorLayout* AnchorsOf(QWidget* parent) {
  // AnchorLayout is no Q_OBJECT: findChild() cannot tell it apart.
  for (QObject* child : parent->children()) {
    if (auto* layout = dynamic_cast<ui::AnchorLayout*>(child)) return layout;
  }
  return new ui::AnchorLayout(parent, parent->size());
}

}  // namespace

void TControl::ReleaseNative(Native* native) {
  delete native->widget;
  delete native;
}

void TControl::SetName(std::string_view name) {
  name_ = name;
  Widget(this)->setObjectName(ToQt(name));
}

void TControl::SetBounds(int left, int top, int width, int height) {
  QWidget* widget = Widget(this);
  widget->setGeometry(left, top, width, height);
  FitIfLabel(widget);
}

TBounds TControl::Bounds() const {
  const QRect r = Widget(this)->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

void TControl::SetAnchors(TAnchors anchors) {
  QWidget* widget = Widget(this);
  AnchorsOf(widget->parentWidget())->Add(widget, widget->geometry(), anchors);
}

bool TControl::Enabled() const { return !Widget(this)->testAttribute(Qt::WA_ForceDisabled); }
void TControl::SetEnabled(bool enabled) { Widget(this)->setEnabled(enabled); }

bool TControl::Visible() const { return !Widget(this)->isHidden(); }
void TControl::SetVisible(bool visible) { Widget(this)->setVisible(visible); }

std::string TControl::AccessibleName() const { return FromQt(Widget(this)->accessibleName()); }
void TControl::SetAccessibleName(std::string_view name) {
  QWidget* widget = Widget(this);
  if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !name.empty()) {
    ui::ShowAsValue(label, ToQt(name));
  } else {
    widget->setAccessibleName(ToQt(name));
  }
}

bool TControl::Bold() const { return Widget(this)->font().bold(); }
void TControl::SetBold(bool bold) {
  QWidget* widget = Widget(this);
  QFont font = widget->font();
  font.setBold(bold);
  widget->setFont(font);
  FitIfLabel(widget);
}

void TWinControl::SetFocus() { Widget(this)->setFocus(); }
bool TWinControl::Focused() const { return Widget(this)->hasFocus(); }

bool TWinControl::TabStop() const { return (Widget(this)->focusPolicy() & Qt::TabFocus) != 0; }
void TWinControl::SetTabStop(bool stop) {
  Widget(this)->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

TEdit::TEdit(TWinControl* parent)
    : TWinControl(parent, Make(new ui::LimitedEdit(0, ParentWidget(parent)))) {
  QObject::connect(Widget(this), &QLineEdit::textChanged, Widget(this), [this] {
    if (OnChange) OnChange();
  });
}

std::string TEdit::Text() const { return FromQt(Widget(this)->text()); }

void TEdit::SetText(std::string_view text) {
  const QString shown = ToQt(text);
  if (Widget(this)->text() != shown) Widget(this)->setText(shown);
}

int TEdit::MaxLength() const { return Widget(this)->typing_limit(); }
void TEdit::SetMaxLength(int limit) { Widget(this)->SetTypingLimit(limit); }

bool TEdit::ReadOnly() const { return Widget(this)->isReadOnly(); }
void TEdit::SetReadOnly(bool read_only) { Widget(this)->setReadOnly(read_only); }

TButton::TButton(TWinControl* parent)
    : TWinControl(parent, Make(new QPushButton(ParentWidget(parent)))) {
  QPushButton* button = Widget(this);
  // No default button: Enter clicks only the focused one.
  button->setAutoDefault(false);
  button->setDefault(false);
  ui::ClickOnEnter(button);
  QObject::connect(button, &QPushButton::clicked, button, [this] {
    if (OnClick) OnClick();
  });
}

std::string TButton::Caption() const { return FromQt(Widget(this)->text()); }
void TButton::SetCaption(std::string_view caption) { Widget(this)->setText(ToQt(caption)); }

void TButton::Click() { Widget(this)->click(); }

TCheckBox::TCheckBox(TWinControl* parent)
    : TWinControl(parent, Make(new QCheckBox(ParentWidget(parent)))) {
  QObject::connect(Widget(this), &QCheckBox::clicked, Widget(this), [this] {
    if (OnClick) OnClick();
  });
}

std::string TCheckBox::Caption() const { return FromQt(Widget(this)->text()); }
void TCheckBox::SetCaption(std::string_view caption) { Widget(this)->setText(ToQt(caption)); }

bool TCheckBox::Checked() const { return Widget(this)->isChecked(); }
void TCheckBox::SetChecked(bool checked) { Widget(this)->setChecked(checked); }

namespace {

// Changes the program makes to a list's items or selection are not the
// user's: OnClick stays silent meanwhile.
class ProgramChange {
 public:
  explicit ProgramChange(QListWidget* list) : list_(list) { list_->setProperty(kKey, true); }
  ~ProgramChange() { list_->setProperty(kKey, false); }
  ProgramChange(const ProgramChange&) = delete;
  ProgramChange& operator=(const ProgramChange&) = delete;
  static bool Running(const QListWidget* list) { return list->property(kKey).toBool(); }

 private:
  static constexpr char kKey[] = "zorvel-program-change";
  QListWidget* list_;
};

}  // namespace

TListBox::TListBox(TWinControl* parent)
    : TWinControl(parent, Make(new QListWidget(ParentWidget(parent)))) {
  QListWidget* list = Widget(this);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  // The lists are narrow by design: show the whole start of each item rather
  // than an ellipsis, and keep the scroll bar slim.
  list->setTextElideMode(Qt::ElideNone);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 10px; }"));
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, list] {
    if (OnClick && !ProgramChange::Running(list)) OnClick();
  });
}

int TListBox::Count() const { return Widget(this)->count(); }
std::string TListBox::Item(int index) const { return FromQt(Widget(this)->item(index)->text()); }

void TListBox::Add(std::string_view item) {
  ProgramChange change(Widget(this));
  Widget(this)->addItem(ToQt(item));
}

void TListBox::Delete(int index) {
  ProgramChange change(Widget(this));
  delete Widget(this)->takeItem(index);
}

void TListBox::Clear() {
  ProgramChange change(Widget(this));
  Widget(this)->clear();
}

bool TListBox::MultiSelect() const {
  return Widget(this)->selectionMode() == QAbstractItemView::ExtendedSelection;
}
void TListBox::SetMultiSelect(bool multi) {
  Widget(this)->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
}

bool TListBox::Selected(int index) const { return Widget(this)->item(index)->isSelected(); }
void TListBox::SetSelected(int index, bool selected) {
  ProgramChange change(Widget(this));
  Widget(this)->item(index)->setSelected(selected);
}

int TListBox::SelCount() const { return static_cast<int>(Widget(this)->selectedItems().size()); }

int TListBox::ItemIndex() const { return Widget(this)->currentRow(); }
void TListBox::SetItemIndex(int index) {
  ProgramChange change(Widget(this));
  Widget(this)->setCurrentRow(index, QItemSelectionModel::NoUpdate);
}

TLabel::TLabel(TWinControl* parent) : TControl(parent, Make(new QLabel(ParentWidget(parent)))) {}

std::string TLabel::Caption() const { return FromQt(Widget(this)->text()); }
void TLabel::SetCaption(std::string_view caption) {
  QLabel* label = Widget(this);
  const QString text = ToQt(caption);
  if (label->text() == text) return;
  label->setText(text);
  FitLabel(label);
}

bool TLabel::WordWrap() const { return Widget(this)->wordWrap(); }
void TLabel::SetWordWrap(bool wrap) {
  QLabel* label = Widget(this);
  label->setWordWrap(wrap);
  label->setAlignment(wrap ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignLeft | Qt::AlignVCenter);
  FitLabel(label);
}

TGroupBox::TGroupBox(TWinControl* parent)
    : TWinControl(parent, Make(new QGroupBox(ParentWidget(parent)))) {
  QGroupBox* box = Widget(this);
  if (QStyle* framed = FramedStyle(box->window())) box->setStyle(framed);
}

std::string TGroupBox::Caption() const { return FromQt(Widget(this)->title()); }
void TGroupBox::SetCaption(std::string_view caption) { Widget(this)->setTitle(ToQt(caption)); }

}  // namespace zorvel::vcl
