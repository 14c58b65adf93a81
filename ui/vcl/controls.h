// The controls the windows are made of, as the window logic sees them: an
// edit, a memo (with the drawing of a file's first bytes over it), a button,
// a check box, a list box, the file list, a label, a group box (the form is
// in ui/vcl/forms.h). The window logic (ui/forms/) is written once against
// these classes; each toolkit (ui/qt/, ui/win32/) defines their members on its
// own controls, and a program links exactly one toolkit.
//
// Texts are UTF-8. Sizes and positions are in pixels of the designed layout,
// relative to the parent's client area. A control belongs to its parent: the
// parent destroys it, and the form destroys everything it holds. Every
// control is created visible and enabled, in the windows' font.
//
// The events (OnClick, OnChange) are called by the toolkit when the user acts
// and, where said, when the program changes the control. They run inside the
// toolkit's message loop: the window logic guards them itself (ui/forms/
// messages.h), so an exception never reaches the toolkit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/entry_store.h"

namespace zorvel::vcl {

class TWinControl;
class TFileListBox;
class TPopupMenu;

using TNotifyEvent = std::function<void()>;

// The keys the window logic acts on, as virtual-key codes (a letter is its
// upper-case ASCII code), and the modifiers held with them.
inline constexpr int vkDelete = 0x2E;
inline constexpr int vkA = 'A';
inline constexpr int vkC = 'C';
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;
// A key pressed in a control: the key's code and the modifiers held.
using TKeyEvent = std::function<void(int key, TShiftState shift)>;

struct TBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const TBounds&, const TBounds&) = default;
};

// The parent edges a control keeps its distance to when the parent is
// resized. Without a horizontal (vertical) anchor a control keeps its left
// (top) distance; with both it stretches.
enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;

class TControl {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  // Removes the control from its parent and destroys it.
  virtual ~TControl();

  TWinControl* Parent() const { return parent_; }

  // The designed name ("Button1"), for tests and the toolkit's inspection
  // tools; never shown.
  const std::string& Name() const { return name_; }
  // Defined by the toolkit, which keeps `name` in name_ and may pass it on.
  void SetName(std::string_view name);

  // The bounds in the parent's client area. A label that sizes itself to its
  // text (TLabel) takes `left` and `top` as given and fits its size.
  void SetBounds(int left, int top, int width, int height);
  TBounds Bounds() const;

  // Placed at the current bounds for the parent's current size; from then on
  // kept at the distances `anchors` name whenever the parent is resized.
  // Default akLeft | akTop (the control never moves).
  void SetAnchors(TAnchors anchors);

  // A disabled control takes no input and is drawn greyed.
  bool Enabled() const;
  void SetEnabled(bool enabled);
  // The control's own flag: shown whenever its parent is.
  bool Visible() const;
  void SetVisible(bool visible);

  // The name screen readers announce, where the caption is not one (a list
  // box, an edit) or does not tell the control apart from others. Empty: the
  // toolkit's own (the caption).
  std::string AccessibleName() const;
  void SetAccessibleName(std::string_view name);

  // The windows' font, bold or not.
  bool Bold() const;
  void SetBold(bool bold);

  // Keeps the control's left edge at least `gap` pixels right of `leader`'s
  // right edge (a sibling), whenever `leader` changes size or place: a value
  // label wider than its designed room pushes the caption after it to the
  // right instead of running under it. The control's anchored place still
  // holds when it is further right. A control anchored to both the left and
  // the right edge keeps its right edge and narrows instead.
  void SetFollows(TControl* leader, int gap);

  // The same downwards: keeps the control's top edge at least `gap` pixels
  // below `leader`'s bottom edge (a sibling), whenever `leader` changes size
  // or place: a wrapped label that needs more lines than its designed room
  // holds (a font wider than the designed one) pushes what stands under it
  // down instead of covering it. Its designed top holds while the leader
  // leaves that room, and it comes back there when the leader shrinks. A
  // control anchored to both the top and the bottom edge keeps its bottom
  // edge and shortens instead. Independent of SetFollows: a control may
  // follow one leader to its left and one above it.
  void SetFollowsBelow(TControl* leader, int gap);

  // Puts the control last among its siblings in the order screen readers
  // read a parent's children (and on top of them where they overlap).
  void BringToFront();

  // The tooltip shown while the pointer rests on the control (or on a label
  // inside it that has none of its own); empty: none.
  std::string Hint() const;
  void SetHint(std::string_view hint);

  // The toolkit's object behind the control; only the toolkit's own code
  // knows what it holds.
  struct Native;
  Native* native() const { return native_; }

 protected:
  // Takes ownership of `native` and joins `parent` (none: a form). The
  // constructors of the control classes below are the toolkit's: each makes
  // its own control and passes it here.
  TControl(TWinControl* parent, Native* native);

  // Destroys `native` and the toolkit's control in it; the destructor calls
  // it after the children are gone. Defined by the toolkit.
  static void ReleaseNative(Native* native);

 private:
  friend class TWinControl;
  TWinControl* parent_;
  Native* native_;
  std::string name_;
};

// A control that can hold the focus and other controls.
class TWinControl : public TControl {
 public:
  // Destroys the children first, the last created first.
  ~TWinControl() override;

  // Moves the keyboard focus to the control (when its window is active, at
  // once; otherwise when the window next is).
  void SetFocus();
  bool Focused() const;
  // Whether Tab stops at the control; default true for those that take
  // input. A control without a tab stop takes the focus by a click only.
  bool TabStop() const;
  void SetTabStop(bool stop);

  const std::vector<TControl*>& Controls() const { return children_; }

 protected:
  TWinControl(TWinControl* parent, Native* native);

 private:
  friend class TControl;
  std::vector<TControl*> children_;
};

// A one-line entry box.
class TEdit : public TWinControl {
 public:
  explicit TEdit(TWinControl* parent);

  std::string Text() const;
  // Sets the text whole, however long, whatever the typing limit. A text that
  // differs from the one shown fires OnChange; an unchanged text fires
  // nothing and repaints nothing.
  void SetText(std::string_view text);

  // The most characters typing can bring the box to; 0 (the default): no
  // limit. It binds typing only: text set by the program is kept whole, and
  // can then be edited down but never made longer by typing.
  int MaxLength() const;
  void SetMaxLength(int limit);

  // A read-only box shows its text (selectable, copyable) but takes no
  // typing.
  bool ReadOnly() const;
  void SetReadOnly(bool read_only);

  // The text changed: typed, pasted, cut, or set by the program.
  TNotifyEvent OnChange;
};

// A box of text of any number of lines ("\n" between them), scrolled when
// they do not fit; read-only, it shows its text (selectable, copyable) but
// takes no typing. Over its text it can draw a file's first bytes (the
// designed content box of the main window).
class TMemo : public TWinControl {
 public:
  explicit TMemo(TWinControl* parent);

  std::string Text() const;
  // Sets the text whole. An unchanged text changes nothing, not even the
  // drawing; a changed one removes the drawing.
  void SetText(std::string_view text);

  bool ReadOnly() const;
  void SetReadOnly(bool read_only);

  // Draws `bytes` (260 of them, as read from the file: any byte values, zero
  // bytes included) as one unwrapped line in "ＭＳ ゴシック" (or the system's
  // monospaced Japanese font where it is missing), black on an opaque white
  // cell, at (1, 1) of the box's client area, clipped by its edge; the bytes
  // are decoded as the system's ANSI code page (Linux: the locale's codec).
  // The box's own text stays beneath, unchanged. The drawing goes at the
  // box's next text change, resize, hide or show, or WipeBytes().
  void DrawBytes(std::string_view bytes);
  // Removes the drawing at once; nothing when there is none.
  void WipeBytes();
  // The bytes the drawing shows now; empty when there is none.
  std::string DrawnBytes() const;
};

// A push button. Space and Enter click the focused button; Enter elsewhere
// clicks the form's default button, else nothing. Escape clicks the form's
// cancel button.
class TButton : public TWinControl {
 public:
  explicit TButton(TWinControl* parent);

  std::string Caption() const;
  void SetCaption(std::string_view caption);

  // The form's default button (drawn so), which Enter clicks wherever the
  // focus is but on another button. Default off.
  bool Default() const;
  void SetDefault(bool is_default);
  // The form's cancel button, which Escape clicks. Default off.
  bool Cancel() const;
  void SetCancel(bool is_cancel);

  // Clicks the button as the user would: fires OnClick when it is enabled.
  void Click();

  TNotifyEvent OnClick;
};

class TCheckBox : public TWinControl {
 public:
  explicit TCheckBox(TWinControl* parent);

  std::string Caption() const;
  void SetCaption(std::string_view caption);

  bool Checked() const;
  // Fires nothing.
  void SetChecked(bool checked);

  // The user toggled the box.
  TNotifyEvent OnClick;
};

// A list of text items in the order added. It shows each item whole: an
// item wider than the list's room (with its scroll bar) widens the list
// beyond its bounds as set, and what follows it (SetFollows) moves; without
// such items it has its bounds as set.
class TListBox : public TWinControl {
 public:
  explicit TListBox(TWinControl* parent);

  int Count() const;
  // The item at `index` (0 <= index < Count()).
  std::string Item(int index) const;
  void Add(std::string_view item);
  // Adds `items` at the end, in order, as one change of the list: its cost
  // grows with the number of items alone (Add() after Add() makes the list
  // lay out its items again each time).
  void AddItems(const std::vector<std::string>& items);
  // Removes the item at `index`; the items after it move up one.
  void Delete(int index);
  void Clear();

  // With multiple selection the user selects any set of items (click, Shift
  // and Ctrl with a click or the arrow keys); without it one at most.
  // Default off.
  bool MultiSelect() const;
  void SetMultiSelect(bool multi);
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  int SelCount() const;
  // The item with the focus mark, -1 when none.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // The user changed the selection.
  TNotifyEvent OnClick;
};

// Where the file list's rows come from: the window logic's store, which
// holds the entries. The list never copies them; it asks for the rows it
// shows (and for what screen readers read) when it needs them.
class TFileListSource {
 public:
  virtual ~TFileListSource() = default;
  // The number of rows the store has handed to the list (see
  // TFileListBox::RowsInserted); may be millions.
  virtual int RowCount() const = 0;
  // The entry of `row` (0 <= row < RowCount()) as the platform layer names
  // the file: bytes on Linux (shown decoded with the locale's codec), UTF-8
  // on Windows, in two parts (folder and name). Valid until the store next
  // changes.
  virtual EntryView RowText(int row) const = 0;
};

// The list of found files: owner data (the list holds no strings: every row
// text comes from its source), up to millions of rows, one line each, never
// sorted by the list itself. Extended multiple selection: the user selects
// with clicks, Shift and Ctrl with a click or the arrow keys. Selection flags
// are kept as ranges: reading or setting them never costs a call per row.
//
// The list does nothing itself on Delete or Ctrl+A: they reach OnKeyDown
// only, and the window logic decides.
class TFileListBox : public TWinControl {
 public:
  explicit TFileListBox(TWinControl* parent);

  // The store the rows come from (not owned; it outlives the list). Set once,
  // before the first RowsInserted(); the list starts empty.
  void SetSource(const TFileListSource* source);

  // The rows shown: the source's RowCount() at the last RowsInserted() or
  // RowsCleared().
  int Count() const;

  // The source has merged new rows among those shown. `insert_before` holds,
  // for each new row in the new order, how many of the rows shown before
  // sort before it (non-decreasing; an old row r moves to r + the number of
  // values <= r), as EntryStore::Merge() reports it; empty when the list
  // showed no rows. The selection flags, the current entry and the first
  // visible row move with their rows; new rows are not selected. Repaints
  // later, never synchronously. Fires no OnClick.
  void RowsInserted(const std::vector<std::uint32_t>& insert_before);
  // The source was emptied: no rows, no selection, no current entry, the
  // horizontal extent back to nothing. Fires no OnClick.
  void RowsCleared();

  // The horizontal scroll range reaches the end of `entry`'s text (an entry
  // as RowText() gives it, the one with the most bytes), or of the widest
  // row the list has painted when that is wider. Called as entries arrive.
  void SetLongestEntry(std::string_view entry);

  // The selection flags. SelCount() and FirstSelected() cost at most one pass
  // over the selected ranges. A long loop sets them through a TSelectionPass,
  // which shows the rows gathered so far a few times a second.
  int SelCount() const;
  bool Selected(int row) const;
  // The first selected row, -1 when none.
  int FirstSelected() const;
  // Sets the flags of every row in `runs` (inclusive [first, last] pairs,
  // sorted and disjoint, within 0..Count()-1) to `selected`, the others
  // unchanged, in one change whose cost follows the number of ranges, not
  // of rows. Fires no OnClick.
  void SetRunsSelected(const std::vector<std::pair<int, int>>& runs, bool selected);
  void SelectAll();
  void ClearSelection();

  // The entry with the focus mark (the current entry), -1 when none. Setting
  // it changes no selection flag.
  int ItemIndex() const;
  void SetItemIndex(int row);

  // The first row visible at the top; 0 when the list is empty.
  int TopIndex() const;
  // Scrolls so that `row` (clamped to the rows) is the first visible one, as
  // far as the scroll range allows.
  void SetTopIndex(int row);

  // The user changed the selection (mouse or keyboard); changes made by the
  // program never fire it.
  TNotifyEvent OnClick;
  // A key pressed while the list has the focus, before the list handles it.
  TKeyEvent OnKeyDown;

  // The menu the list shows (not owned; none by default): on a right click
  // at the mouse, on the menu key or Shift+F10 at the current row (the top
  // of the list when no row is current or it is scrolled away). A right
  // click on a row that is not selected first selects only that row and
  // makes it current, as a left click would (OnClick fires).
  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* menu) { popup_menu_ = menu; }

 private:
  TPopupMenu* popup_menu_ = nullptr;
};

// The selection flags one long loop sets (or clears) in the file list, row
// after row in increasing order, shown while the loop runs: the rows marked
// so far are handed to the list as ranges, each showing costing one pass over
// the ranges, never a call per row. A change of the selection by the user in
// the meantime is kept: the rows marked before it are shown before the
// user's input is handled, and the pass goes on from the changed selection.
// A pass begun while another runs (a rule clicked while Ctrl+A runs)
// interrupts it the same way. Defined by the toolkit; fires no OnClick.
class TSelectionPass {
 public:
  TSelectionPass(TFileListBox* list, bool selected);
  // Shows every row marked.
  ~TSelectionPass();
  TSelectionPass(const TSelectionPass&) = delete;
  TSelectionPass& operator=(const TSelectionPass&) = delete;

  // Marks `row`, greater than every row marked before.
  void Add(int row);
  // Shows the rows marked so far.
  void Apply();
  // Apply() when the last showing is long enough ago (a few times a second):
  // a pass of many scattered rows must not pay a showing at every yield.
  void ApplyIfDue();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A text on the window's background. Sized to its text: without word wrap
// as wide and high as the text; with it, as wide as set and at least as high
// as its lines at that width. A label given an accessible name shows a value:
// screen readers read that name, and the caption as its value; it is drawn
// in the values' font (the windows' font, or a fallback whose digits are
// half-width as the designed font's are, so a date with seconds fits its
// designed room).
class TLabel : public TControl {
 public:
  explicit TLabel(TWinControl* parent);

  std::string Caption() const;
  // The label fits its size to the new caption.
  void SetCaption(std::string_view caption);

  // Wrapped at word boundaries (and between Japanese characters) within its
  // width, top-left aligned.
  bool WordWrap() const;
  void SetWordWrap(bool wrap);
};

// A captioned frame around other controls, its caption on the frame line.
class TGroupBox : public TWinControl {
 public:
  explicit TGroupBox(TWinControl* parent);

  std::string Caption() const;
  void SetCaption(std::string_view caption);
};

// One choice of several: the radio buttons of one parent (a group box) are
// one group, of which one at most is checked. The user checks one by a click
// (or the arrow keys), which unchecks the others.
class TRadioButton : public TWinControl {
 public:
  explicit TRadioButton(TWinControl* parent);

  std::string Caption() const;
  void SetCaption(std::string_view caption);

  bool Checked() const;
  // Checking one unchecks the other radio buttons of its parent. Fires
  // nothing.
  void SetChecked(bool checked);

  // The user checked the button.
  TNotifyEvent OnClick;
};

// One item of a popup menu: a caption, whether it can be chosen, and what
// choosing it does.
class TMenuItem {
 public:
  explicit TMenuItem(std::string_view caption) : caption_(caption) {}
  TMenuItem(const TMenuItem&) = delete;
  TMenuItem& operator=(const TMenuItem&) = delete;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string_view caption) { caption_ = caption; }
  // A disabled item is shown greyed and cannot be chosen.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  // Chooses the item as the user would: fires OnClick when it is enabled.
  void Click();

  TNotifyEvent OnClick;

 private:
  std::string caption_;
  bool enabled_ = true;
};

// A menu shown over a control (a list's right click, its menu key), its
// items in the order added. The items are plain data: the toolkit builds its
// own menu from them each time the menu is shown, after OnPopup, so a handler
// there can enable and disable them for the moment.
class TPopupMenu {
 public:
  TPopupMenu() = default;
  TPopupMenu(const TPopupMenu&) = delete;
  TPopupMenu& operator=(const TPopupMenu&) = delete;

  // Adds an item at the end; the menu owns it.
  TMenuItem* Add(std::string_view caption, TNotifyEvent on_click = {});
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Item(int index) const { return items_[static_cast<std::size_t>(index)].get(); }

  // Fires OnPopup, then shows the menu with its top-left corner at (`x`, `y`)
  // of `control`'s client area (moved as needed to fit the screen) and
  // returns; the item the user chooses is clicked (TMenuItem::Click). On
  // Win32 the menu runs its own loop and this returns once it closes; on Qt
  // it returns at once. Defined by the toolkit.
  void Popup(TWinControl* control, int x, int y);

  // The menu is about to show.
  TNotifyEvent OnPopup;

 private:
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

}  // namespace zorvel::vcl
