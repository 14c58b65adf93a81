// What the Win32 toolkit keeps behind each control of the control layer, and
// the helpers its parts share. Only ui/win32/ includes this.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h:
#include <shtypes.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"

struct IDataObject;
struct IDropTarget;

namespace zorvel::vcl {

enum class NativeKind {
  kForm,
  kGroupBox,
  kEdit,
  kMemo,
  kButton,
  kCheckBox,
  kListBox,
  kFileList,
  kLabel,
  kRadioButton
};

struct TControl::Native {
  NativeKind kind;
  HWND hwnd = nullptr;  // the control's window (for a group box: its container)
  TControl* owner = nullptr;
  bool visible = true;
  bool bold = false;
  bool word_wrap = false;     // labels
  bool multi_select = false;  // list boxes
  int max_length = 0;         // edits: the typing limit, 0 for none
  TAnchors anchors = akLeft | akTop;
  // The distances to the parent's right and bottom edges when anchored.
  int right_gap = 0;
  int bottom_gap = 0;
  std::string accessible_name;
  // Forms.
  TBorderStyle border = TBorderStyle::bsDialog;
  int min_client_width = 0;
  int min_client_height = 0;
  bool modal_running = false;
  // Forms: the control given the focus while the form was hidden, focused
  // when it is shown.
  TWinControl* pending_focus = nullptr;
  // Buttons: the form's default button (Enter), its cancel button (Escape).
  bool default_button = false;
  bool cancel_button = false;
  // The dots per inch the form and its controls are drawn at: the design's
  // pixels are those of 96 (win32::Scaled).
  int dpi = 96;
  // A control kept right of another's right edge (SetFollows): its leader,
  // the gap, and the left edge it was placed at; and a leader's followers.
  TControl* leader = nullptr;
  int follow_gap = 0;
  int placed_left = 0;
  // The same downwards (SetFollowsBelow): the leader above, the gap, the top
  // edge it was placed at; and a leader's followers below it.
  TControl* leader_above = nullptr;
  int below_gap = 0;
  int placed_top = 0;
  std::vector<TControl*> followers_below;
  // List boxes: the width SetBounds gave, which an item wider than it
  // widens.
  int placed_width = 0;
  // The widest item's width in pixels as last measured; -1 when unknown.
  int widest_item = -1;
  std::vector<TControl*> followers;
  // Memos: the bytes drawn over the text (DrawBytes), empty when none.
  std::string drawn_bytes;
  // File lists.
  const TFileListSource* source = nullptr;
  int rows = 0;
  int extent = 0;               // the horizontal extent in pixels
  bool program_change = false;  // selection changes of the program's own
  // The selected rows as sorted, disjoint, inclusive ranges, and the current
  // row: the list view asks for both (its callback mask) and keeps neither,
  // so the clicks and keys that select act on these (file_list.cpp).
  std::vector<std::pair<int, int>> selection;
  int focused = -1;
  // Where the user's next Shift selection starts: the row last clicked or
  // moved to without Shift.
  int anchor = -1;
  // The innermost selection pass running on the list, null when none.
  TSelectionPass::Impl* pass = nullptr;
  // The tab order's pairs as SetTabOrder gave them: each second control
  // follows the first.
  std::vector<std::pair<TWinControl*, TWinControl*>> tab_pairs;
  // File lists: the row count the list view was last given and when
  // (GetTickCount64); rows added below the view are counted later
  // (file_list.cpp).
  int counted_rows = 0;
  ULONGLONG counted_at = 0;
  // The tooltip (SetHint); forms hold the one tooltip window of their
  // controls.
  std::string hint;
  HWND tooltip = nullptr;
  // Forms: what takes the files dragged over them (drop.cpp), and the paths
  // of a drop waiting to be handed on (kDroppedFilesMessage).
  IDropTarget* drop_target = nullptr;
  std::vector<std::string> dropped;
};

namespace win32 {

// UTF-8 and the UTF-16 of the W calls.
std::wstring Wide(std::string_view utf8);
std::string Utf8(const wchar_t* text, std::size_t length);
std::string Utf8(const std::wstring& text);

// The text a message box `box` draws, its lines broken where they wrap (CR
// LF between them). The text control itself holds the message as written,
// which is what a screen reader reads.
std::wstring DrawnTextOf(HWND box);

// The file system path of the folder the shell's `item` names, whole at any
// length: as the shell gives it where that names the item itself, else
// built from the nearest folder above that it does give whole and the names
// of the elements below. Nothing when neither names an existing folder (an
// item outside the file system): never the path of another folder.
std::optional<std::wstring> FolderPathOf(PCIDLIST_ABSOLUTE item);

// The part of `path` Explorer can show (shorter than MAX_PATH): `path`
// itself when it is short enough, else its deepest folder that is, and the
// rest of the path below it. Empty when no folder of it is short enough.
std::pair<std::wstring, std::wstring> ShowablePart(const std::wstring& path);

// Sizes and places. The window logic and Bounds() speak in the design's
// pixels, those of 96 dots per inch; the windows are drawn in as many more
// pixels as their monitor has dots: each designed length times dpi / 96, at
// the native calls only. Places on the screen (SetDesignedPosition) are not
// lengths and stay as given.
int Scaled(int designed, int dpi);
int Designed(int pixels, int dpi);

// The dots per inch of the window `hwnd` belongs to: its form's, as last
// told by the system (WM_DPICHANGED); the system's for a window of no form.
int DpiOf(HWND hwnd);

// The system's DPI for the window `hwnd`: GetDpiForWindow where the system
// has it, the screen's LOGPIXELSX otherwise.
int SystemDpi(HWND hwnd);

// The size a window's frame (borders, caption) adds to its client area, as
// the system draws it now.
SIZE FrameSize(HWND hwnd);

// A Japanese font `face` of 12 designed pixels at `dpi`, the system's nearest
// where it is missing (`pitch`: DEFAULT_PITCH, or FIXED_PITCH | FF_MODERN for
// a monospaced one). Made once for each face, weight and dpi, kept for the
// program's life.
HFONT JapaneseFont(const wchar_t* face, bool bold, BYTE pitch, int dpi);

// The windows' font ("ＭＳ Ｐゴシック", 12 designed pixels), plain or bold,
// at the DPI of the window `hwnd`.
HFONT WindowFont(bool bold, HWND hwnd);

// Makes the windows' font ask for `face` instead, for the controls made from
// then on, and returns the face asked for until now. For tests: the layout
// must hold in whatever font the system gives for the designed one (a wider
// one where that font is missing).
std::wstring SetWindowFontFace(std::wstring face);

// The form takes the dots per inch `dpi` (WM_DPICHANGED): every control it
// holds is placed and sized again from its designed bounds, in fonts of the
// new size, and the form takes `suggested` (screen pixels), the system's
// rectangle for it.
void ChangeDpi(TForm* form, int dpi, const RECT& suggested);

// The window class of forms and group-box containers: routes the
// notifications of the controls they hold to those controls' events.
const wchar_t* ContainerClass();

// Makes the control's window lead back to it (ControlOf): every toolkit
// constructor calls it.
void Attach(TControl* control);

// The control whose window is `hwnd`, or null.
TControl* ControlOf(HWND hwnd);

// The text of a window as UTF-8.
std::string WindowText(HWND hwnd);

// Handles the keys every form shares before the window they go to sees them:
// Tab between controls, Enter clicking the focused push button, Escape doing
// nothing. True when the message was handled.
bool PreTranslate(MSG* message);

// Runs the program's message loop until Terminate() (or a WM_QUIT from
// elsewhere) ends it.
void RunMessageLoop();

// Moves the controls that follow `control` (SetFollows, SetFollowsBelow)
// after it changed size or place.
void PlaceFollowers(TControl* control);

// The notifications of a file list (WM_NOTIFY from its list view) and of a
// memo's drawing; true when handled, with the result in `*result`.
bool FileListNotify(TControl* list, NMHDR* header, LRESULT* result);

// How long rows added below a file list's view may wait before its list
// view counts them (1,000 ms; tests set their own).
void SetFileListCountIntervalMs(unsigned ms);

// Makes the list box `list` wide enough to show its widest item whole in
// its font, beside its scroll bar when it shows one, and never narrower than
// SetBounds made it; moves what follows it.
void FitListBox(TControl* list, int added = -1);
// A push button widened to its caption in the font it is drawn in (never
// narrower than placed); what follows it is pushed.
void FitButton(TControl* button);

// Places the children of `container` that have anchors for its new size.
void ApplyAnchors(TWinControl* container);

// The control's tooltip (its hint) in its form's tooltip window: shown
// anew, or removed (before the control goes).
void ShowHint(TControl::Native* native);
void RemoveHint(TControl::Native* native);

// Files dropped on a form (drop.cpp). The form's drop target, made with the
// form and registered with the system where OLE is set up; it takes the
// paths of a drag's shell ID list ("Shell IDList Array", which alone holds
// paths of any length) or else of its CF_HDROP, and hands them to the form's
// DropFiles() once the drop has ended, by posting kDroppedFilesMessage.
void MakeDropTarget(TForm* form);
void ReleaseDropTarget(TControl::Native* form);
IDropTarget* DropTargetOf(TForm* form);
inline constexpr UINT kDroppedFilesMessage = WM_APP + 2;
// The paths a drag holds, as the file system names them (UTF-8); empty when
// it holds no file or folder.
std::vector<std::string> DraggedPaths(IDataObject* data);

}  // namespace win32
}  // namespace zorvel::vcl
