// The file list (ListBox1): a model over the entry store and the view that
// shows it. Entries are byte strings; only the visible rows are decoded.
#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QItemSelection>
#include <QListView>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_store.h"

namespace zorvel::ui {

class SelectionBatch;

// How wide a row's text stands in one font, and which of its characters a
// span of it holds, so that a row is painted only where it can be seen. A
// text of up to kWholeTextLength characters is measured whole, as it is
// drawn; a longer one (a path thousands of folders deep, megabytes long) as
// the sum of its characters' advances, read from a table per font, so that
// neither measuring nor painting it ever shapes the whole text.
class RowTextWidths {
 public:
  static constexpr int kWholeTextLength = 1024;

  // The width of `text` in `font`, in whole pixels, rounded up.
  int Width(const QFont& font, const QString& text);

  // The characters [first, last) of `text` drawn across the span [from, to)
  // (pixels from the text's start), never splitting a surrogate pair, and
  // where the first of them starts (x <= from).
  struct Part {
    int first = 0;
    int last = 0;
    qreal x = 0;
  };
  Part Visible(const QFont& font, const QString& text, qreal from, qreal to);

 private:
  // A long text measured once: its width, and where every kStep-th unit
  // starts (a character boundary at or after it), so that finding a span
  // walks at most kStep characters more than the span holds. The text is
  // held, so its buffer, by which it is found again, stays its own.
  static constexpr int kStep = 1024;
  struct Measured {
    QString text;
    qreal width = 0;
    std::vector<std::pair<int, qreal>> marks;  // unit index, x
  };
  const Measured& Measure(const QString& text);
  // The advance of the character at `at` (a surrogate pair counts as one,
  // of two units: `*units`).
  qreal Advance(const QString& text, int at, int* units);
  void Use(const QFont& font);

  QFont font_;
  bool ready_ = false;
  std::unique_ptr<QFontMetricsF> metrics_;
  std::vector<float> advances_;     // per UTF-16 unit outside the surrogates; < 0: not measured
  std::vector<Measured> measured_;  // most recent last
};

// The rows a FileListBox shows: byte strings, decoded only when shown.
class FileRowsModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit FileRowsModel(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  // `entry` decoded for display. The last few long entries are kept decoded
  // until the rows change, so that repainting a row of megabytes does not
  // decode it again.
  QString Shown(const EntryView& entry) const;

  // The entry of `row` (0 <= row < rowCount()).
  virtual EntryView EntryText(int row) const = 0;
  // The entry the rows are laid out wide enough for: the one with the most
  // bytes.
  virtual std::string_view LongestEntry() const = 0;

 protected:
  // Runs `merge`, which puts new rows among the rows shown (`insert_before`
  // then holding, for each new row, how many old rows sort before it), as a
  // layout change that moves the persistent indexes (current entry,
  // selection) with their entries.
  void MergeRows(const std::function<void()>& merge,
                 const std::vector<std::uint32_t>& insert_before);

 private:
  // Entries kept decoded, known by their name part's bytes; most recent last.
  mutable std::vector<std::pair<std::string_view, QString>> decoded_;
  mutable std::string whole_;  // an entry's text put together to be decoded
};

// The list control: extended multi-selection, a current entry, a first
// visible entry. Selections are set as ranges, never one row per call.
// Every row has the same size, one row below the other, so where a row
// stands is a multiplication: new rows cost no layout pass over the rows
// before them, however many there are. The vertical scroll bar counts rows.
// It is a QListView for what sees it from outside (screen readers read it as
// a list), but places, paints and scrolls its rows itself: QListView's own
// layout records every row's position after each change of the rows.
class FileListBox : public QListView {
  Q_OBJECT

 public:
  // Shows `rows` (owned from then on).
  FileListBox(QWidget* parent, FileRowsModel* rows);

  FileRowsModel* rows() const { return model_; }
  int Count() const { return model_->rowCount(); }
  EntryView EntryText(int row) const { return model_->EntryText(row); }

  int SelectedCount() const;
  bool IsSelected(int row) const;
  // The first selected row, or -1.
  int FirstSelectedRow() const;
  // Sets the selection flags of rows first..last (inclusive) to `selected`.
  void SetRangeSelected(int first, int last, bool selected);
  // Applies `rows` (merged contiguous ranges) in one call.
  void SetSelection(const QItemSelection& rows, bool selected);

  // Removes every selection flag.
  void ClearSelection();

  // Changes of the selection made outside the running pass so far: the
  // user's, and a pass started inside it.
  int interruptions() const { return interruptions_; }
  // Makes the selection a pass has shown part of the list's settled selection.
  void CommitSelection();
  // Shows `rows` (growing from call to call within one pass) as selected or
  // cleared on top of the settled selection.
  void ShowPassSelection(const QItemSelection& rows, bool selected);

  int CurrentRow() const;
  // Puts the focus mark on `row` (-1: none), changing no selection flag.
  void SetCurrentRow(int row);
  int TopIndex() const;
  void SetTopIndex(int row);

  // The width every row is laid out at, so the horizontal scroll range
  // reaches the end of the widest entry: the longest entry's text width, or
  // the widest text painted so far when that is wider (a shorter entry of
  // wider characters), at least `sample` (the row size the view asked for).
  int RowWidth(int sample, const QFont& font, int margin);
  // A painted row's text is `width` wide: widens the rows when it is wider
  // than they are.
  void NotePaintedWidth(int width);
  // The widths of the rows' texts, as they are measured and painted.
  RowTextWidths& text_widths() { return text_widths_; }
  // The characters [first, last) of the row painted last (a long row is
  // painted only where it shows).
  std::pair<int, int> last_painted_part() const { return last_painted_part_; }
  void SetLastPaintedPart(int first, int last) { last_painted_part_ = {first, last}; }
  // Lays the rows out again, later: the longest entry has changed.
  void RelayoutRows() { scheduleDelayedItemsLayout(); }

  QRect visualRect(const QModelIndex& index) const override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint& point) const override;
  void doItemsLayout() override;
  void reset() override;

 signals:
  // A change of the selection made by the user (mouse or keyboard); changes
  // made by the program do not raise it.
  void UserSelectionChanged();
  // A key pressed in the list, before the list handles it.
  void KeyDown(int key, Qt::KeyboardModifiers modifiers);
  // The user asked for the list's menu (right click, the menu key,
  // Shift+F10), to be shown at `at` in the list's own coordinates.
  void MenuRequested(QPoint at);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  void rowsInserted(const QModelIndex& parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  // Tells screen readers which row has the focus mark.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex&) const override { return false; }
  void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
  // The rows of `selection` that are visible, as one band across the
  // viewport: what a change of their flags repaints.
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;

 private:
  friend class ProgramSelection;
  friend class SelectionBatch;
  // The running pass is `pass` from now on; returns the pass it interrupts
  // (or null), whose rows gathered so far are shown first.
  SelectionBatch* BeginPass(SelectionBatch* pass);
  void EndPass(SelectionBatch* outer) { pass_ = outer; }
  // Before the user's input reaches the list: the running pass's rows
  // gathered so far are shown, so the input acts on them as the user sees
  // them, and never gets undone by them later.
  void ShowRunningPass();
  // The selection as sorted, disjoint [first, last] runs, rebuilt when the
  // selection has changed since it was last read.
  const std::vector<std::pair<int, int>>& SelectedRuns() const;
  // The row at viewport height `y`, beyond the rows when below the last one.
  int RowAtY(int y) const;
  // The rows wholly visible at once (at least one).
  int FullRowsVisible() const;
  // How wide a row stands on the screen: as wide as every row, or as the
  // viewport when that is wider (a click right of a short entry hits it).
  int ShownRowWidth() const;
  // Asks the delegate for the size of the rows.
  void MeasureRows();
  // Where the menu shown from the keyboard goes: under the current row, or
  // the list's top-left corner when no row is current or it is out of view.
  QPoint KeyboardMenuPoint() const;

  FileRowsModel* model_;
  int program_changes_ = 0;
  int interruptions_ = 0;
  SelectionBatch* pass_ = nullptr;
  int painted_width_ = 0;  // the widest row text painted since the list was cleared
  RowTextWidths text_widths_;
  std::pair<int, int> last_painted_part_;
  mutable int text_room_ = 0;  // the text width the rows of the last layout hold
  QSize row_size_;             // every row's size; empty before the first layout
  int hovered_row_ = -1;
  mutable std::vector<std::pair<int, int>> runs_;
  mutable bool runs_valid_ = false;
};

// The selection flags one pass sets (or clears), applied as ranges: the rows
// gathered so far are handed to the list as one growing selection, so each
// application costs one pass over the ranges and never merges every new range
// with every old one. A selection change by the user in the meantime is kept:
// the rows gathered before it are shown before the user's input is handled,
// and the pass then goes on from the changed selection. A pass started inside
// another (a rule clicked while Ctrl+A runs) interrupts it the same way.
class SelectionBatch {
 public:
  SelectionBatch(FileListBox* box, bool selected);
  ~SelectionBatch();

  // How often a pass shows its rows at the most (tests use 0: at every
  // ApplyIfDue()).
  static void SetApplyIntervalMs(int ms);
  SelectionBatch(const SelectionBatch&) = delete;
  SelectionBatch& operator=(const SelectionBatch&) = delete;

  // Marks `row`; rows are marked in increasing order.
  void Add(int row) { AddRun(row, row); }
  // Marks rows first..last (inclusive), after every row marked before.
  void AddRun(int first, int last);
  // Shows the rows marked so far.
  void Apply();
  // Apply(), when the last one is long enough ago: each costs a pass over
  // every range shown, so a pass of many scattered rows shows them a few
  // times a second, not at every yield.
  void ApplyIfDue();

 private:
  FileListBox* box_;
  bool selected_;
  void CloseRun();

  QItemSelection shown_;                   // every range handed to the list by this pass
  std::vector<std::pair<int, int>> runs_;  // closed runs not handed over yet
  int first_ = -1;                         // the open run
  int last_ = -1;
  int interruptions_seen_ = 0;
  SelectionBatch* outer_ = nullptr;  // the pass this one interrupted
  QElapsedTimer since_apply_;
};

}  // namespace zorvel::ui
