// The controls the windows are made of, as the window logic sees them: an
// edit, a button, a check box, a list box, a label, a group box (the form is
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

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvel::vcl {

class TWinControl;

using TNotifyEvent = std::function<void()>;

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

// A push button. Space and Enter click the focused button; no button is a
// default button, so Enter elsewhere does nothing.
class TButton : public TWinControl {
 public:
  explicit TButton(TWinControl* parent);

  std::string Caption() const;
  void SetCaption(std::string_view caption);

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

// A list of text items in the order added.
class TListBox : public TWinControl {
 public:
  explicit TListBox(TWinControl* parent);

  int Count() const;
  // The item at `index` (0 <= index < Count()).
  std::string Item(int index) const;
  void Add(std::string_view item);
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

// A text on the window's background. Sized to its text: without word wrap
// as wide and high as the text; with it, as wide as set and at least as high
// as its lines at that width. A label given an accessible name shows a value:
// screen readers read that name, and the caption as its value.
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

}  // namespace zorvel::vcl
