// The layer's controls on Qt Widgets.
#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

#include "ui/qt/anchors.h"
#include "ui/qt/app.h"
#include "ui/qt/native.h"
#include "ui/qt/preview.h"
#include "ui/qt/windows.h"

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
ui::AnchorLayout* ExistingAnchorsOf(QWidget* parent) {
  // AnchorLayout is no Q_OBJECT: findChild() cannot tell it apart.
  for (QObject* child : parent->children()) {
    if (auto* layout = dynamic_cast<ui::AnchorLayout*>(child)) return layout;
  }
  return nullptr;
}

ui::AnchorLayout* AnchorsOf(QWidget* parent) {
  if (ui::AnchorLayout* layout = ExistingAnchorsOf(parent)) return layout;
  return new ui::AnchorLayout(parent, parent->size());
}

// The width SetBounds gave a list box, which an item wider than it widens.
constexpr char kPlacedWidth[] = "zorvel-placed-width";

// The widest item's width as last measured; none while unknown.
constexpr char kWidestItem[] = "zorvel-widest-item";

// A list box as wide as its widest item needs, beside its scroll bar while
// the items overflow, and never narrower than placed. `added`, when given,
// is the one item added since the last fit: it alone is measured, so a list
// filled item by item is not measured whole for every item.
void FitListBox(QListWidget* list, QListWidgetItem* added = nullptr) {
  const int placed = list->property(kPlacedWidth).toInt();
  int needed = 0;
  if (list->count() > 0) {
    const QVariant known = list->property(kWidestItem);
    int widest = 0;
    if (added != nullptr && known.isValid()) {
      widest = std::max(known.toInt(), list->sizeHintForIndex(list->indexFromItem(added)).width());
    } else {
      widest = list->sizeHintForColumn(0);
    }
    list->setProperty(kWidestItem, widest);
    const int rows = list->count() * std::max(list->sizeHintForRow(0), 1);
    const bool scrolls = rows > list->height() - 2 * list->frameWidth();
    list->verticalScrollBar()->ensurePolished();  // its slim style sheet
    needed = widest + 2 * list->frameWidth() +
             (scrolls ? list->verticalScrollBar()->sizeHint().width() : 0);
  } else {
    list->setProperty(kWidestItem, 0);
  }
  const int width = std::max(placed, needed);
  if (width == list->width()) return;
  list->resize(width, list->height());
  // A hidden window gets its resize events only when shown: what follows
  // the list moves now.
  if (ui::AnchorLayout* layout = ExistingAnchorsOf(list->parentWidget())) layout->Apply();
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
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    list->setProperty(kPlacedWidth, width);
    FitListBox(list);
  }
  // A hidden window gets its resize events only when shown: the rules the
  // control follows and those that follow it hold now.
  if (ui::AnchorLayout* layout = ExistingAnchorsOf(widget->parentWidget())) layout->Placed(widget);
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
    label->setFont(ui::ValueFont());
    FitLabel(label);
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

void TControl::SetFollows(TControl* leader, int gap) {
  QWidget* widget = Widget(this);
  AnchorsOf(widget->parentWidget())->Follow(widget, Widget(leader), gap);
}

void TControl::SetFollowsBelow(TControl* leader, int gap) {
  QWidget* widget = Widget(this);
  AnchorsOf(widget->parentWidget())->FollowBelow(widget, Widget(leader), gap);
}

void TControl::BringToFront() { Widget(this)->raise(); }

std::string TControl::Hint() const { return FromQt(Widget(this)->toolTip()); }
void TControl::SetHint(std::string_view hint) { Widget(this)->setToolTip(ToQt(hint)); }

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

TMemo::TMemo(TWinControl* parent)
    : TWinControl(parent, Make(new QPlainTextEdit(ParentWidget(parent)))) {
  QPlainTextEdit* memo = Widget(this);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The designed box is one line high: its text starts at the drawing's
  // place, not below a margin.
  memo->document()->setDocumentMargin(1);
  new ui::PreviewOverlay(memo);
}

namespace {
ui::PreviewOverlay* PreviewOf(const TMemo* memo) {
  return Widget(memo)->findChild<ui::PreviewOverlay*>(QString(), Qt::FindDirectChildrenOnly);
}
}  // namespace

std::string TMemo::Text() const { return FromQt(Widget(this)->toPlainText()); }
void TMemo::SetText(std::string_view text) {
  const QString shown = ToQt(text);
  if (Widget(this)->toPlainText() != shown) Widget(this)->setPlainText(shown);
}

bool TMemo::ReadOnly() const { return Widget(this)->isReadOnly(); }
void TMemo::SetReadOnly(bool read_only) { Widget(this)->setReadOnly(read_only); }

void TMemo::DrawBytes(std::string_view bytes) {
  PreviewOf(this)->ShowBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}
void TMemo::WipeBytes() { PreviewOf(this)->Wipe(); }
std::string TMemo::DrawnBytes() const { return PreviewOf(this)->bytes().toStdString(); }

TButton::TButton(TWinControl* parent)
    : TWinControl(parent, Make(new QPushButton(ParentWidget(parent)))) {
  QPushButton* button = Widget(this);
  // Enter clicks the focused button, elsewhere only a default one.
  button->setAutoDefault(false);
  button->setDefault(false);
  ui::ClickOnEnter(button);
  QObject::connect(button, &QPushButton::clicked, button, [this] {
    if (OnClick) OnClick();
  });
}

std::string TButton::Caption() const { return FromQt(Widget(this)->text()); }
void TButton::SetCaption(std::string_view caption) { Widget(this)->setText(ToQt(caption)); }

bool TButton::Default() const { return Widget(this)->isDefault(); }
void TButton::SetDefault(bool is_default) { Widget(this)->setDefault(is_default); }

bool TButton::Cancel() const { return Widget(this)->property(qt::kCancelProperty).toBool(); }
void TButton::SetCancel(bool is_cancel) {
  Widget(this)->setProperty(qt::kCancelProperty, is_cancel);
}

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
  QListWidget* list = Widget(this);
  auto* added = new QListWidgetItem(ToQt(item), list);
  FitListBox(list, added);
}

void TListBox::AddItems(const std::vector<std::string>& items) {
  if (items.empty()) return;
  ProgramChange change(Widget(this));
  QListWidget* list = Widget(this);
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(items.size()));
  for (const std::string& item : items) texts.push_back(ToQt(item));
  // One insertion, one layout and one measure for them all: each item added
  // alone lays out every item before it when the list is next measured.
  list->addItems(texts);
  FitListBox(list);
}

void TListBox::Delete(int index) {
  ProgramChange change(Widget(this));
  delete Widget(this)->takeItem(index);
  FitListBox(Widget(this));
}

void TListBox::Clear() {
  ProgramChange change(Widget(this));
  Widget(this)->clear();
  FitListBox(Widget(this));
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

namespace {

// The file list's rows, read from the window logic's store as they are shown.
class SourceRowsModel : public ui::FileRowsModel {
 public:
  explicit SourceRowsModel(QObject* parent) : ui::FileRowsModel(parent) {}

  void SetSource(const TFileListSource* source) { source_ = source; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : rows_;
  }
  EntryView EntryText(int row) const override { return source_->RowText(row); }
  std::string_view LongestEntry() const override { return longest_; }
  void SetLongestEntry(std::string_view entry) { longest_.assign(entry); }

  void Inserted(const std::vector<std::uint32_t>& insert_before) {
    const int rows = source_ != nullptr ? source_->RowCount() : 0;
    if (rows == rows_) return;
    // New rows after every shown one (the walk's order): an insertion at the
    // end, which moves no row.
    if (rows_ == 0 || insert_before.front() == static_cast<std::uint32_t>(rows_)) {
      beginInsertRows(QModelIndex(), rows_, rows - 1);
      rows_ = rows;
      endInsertRows();
      return;
    }
    MergeRows([&] { rows_ = rows; }, insert_before);
  }
  void Cleared() {
    beginResetModel();
    rows_ = 0;
    longest_.clear();
    endResetModel();
  }

 private:
  const TFileListSource* source_ = nullptr;
  int rows_ = 0;
  std::string longest_;
};

SourceRowsModel* RowsOf(const TFileListBox* list) {
  return static_cast<SourceRowsModel*>(Widget(list)->rows());
}

// The keys of the layer: letters and digits are their own codes in both.
int LayerKey(int key) {
  if (key == Qt::Key_Delete) return vkDelete;
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  return 0;
}

TShiftState LayerShift(Qt::KeyboardModifiers modifiers) {
  TShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  return shift;
}

}  // namespace

TFileListBox::TFileListBox(TWinControl* parent)
    : TWinControl(parent,
                  Make(new ui::FileListBox(ParentWidget(parent), new SourceRowsModel(nullptr)))) {
  ui::FileListBox* list = Widget(this);
  QObject::connect(list, &ui::FileListBox::UserSelectionChanged, list, [this] {
    if (OnClick) OnClick();
  });
  QObject::connect(list, &ui::FileListBox::KeyDown, list,
                   [this](int key, Qt::KeyboardModifiers modifiers) {
                     if (OnKeyDown) OnKeyDown(LayerKey(key), LayerShift(modifiers));
                   });
  QObject::connect(list, &ui::FileListBox::MenuRequested, list, [this](QPoint at) {
    if (PopupMenu() != nullptr) PopupMenu()->Popup(this, at.x(), at.y());
  });
}

void TFileListBox::SetSource(const TFileListSource* source) { RowsOf(this)->SetSource(source); }
int TFileListBox::Count() const { return Widget(this)->Count(); }
void TFileListBox::RowsInserted(const std::vector<std::uint32_t>& insert_before) {
  RowsOf(this)->Inserted(insert_before);
}
void TFileListBox::RowsCleared() { RowsOf(this)->Cleared(); }

void TFileListBox::SetLongestEntry(std::string_view entry) {
  RowsOf(this)->SetLongestEntry(entry);
  Widget(this)->RelayoutRows();
}

int TFileListBox::SelCount() const { return Widget(this)->SelectedCount(); }
bool TFileListBox::Selected(int row) const { return Widget(this)->IsSelected(row); }
int TFileListBox::FirstSelected() const { return Widget(this)->FirstSelectedRow(); }
void TFileListBox::SetRunsSelected(const std::vector<std::pair<int, int>>& runs, bool selected) {
  ui::SelectionBatch batch(Widget(this), selected);
  for (const auto& [first, last] : runs) batch.AddRun(first, last);
}
void TFileListBox::SelectAll() { Widget(this)->SetRangeSelected(0, Count() - 1, true); }
void TFileListBox::ClearSelection() { Widget(this)->ClearSelection(); }

int TFileListBox::ItemIndex() const { return Widget(this)->CurrentRow(); }
void TFileListBox::SetItemIndex(int row) { Widget(this)->SetCurrentRow(row); }
int TFileListBox::TopIndex() const { return Widget(this)->TopIndex(); }
void TFileListBox::SetTopIndex(int row) { Widget(this)->SetTopIndex(row); }

struct TSelectionPass::Impl {
  ui::SelectionBatch batch;
};

TSelectionPass::TSelectionPass(TFileListBox* list, bool selected)
    : impl_(new Impl{ui::SelectionBatch(Widget(list), selected)}) {}
TSelectionPass::~TSelectionPass() = default;
void TSelectionPass::Add(int row) { impl_->batch.Add(row); }
void TSelectionPass::Apply() { impl_->batch.Apply(); }
void TSelectionPass::ApplyIfDue() { impl_->batch.ApplyIfDue(); }

TLabel::TLabel(TWinControl* parent) : TControl(parent, Make(new QLabel(ParentWidget(parent)))) {}

std::string TLabel::Caption() const { return FromQt(Widget(this)->text()); }
void TLabel::SetCaption(std::string_view caption) {
  QLabel* label = Widget(this);
  const QString text = ToQt(caption);
  if (label->text() == text) return;
  label->setText(text);
  FitLabel(label);
  // A hidden window gets its resize events only when shown: what follows
  // the label moves now.
  if (ui::AnchorLayout* layout = ExistingAnchorsOf(label->parentWidget())) layout->Apply();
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

TRadioButton::TRadioButton(TWinControl* parent)
    : TWinControl(parent, Make(new QRadioButton(ParentWidget(parent)))) {
  QObject::connect(Widget(this), &QRadioButton::clicked, Widget(this), [this] {
    if (OnClick) OnClick();
  });
}

std::string TRadioButton::Caption() const { return FromQt(Widget(this)->text()); }
void TRadioButton::SetCaption(std::string_view caption) { Widget(this)->setText(ToQt(caption)); }

bool TRadioButton::Checked() const { return Widget(this)->isChecked(); }
void TRadioButton::SetChecked(bool checked) {
  QRadioButton* button = Widget(this);
  if (checked) {
    button->setChecked(true);  // the group's others go, as the group is exclusive
    return;
  }
  // An exclusive group keeps its checked button checked: only the program
  // may leave it with none.
  button->setAutoExclusive(false);
  button->setChecked(false);
  button->setAutoExclusive(true);
}

}  // namespace zorvel::vcl
