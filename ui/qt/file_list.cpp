/*
 * Shows a store of byte-string entries as a list whose rows all share one size, so finding,
 * scrolling and painting a row is arithmetic on the row number rather than a pass over the rows.
 * FileRowsModel decodes an entry only when it is asked for one and keeps the last few long ones
 * decoded until the rows change. The delegate sizes every row to the widest text and, with
 * RowTextWidths, measures and draws a long text only over the characters the viewport shows.
 * FileListBox counts the selection changes the program makes, through ProgramSelection and the
 * model's reset and layout signals, so that only the user's changes raise UserSelectionChanged and
 * bump interruptions_. SelectionBatch gathers a pass's rows as runs and shows them in the
 * selection model's current layer, which it settles at the start and end of the pass and whenever
 * the user or a nested pass has changed the selection in between.
 */
#include "ui/qt/file_list.h"

#include "core/entry_store.h"
#include "ui/qt/widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <tuple>

namespace zorvel::ui {

namespace {

// Shared by every SelectionBatch: the fewest milliseconds between two showings of a pass's rows
// from ApplyIfDue. At zero or below, each ApplyIfDue call applies.
int apply_interval_ms = 250;

// Rows as wide as the widest entry. With uniform row sizes the view asks for
// one row's size a layout (the last row's); its answer is the width of every
// row and of the horizontal scroll range. A row is painted only where the
// viewport shows it: a text of megabytes would take seconds to lay out.
class FileListDelegate : public QStyledItemDelegate {
 public:
  // Parented to the box, so Qt deletes it with the box; box_ gives it the text widths and the
  // model.
  explicit FileListDelegate(FileListBox* box) : QStyledItemDelegate(box), box_(box) {}

  // Measures the row's text with RowTextWidths, never with the style, and finds the style's margin
  // by asking the style about the one-letter text "X". For example, if the sample row is 30 px
  // wide and "X" is 8 px, the margin is 22; a 500 px text then asks RowWidth for 522.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const int text_width =
        box_->text_widths().Width(item.font, box_->rows()->Shown(box_->EntryText(index.row())));
    // The margins around a text and the height of its line, on a short one.
    item.text = QStringLiteral("X");
    // Asking the style about the real text would make it lay out the whole text, which can be
    // megabytes long.
    const QSize sample =
        StyleOf(item)->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), item.widget);
    const int margin = sample.width() - box_->text_widths().Width(item.font, item.text);
    // RowWidth can widen this beyond the text, to the longest entry or the widest text painted so
    // far, so every row reports the same width.
    return QSize(box_->RowWidth(margin + text_width, item.font, margin), sample.height());
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    RowTextWidths& widths = box_->text_widths();
    // The model's own decoded text: a long one is measured once, found again
    // by it.
    const QString text = box_->rows()->Shown(box_->EntryText(index.row()));
    // NotePaintedWidth schedules a new layout when this text is wider than the room the last
    // layout gave the rows.
    box_->NotePaintedWidth(widths.Width(item.font, text));
    const int length = static_cast<int>(text.size());
    int first = 0;
    int last = length;
    // A text of at most kWholeTextLength characters is drawn whole; first and last then cover all
    // of it.
    if (length > RowTextWidths::kWholeTextLength) {
      // Only the characters over the viewport, drawn where they stand: the
      // row's rectangle is made to start where the first of them does.
      // Where the text starts does not depend on it: asked on a short one,
      // as the style lays out the whole text it is given.
      QStyleOptionViewItem sample = item;
      sample.text = QStringLiteral("X");
      // The text's left edge inside the row, in viewport pixels; the row itself starts at minus
      // the horizontal scroll offset.
      const QRect text_rect =
          StyleOf(item)->subElementRect(QStyle::SE_ItemViewItemText, &sample, item.widget);
      const QRect shown = box_->viewport()->rect();
      // The viewport's span is converted to pixels from the text's start. For example, with the
      // rows scrolled 5000 px and a left text margin of 4, the span starts 4996 px into the text.
      const RowTextWidths::Part part = widths.Visible(
          item.font, text, shown.left() - text_rect.left(), shown.right() + 1 - text_rect.left());
      first = part.first;
      last = part.last;
      item.text = text.mid(first, last - first);
      // setLeft keeps the right edge, so the rectangle narrows, and the cut text is drawn at the
      // pixel where it would stand in the whole text.
      item.rect.setLeft(item.rect.left() + static_cast<int>(std::lround(part.x)));
    }
    // A short text is recorded as [0, length).
    box_->SetLastPaintedPart(first, last);
    StyleOf(item)->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
  }

 private:
  static QStyle* StyleOf(const QStyleOptionViewItem& item) {
    // Falls back to the application's style when the option names no widget.
    return item.widget != nullptr ? item.widget->style() : QApplication::style();
  }
  FileListBox* box_;
};

}  // namespace

// Marks selection changes made by the program, so they raise no user signal.
class ProgramSelection {
 public:
  // A counter rather than a flag, so guards may nest; the selectionChanged handler raises the user
  // signal only while it is zero.
  explicit ProgramSelection(FileListBox* box) : box_(box) { ++box_->program_changes_; }
  ~ProgramSelection() { --box_->program_changes_; }
  ProgramSelection(const ProgramSelection&) = delete;
  ProgramSelection& operator=(const ProgramSelection&) = delete;

 private:
  FileListBox* box_;
};

namespace {

// Entries longer than this are kept decoded, a few at a time.
constexpr std::size_t kKeptDecodedBytes = 4096;
// With kKeptDecodedBytes: entries above 4096 bytes are cached, and at most four of them at once.
constexpr std::size_t kKeptDecodedEntries = 4;

}  // namespace

// Every cached key is a view into the store's bytes, so the cache is dropped both before and after
// every reset and layout change, and after rows are inserted or removed.
FileRowsModel::FileRowsModel(QObject* parent) : QAbstractListModel(parent) {
  // An entry's bytes may move or go with any change of the rows.
  const auto forget = [this] { decoded_.clear(); };
  connect(this, &QAbstractItemModel::modelAboutToBeReset, this, forget);
  connect(this, &QAbstractItemModel::modelReset, this, forget);
  connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
  connect(this, &QAbstractItemModel::layoutChanged, this, forget);
  connect(this, &QAbstractItemModel::rowsInserted, this, forget);
  connect(this, &QAbstractItemModel::rowsRemoved, this, forget);
}

// Short entries are decoded on each call. Long ones are looked up by where their name bytes lie,
// so two entries with equal bytes at different places are cached apart. The cache is kept
// most-recent-last: showing five long entries in turn evicts the first one when the fifth arrives.
QString FileRowsModel::Shown(const EntryView& entry) const {
  const auto decode = [this, &entry] {
    // With no folder part the name is decoded directly, without being copied into whole_.
    if (entry.folder.empty()) return Decoded(entry.name);
    // whole_ is a reused buffer, so joining folder and name does not allocate anew on each call.
    whole_.clear();
    entry.AppendTo(&whole_);
    return Decoded(whole_);
  };
  if (entry.size() <= kKeptDecodedBytes) return decode();
  // An entry's name part is its own bytes: it tells the entry.
  for (auto kept = decoded_.begin(); kept != decoded_.end(); ++kept) {
    if (kept->first.data() == entry.name.data() && kept->first.size() == entry.name.size()) {
      // The hit moves to the back, so the front is always the least recently shown entry.
      std::rotate(kept, kept + 1, decoded_.end());
      return decoded_.back().second;
    }
  }
  // The least recently shown entry is dropped to make room.
  if (decoded_.size() >= kKeptDecodedEntries) decoded_.erase(decoded_.begin());
  decoded_.emplace_back(entry.name, decode());
  return decoded_.back().second;
}

// Only display, tooltip and accessible text are served; every other role, and a row past the end,
// gets an empty QVariant.
QVariant FileRowsModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole)
    return {};
  if (!index.isValid() || index.row() >= rowCount()) return {};
  return Shown(EntryText(index.row()));
}

// The persistent indexes are read after merge() has run but before they are moved, so they still
// hold the old row numbers that RowAfterMerge maps. Raising layoutAboutToBeChanged first also
// clears the decode cache and counts the selection changes that follow as the program's.
void FileRowsModel::MergeRows(const std::function<void()>& merge,
                              const std::vector<std::uint32_t>& insert_before) {
  // The hint tells views that only the order of rows along the vertical axis changes.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  merge();
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& index : before) {
    const auto row =
        EntryStore::RowAfterMerge(static_cast<std::size_t>(index.row()), insert_before);
    after.push_back(createIndex(static_cast<int>(row), 0));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Taking over the model by setParent deletes it with the list. Per-item vertical scrolling makes
// the scroll bar's value the top row, and with no eliding, long texts are reached by horizontal
// scrolling.
FileListBox::FileListBox(QWidget* parent, FileRowsModel* rows) : QListView(parent), model_(rows) {
  model_->setParent(this);
  setModel(model_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Hover events on the viewport feed hovered_row_ in viewportEvent.
  viewport()->setAttribute(Qt::WA_Hover);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTextElideMode(Qt::ElideNone);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setItemDelegate(new FileListDelegate(this));
  // After a reset the rows can shrink again to what the new texts need.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { painted_width_ = 0; });
  // Any selection change outdates the cached runs; a user change also counts as an interruption,
  // so a running SelectionBatch settles it before showing more rows.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    runs_valid_ = false;
    if (program_changes_ == 0) {
      ++interruptions_;
      emit UserSelectionChanged();
    }
  });
  // Resets and flushes move or drop selected rows.
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { runs_valid_ = false; });
  connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { runs_valid_ = false; });
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { runs_valid_ = false; });
  // Model resets and flushes change the selection too; they are the program's.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++program_changes_; });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] { --program_changes_; });
  connect(model_, &QAbstractItemModel::layoutAboutToBeChanged, this,
          [this] { ++program_changes_; });
  connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { --program_changes_; });
}

// Sorts the selection's ranges by top row and merges ranges that overlap or touch. For example,
// (3,5), (6,8), (7,10) become the single run (3,10), because 6 <= 5 + 1 and 7 <= 8 + 1.
const std::vector<std::pair<int, int>>& FileListBox::SelectedRuns() const {
  if (runs_valid_) return runs_;
  // Ranges can overlap after some Ctrl and Shift clicks: merge them.
  std::vector<std::pair<int, int>> ranges;
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    ranges.emplace_back(range.top(), range.bottom());
  }
  std::sort(ranges.begin(), ranges.end());
  runs_.clear();
  for (const auto& range : ranges) {
    if (!runs_.empty() && range.first <= runs_.back().second + 1) {
      runs_.back().second = std::max(runs_.back().second, range.second);
    } else {
      runs_.push_back(range);
    }
  }
  runs_valid_ = true;
  return runs_;
}

// The sum is taken in long long so that many large runs cannot overflow while it is being added
// up.
int FileListBox::SelectedCount() const {
  long long count = 0;
  for (const auto& [first, last] : SelectedRuns()) count += last - first + 1;
  return static_cast<int>(count);
}

int FileListBox::FirstSelectedRow() const {
  const auto& runs = SelectedRuns();
  return runs.empty() ? -1 : runs.front().first;
}

// upper_bound with (row, INT_MAX) finds the first run that starts after row, so the run before it
// is the only one that can hold row. With runs (3,10) and (20,25), row 12 lands before (20,25),
// and 10 < 12 means it is not selected.
bool FileListBox::IsSelected(int row) const {
  const auto& runs = SelectedRuns();
  auto it = std::upper_bound(runs.begin(), runs.end(), std::make_pair(row, INT_MAX));
  return it != runs.begin() && std::prev(it)->second >= row;
}

// The guard keeps this out of UserSelectionChanged and interruptions_.
void FileListBox::ClearSelection() {
  ProgramSelection program(this);
  selectionModel()->clearSelection();
}

void FileListBox::SetRangeSelected(int first, int last, bool selected) {
  // A reversed range selects nothing.
  if (first > last) return;
  SetSelection(QItemSelection(model_->index(first), model_->index(last)), selected);
}

void FileListBox::SetSelection(const QItemSelection& rows, bool selected) {
  ProgramSelection program(this);
  selectionModel()->select(rows,
                           selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int FileListBox::CurrentRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

// NoUpdate moves the focus mark without touching any selection flag.
void FileListBox::SetCurrentRow(int row) {
  ProgramSelection program(this);
  selectionModel()->setCurrentIndex(row >= 0 ? model_->index(row) : QModelIndex(),
                                    QItemSelectionModel::NoUpdate);
}

// Returns 0 when no row stands at the viewport's top-left, for example in an empty list.
int FileListBox::TopIndex() const {
  const QModelIndex top = indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : 0;
}

// The scroll bar's range can keep the row from reaching the top near the end of the list.
void FileListBox::SetTopIndex(int row) {
  if (Count() == 0) return;
  row = std::clamp(row, 0, Count() - 1);
  scrollTo(model_->index(row), QAbstractItemView::PositionAtTop);
}

// Takes the widest of the three candidates and keeps the text part as text_room_. For example,
// with sample 522, a longest text of 480, a painted width of 600 and margin 22, the width is 622
// and text_room_ is 600.
int FileListBox::RowWidth(int sample, const QFont& font, int margin) {
  const int longest = text_widths_.Width(font, model_->Shown(model_->LongestEntry()));
  const int width = std::max({sample, longest + margin, painted_width_ + margin});
  text_room_ = width - margin;
  return width;
}

// painted_width_ only grows until a reset; a new layout is asked for only when a text overruns the
// room the rows were laid out with.
void FileListBox::NotePaintedWidth(int width) {
  if (width <= painted_width_) return;
  painted_width_ = width;
  if (width > text_room_) scheduleDelayedItemsLayout();
}

void FileListBox::CommitSelection() {
  ProgramSelection program(this);
  // Without the Current flag the selection model settles what it shows.
  selectionModel()->select(QItemSelection(), QItemSelectionModel::Select);
}

// The Current flag replaces the selection model's current layer, so each call hands over the
// pass's whole shown_ and the earlier rows of the pass stay shown.
void FileListBox::ShowPassSelection(const QItemSelection& rows, bool selected) {
  ProgramSelection program(this);
  selectionModel()->select(
      rows, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                QItemSelectionModel::Current);
}

// The interrupted pass shows its gathered rows first, and interruptions_ is bumped so it settles
// the selection when it applies again.
SelectionBatch* FileListBox::BeginPass(SelectionBatch* pass) {
  SelectionBatch* outer = pass_;
  if (outer != nullptr) {
    outer->Apply();
    ++interruptions_;
  }
  pass_ = pass;
  return outer;
}

void FileListBox::ShowRunningPass() {
  if (pass_ != nullptr) pass_->Apply();
}

// Sets the interval for every pass, including passes already running.
void SelectionBatch::SetApplyIntervalMs(int ms) { apply_interval_ms = ms; }

// The interruptions count is read after BeginPass, so the bump for an interrupted pass is not
// counted against this one. Committing first leaves the current layer empty before the pass starts
// filling it.
SelectionBatch::SelectionBatch(FileListBox* box, bool selected) : box_(box), selected_(selected) {
  outer_ = box_->BeginPass(this);
  interruptions_seen_ = box_->interruptions();
  box_->CommitSelection();
}

// Shows what is left, settles it, and makes the interrupted pass, if any, the running one again.
SelectionBatch::~SelectionBatch() {
  Apply();
  box_->CommitSelection();
  box_->EndPass(outer_);
}

// Rows must arrive in increasing order. A row right after the open run extends it: Add(4), Add(5),
// Add(7) close the run 4..5 and leave 7 open.
void SelectionBatch::AddRun(int first, int last) {
  if (first_ >= 0 && first == last_ + 1) {
    last_ = last;
    return;
  }
  CloseRun();
  first_ = first;
  last_ = last;
}

void SelectionBatch::CloseRun() {
  if (first_ < 0) return;
  runs_.emplace_back(first_, last_);
  first_ = last_ = -1;
}

// Before the first Apply the timer is invalid, so the first call always applies.
void SelectionBatch::ApplyIfDue() {
  // The list shows a pass's flags as often as it shows new entries.
  if (apply_interval_ms > 0 && since_apply_.isValid() && since_apply_.elapsed() < apply_interval_ms)
    return;
  Apply();
}

// The timer restarts even when there is nothing to show. After an interruption, the user's or a
// nested pass's selection is committed and shown_ starts afresh, so the pass's next showing layers
// only its new rows on the changed selection.
void SelectionBatch::Apply() {
  since_apply_.start();
  CloseRun();
  if (runs_.empty()) return;
  if (box_->interruptions() != interruptions_seen_) {
    // The selection was changed outside this pass: keep it, and go on from
    // there.
    box_->CommitSelection();
    shown_.clear();
    interruptions_seen_ = box_->interruptions();
  }
  for (auto [top, bottom] : runs_) {
    // A run that continues the last shown range is merged into it: if shown_ ends with rows 10..20
    // and the run is 21..30, the range becomes 10..30.
    if (!shown_.isEmpty() && shown_.last().bottom() + 1 == top) {
      top = shown_.last().top();
      shown_.removeLast();
    }
    shown_.append(QItemSelectionRange(box_->rows()->index(top), box_->rows()->index(bottom)));
  }
  runs_.clear();
  box_->ShowPassSelection(shown_, selected_);
}

// Each range is clipped to the rows from the top visible row to the bottom one, and the union of
// what is left is repainted as one full-width band.
QRegion FileListBox::visualRegionForSelection(const QItemSelection& selection) const {
  // A pass of scattered rows hands over a range a row: the visible rows they
  // touch are one band across the viewport, whatever their number.
  if (selection.isEmpty() || Count() == 0) return {};
  const QRect area = viewport()->rect();
  const QModelIndex bottom_index = indexAt(QPoint(1, area.height() - 1));
  const int top = TopIndex();
  // When the rows end above the viewport's bottom, the last row closes the visible span.
  const int bottom = bottom_index.isValid() ? bottom_index.row() : Count() - 1;
  int first = INT_MAX;
  int last = -1;
  for (const QItemSelectionRange& range : selection) {
    const int from = std::max(range.top(), top);
    const int to = std::min(range.bottom(), bottom);
    if (from > to) continue;
    first = std::min(first, from);
    last = std::max(last, to);
  }
  if (first > last) return {};
  const QRect band = visualRect(model_->index(first)).united(visualRect(model_->index(last)));
  // The intersection keeps the band inside the viewport.
  return QRegion(area.left(), band.top(), area.width(), band.height()).intersected(area);
}

// Repaints only the row the pointer left and the row it entered. Presses, releases, double clicks
// and drags first show the running pass's gathered rows, so the click acts on the selection as the
// user sees it.
bool FileListBox::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
      const QModelIndex hovered =
          event->type() == QEvent::HoverLeave
              ? QModelIndex()
              : indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
      const int row = hovered.isValid() ? hovered.row() : -1;
      if (row != hovered_row_) {
        // The old hovered row may be past the end after rows were removed.
        if (hovered_row_ >= 0 && hovered_row_ < Count())
          viewport()->update(visualRect(model_->index(hovered_row_, 0)));
        hovered_row_ = row;
        if (row >= 0) viewport()->update(visualRect(hovered));
      }
      break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      ShowRunningPass();
      break;
    case QEvent::MouseMove:
      if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) ShowRunningPass();
      break;
    default:
      break;
  }
  return QAbstractItemView::viewportEvent(event);
}

// KeyDown is emitted for every key, before the list handles it, including the keys the list then
// swallows.
void FileListBox::keyPressEvent(QKeyEvent* event) {
  ShowRunningPass();
  emit KeyDown(event->key(), event->modifiers());
  // The list's own select-all is not the program's Ctrl+A: that runs only in
  // the idle state, through KeyDown.
  if (event->matches(QKeySequence::SelectAll)) {
    event->accept();
    return;
  }
  // Nor is its copy of the current row the program's Ctrl+C, which copies
  // the selected entries whole.
  if (event->matches(QKeySequence::Copy)) {
    event->accept();
    return;
  }
  // The menu key and Shift+F10 show the menu at the current row, here, so
  // both act alike on every platform.
  if (event->key() == Qt::Key_Menu ||
      (event->key() == Qt::Key_F10 &&
       (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier)) {
    // Modifiers other than Shift disqualify Shift+F10, except the keypad modifier, which is masked
    // out.
    event->accept();
    emit MenuRequested(KeyboardMenuPoint());
    return;
  }
  QAbstractItemView::keyPressEvent(event);
}

// A mouse request is mapped from screen coordinates into the list's own; a keyboard request goes
// under the current row.
void FileListBox::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (event->reason() == QContextMenuEvent::Mouse) {
    emit MenuRequested(mapFromGlobal(event->globalPos()));
  } else {
    emit MenuRequested(KeyboardMenuPoint());
  }
}

// Places the point 8 px right of the row's visible left edge and on its bottom line, mapped from
// viewport to list coordinates.
QPoint FileListBox::KeyboardMenuPoint() const {
  const QRect row = visualRect(currentIndex());
  const QRect shown = viewport()->rect();
  if (row.isEmpty() || !shown.intersects(row)) return viewport()->mapTo(this, QPoint(0, 0));
  return viewport()->mapTo(this, QPoint(std::max(row.left(), 0) + 8, row.bottom()));
}

// The last row is measured, but the delegate sizes it from the longest entry and the widest
// painted text, so any row would give the same width.
void FileListBox::MeasureRows() {
  if (Count() == 0) {
    row_size_ = QSize();
    return;
  }
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // Any row would do for the height; the delegate makes every row as wide
  // as the widest entry.
  row_size_ = itemDelegate()->sizeHint(option, model_->index(Count() - 1, 0));
  // A height of at least 1 keeps the divisions by row height in the geometry code from dividing by
  // zero.
  row_size_.setHeight(std::max(1, row_size_.height()));
}

// The overrides below call QAbstractItemView's versions, past QListView's,
// which would lay out or look up its own record of the rows.
void FileListBox::doItemsLayout() {
  // Measured first, because the base layout calls updateGeometries, which uses row_size_.
  MeasureRows();
  QAbstractItemView::doItemsLayout();
}

// An empty row size makes visualRect, RowAtY and painting return nothing until the delayed layout
// measures again.
void FileListBox::reset() {
  row_size_ = QSize();
  hovered_row_ = -1;
  QAbstractItemView::reset();
  scheduleDelayedItemsLayout();
}

// The first rows after a reset need a full layout to measure them; later insertions only grow the
// scroll ranges, since every row is one size.
void FileListBox::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  if (row_size_.isEmpty()) {
    doItemsLayout();
  } else {
    updateGeometries();
  }
  viewport()->update();
}

// The removed rows may include the longest entry, so the rows are laid out again later.
void FileListBox::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
  scheduleDelayedItemsLayout();
}

int FileListBox::ShownRowWidth() const { return std::max(row_size_.width(), viewport()->width()); }

// Rounds down: a 100 px viewport with 18 px rows shows 5 full rows.
int FileListBox::FullRowsVisible() const {
  if (row_size_.isEmpty()) return 1;
  return std::max(1, viewport()->height() / row_size_.height());
}

// Divides rounding toward minus infinity, so a point just above the viewport gives the row above
// the top: with 18 px rows, y = -1 gives -1 and y = -19 gives -2 relative to the top row. The sum
// is taken in long long and clamped to [-1, Count()].
int FileListBox::RowAtY(int y) const {
  if (row_size_.isEmpty()) return -1;
  const long long row = static_cast<long long>(verticalScrollBar()->value()) +
                        (y >= 0 ? y / row_size_.height() : -1 - (-1 - y) / row_size_.height());
  return static_cast<int>(std::clamp<long long>(row, -1, Count()));
}

int FileListBox::horizontalOffset() const { return horizontalScrollBar()->value(); }

// The scroll bar counts rows; this converts them to pixels.
int FileListBox::verticalOffset() const {
  return verticalScrollBar()->value() * std::max(0, row_size_.height());
}

// A row's top is its distance in rows from the top row times the row height: row 105 with top row
// 100 and 18 px rows stands at y = 90. A row too far away returns an empty rectangle, so the int
// coordinates never overflow.
QRect FileListBox::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model_ || row_size_.isEmpty()) return {};
  const long long top =
      static_cast<long long>(index.row() - verticalScrollBar()->value()) * row_size_.height();
  if (top < INT_MIN / 2 || top > INT_MAX / 2) return {};
  return QRect(-horizontalOffset(), static_cast<int>(top), ShownRowWidth(), row_size_.height());
}

QModelIndex FileListBox::indexAt(const QPoint& point) const {
  const int row = RowAtY(point.y());
  if (row < 0 || row >= Count()) return {};
  // Points right of the rows' width hit no row.
  if (point.x() + horizontalOffset() >= ShownRowWidth()) return {};
  return model_->index(row, 0);
}

// Measures first if needed, since row counts on screen come from the row height. EnsureVisible
// moves only as far as needed: top 100, 5 rows visible, row 107 gives a new top of 103. The scroll
// bar clamps the value to its range.
void FileListBox::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (!index.isValid() || index.model() != model_) return;
  if (row_size_.isEmpty()) doItemsLayout();
  const int row = index.row();
  const int top = verticalScrollBar()->value();
  const int rows = FullRowsVisible();
  int new_top = top;
  switch (hint) {
    case EnsureVisible:
      if (row < top) {
        new_top = row;
      } else if (row >= top + rows) {
        new_top = row - rows + 1;
      }
      break;
    case PositionAtTop:
      new_top = row;
      break;
    case PositionAtBottom:
      new_top = row - rows + 1;
      break;
    case PositionAtCenter:
      new_top = row - rows / 2;
      break;
  }
  verticalScrollBar()->setValue(new_top);
}

// The vertical range stops when the last row fills the last full row of the viewport; the
// horizontal range covers the row width beyond the viewport, scrolled one row height per step.
void FileListBox::updateGeometries() {
  const int rows = FullRowsVisible();
  verticalScrollBar()->setSingleStep(1);
  verticalScrollBar()->setPageStep(rows);
  verticalScrollBar()->setRange(0, std::max(0, Count() - rows));
  const int width = viewport()->width();
  horizontalScrollBar()->setSingleStep(std::max(1, row_size_.height()));
  horizontalScrollBar()->setPageStep(std::max(1, width));
  horizontalScrollBar()->setRange(0, std::max(0, row_size_.width() - width));
  QAbstractItemView::updateGeometries();
}

// dy comes in rows, as the scroll bar counts them, and is turned into pixels; dx is already in
// pixels.
void FileListBox::scrollContentsBy(int dx, int dy) {
  if (row_size_.isEmpty()) return;
  viewport()->scroll(dx, dy * row_size_.height());
}

// With no current row, any move goes to the first. A page is one row less than the visible rows,
// so one row stays in view across a page move; left and right leave the current row unchanged.
QModelIndex FileListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int count = Count();
  if (count == 0) return {};
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return model_->index(0, 0);
  const int row = current.row();
  const int page = std::max(1, FullRowsVisible() - 1);
  int next = row;
  switch (action) {
    case MoveUp:
    case MovePrevious:
      next = row - 1;
      break;
    case MoveDown:
    case MoveNext:
      next = row + 1;
      break;
    case MovePageUp:
      next = row - page;
      break;
    case MovePageDown:
      next = row + page;
      break;
    case MoveHome:
      next = 0;
      break;
    case MoveEnd:
      next = count - 1;
      break;
    case MoveLeft:
    case MoveRight:
      return current;
  }
  return model_->index(std::clamp(next, 0, count - 1), 0);
}

// The focus event is sent only while an accessibility client is active and the list has the focus.
void FileListBox::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // Screen readers see the list as rows of one column: a row's child index
  // is its number.
  if (QAccessible::isActive() && current.isValid() && hasFocus()) {
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current.row());
    QAccessible::updateAccessibility(&event);
  }
  QAbstractItemView::currentChanged(current, previous);
}

// Skipping QListView's version still repaints through QAbstractItemView's, which asks
// visualRegionForSelection for the region.
void FileListBox::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
  // QListView's own would list every index of the change for screen readers:
  // a million for a selection of every row.
  QAbstractItemView::selectionChanged(selected, deselected);
}

// A rectangle from a click or drag selects the whole band of rows it crosses. A point right of the
// rows selects nothing, yet the empty selection is still passed with the command, so flags such as
// Clear still act.
void FileListBox::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  const QRect area = rect.normalized();
  const int first = std::max(0, RowAtY(area.top()));
  const int last = std::min(Count() - 1, RowAtY(area.bottom()));
  const bool beside = area.left() + horizontalOffset() >= ShownRowWidth();
  QItemSelection rows;
  if (first <= last && !beside) rows.select(model_->index(first, 0), model_->index(last, 0));
  selectionModel()->select(rows, command);
}

// Paints only the rows in the damaged rectangle, building each row's state from the shared option:
// selected, focus mark on the current row, and hover.
void FileListBox::paintEvent(QPaintEvent* event) {
  if (row_size_.isEmpty() || Count() == 0) return;
  QPainter painter(viewport());
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QStyle::State state = option.state;
  const bool enabled = (state & QStyle::State_Enabled) != 0;
  const QModelIndex current = currentIndex();
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  const QRect area = event->rect();
  const int first = std::max(0, RowAtY(area.top()));
  const int last = std::min(Count() - 1, RowAtY(area.bottom()));
  QItemSelectionModel* selection = selectionModel();
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = model_->index(row, 0);
    option.rect = visualRect(index);
    option.state = state;
    if (selection->isSelected(index)) option.state |= QStyle::State_Selected;
    if (enabled) option.palette.setCurrentColorGroup(QPalette::Normal);
    if (focus && current == index) option.state |= QStyle::State_HasFocus;
    option.state.setFlag(QStyle::State_MouseOver, row == hovered_row_);
    itemDelegate()->paint(&painter, option, index);
  }
}

// A new font empties the per-character table (65536 entries, -1 meaning not yet measured) and the
// cache of measured long texts.
void RowTextWidths::Use(const QFont& font) {
  if (ready_ && font == font_) return;
  font_ = font;
  metrics_ = std::make_unique<QFontMetricsF>(font);
  advances_.assign(0x10000, -1.0f);
  measured_.clear();
  ready_ = true;
}

// A surrogate pair is measured each time as a two-unit string; every other unit's advance is
// looked up in, or added to, the table.
qreal RowTextWidths::Advance(const QString& text, int at, int* units) {
  const QChar c = text[at];
  if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
    *units = 2;
    return metrics_->horizontalAdvance(text.mid(at, 2));
  }
  *units = 1;
  float& advance = advances_[c.unicode()];
  if (advance < 0) advance = static_cast<float>(metrics_->horizontalAdvance(c));
  return advance;
}

// Long texts are cached four at a time, most recent last, and found again by their buffer. Marks
// fall on the first character boundary at or after each multiple of kStep: if a surrogate pair
// starts at 1023, the mark lands at 1025 and the next is due at 2049.
const RowTextWidths::Measured& RowTextWidths::Measure(const QString& text) {
  for (auto kept = measured_.begin(); kept != measured_.end(); ++kept) {
    if (kept->text.constData() == text.constData() && kept->text.size() == text.size()) {
      std::rotate(kept, kept + 1, measured_.end());
      return measured_.back();
    }
  }
  if (measured_.size() >= 4) measured_.erase(measured_.begin());
  Measured measured;
  measured.text = text;
  const int length = static_cast<int>(text.size());
  qreal x = 0;
  for (int at = 0, units = 1, next_mark = 0; at < length; at += units) {
    if (at >= next_mark) {
      measured.marks.emplace_back(at, x);
      next_mark = at + kStep;
    }
    x += Advance(text, at, &units);
  }
  measured.width = x;
  measured_.push_back(std::move(measured));
  return measured_.back();
}

// Short texts are measured as a whole string; long ones as their summed advances from Measure.
// Both are rounded up to whole pixels.
int RowTextWidths::Width(const QFont& font, const QString& text) {
  Use(font);
  if (text.size() <= kWholeTextLength)
    return static_cast<int>(std::ceil(metrics_->horizontalAdvance(text)));
  return static_cast<int>(std::ceil(Measure(text).width));
}

// Finds, by upper_bound on the marks' x, the last mark at or before `from`, then walks forward
// from it, so at most about kStep characters are walked before the span starts.
RowTextWidths::Part RowTextWidths::Visible(const QFont& font, const QString& text, qreal from,
                                           qreal to) {
  Use(font);
  Part part;
  const int length = static_cast<int>(text.size());
  qreal x = 0;
  int at = 0;
  if (length > kWholeTextLength) {
    // Start from the last mark at or before `from`.
    const Measured& measured = Measure(text);
    const auto after = std::upper_bound(
        measured.marks.begin(), measured.marks.end(), from,
        [](qreal value, const std::pair<int, qreal>& mark) { return value < mark.second; });
    if (after != measured.marks.begin()) std::tie(at, x) = *std::prev(after);
  }
  // The last character starting at or before `from`...
  for (int units = 1; at < length; at += units) {
    const qreal advance = Advance(text, at, &units);
    // Stops at the character that straddles `from`, so the first character drawn starts at or
    // before it.
    if (x + advance > from) break;
    x += advance;
  }
  part.first = at;
  part.x = x;
  // ...up to the first one starting at or after `to`.
  for (int units = 1; at < length && x < to; at += units) x += Advance(text, at, &units);
  part.last = at;
  return part;
}

}  // namespace zorvel::ui
