// The main window: folder box, file list, the operation buttons, the
// information panel and the cancel button.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/deletion.h"
#include "ui/forms/file_list_store.h"
#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"

namespace zorvel::ui {

class DeletionRun;

// The folder dialog: shows it for `owner` with `title`. Mode 1 opens it with
// no folder preselected; any other mode (the program's: mode 0) has
// BrowseCallback preselect the folder that `*path` holds. Returns 1 and
// stores the chosen folder in `*path` when the user confirmed one, else 0 and
// leaves `*path` unchanged.
int BrowseForFolder(vcl::TForm* owner, int mode, std::string_view title, std::string* path);

// The preselecting mode's callback: the folder the dialog opens on.
std::string BrowseCallback(const std::string& data);

class TForm1 : public vcl::TForm {
 public:
  TForm1();
  ~TForm1() override;

  // The client size the layout was designed at, and the smallest one: the
  // designed outer size 588 x 400 (at least 588 x 300) less a frame of 4
  // pixels on each side and a 19-pixel caption.
  static constexpr int kDesignWidth = 580;
  static constexpr int kDesignHeight = 373;
  static constexpr int kMinimumWidth = 580;
  static constexpr int kMinimumHeight = 273;

  // Controls, in their order of declaration.
  vcl::TEdit* Edit1;
  vcl::TButton* Button1;
  vcl::TLabel* Label1;
  vcl::TCheckBox* CheckBox1;
  vcl::TButton* Button2;
  vcl::TButton* Button3;
  vcl::TGroupBox* GroupBox1;
  vcl::TButton* Button4;
  vcl::TButton* Button5;
  vcl::TButton* Button6;
  vcl::TButton* Button7;
  vcl::TButton* Button8;
  vcl::TButton* Button9;
  vcl::TFileListBox* ListBox1;
  vcl::TGroupBox* GroupBox2;
  vcl::TLabel* Label_FileSize;
  vcl::TLabel* Label_CreateDate;
  vcl::TLabel* Label_UpdateDate;
  // The content box: the status line, with a file's first bytes drawn over it.
  vcl::TMemo* Edit2;
  vcl::TLabel* Label5;
  vcl::TLabel* Label4;
  vcl::TLabel* Label3;
  vcl::TLabel* Label2;
  vcl::TButton* Button10;
  vcl::TButton* Button11;
  vcl::TLabel* Label6;
  // The file list's context menu (ui/forms/list_menu.cpp).
  vcl::TPopupMenu* PopupMenu1;

  // Set by the cancel button; read and reset by the running operation's poll.
  bool FCancelRequested = false;

  // Event handlers. FormClose saves the settings; `action` caNone keeps the
  // window open (the save failed and the user chose not to close without it).
  void FormClose(vcl::TCloseAction& action);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();
  void Button10Click();
  void Button11Click();
  void ListBox1Click();
  void ListBox1KeyDown(int key, vcl::TShiftState shift);
  // The file list's context menu: its items' handlers, and the update of
  // what can be chosen before it shows.
  void CopyPathsClick();
  void SaveListClick();
  void SaveSelectedListClick();
  void OpenFolderClick();
  void PopupMenu1Popup();

  // Refreshes the information panel from the file list as it stands.
  void UpdateFileInfo();

  // "選択したファイルを移動...": asks for a destination folder and, after one
  // question, moves every selected file there in the busy state, logging
  // each move in the destination; one summary at the end, then the list is
  // searched again.
  void MoveSelectedFiles();

  // Enters the busy state for `button`'s operation (`idle` false) or returns
  // to the idle state (`idle` true), setting the button's caption.
  void SetOperationState(vcl::TButton* button, bool idle);

  // Lets the window process pending messages, then polls and consumes the
  // cancel flag: true when the running loop must stop. `pass`, when given,
  // shows the flags it set so far before the window processes its messages.
  // `steps`: the loop's steps since its last call (see Yield()).
  bool YieldAndTakeCancel(vcl::TSelectionPass* pass = nullptr, int steps = 1);

  // Puts the folder `path` names into the folder box, in place of what it
  // held, without searching: `path` (as the platform layer names files, full
  // or relative to the current folder) is a folder, or a file, whose folder
  // is taken. A path that names nothing is reported and changes nothing.
  // Refused, silently, while an operation runs. True when the box took it.
  bool TakeFolderFrom(const std::string& path);

  // Puts the folder `name` (the file system's name) into the folder box as
  // text. A name the text cannot hold (bytes that are not valid in the
  // locale's encoding) is kept beside it: while the box shows that very
  // text, FolderInBox() gives the name back exactly.
  void ShowFolder(const std::string& name);
  // The file system's name of the folder in the folder box: the name the
  // program put there, while the user has not changed its text; else the
  // text as the user typed it, encoded.
  std::string FolderInBox() const;

  // The length of the one selected entry's path in both units, as the
  // information panel's tooltip shows it ("長さ: 123 文字 / 180 バイト").
  static std::string PathLengthText(std::string_view path);

  // The file list's entries, as the platform layer names the files. An
  // entry's text is in two parts; `const std::string path(EntryText(row));`
  // copies it whole.
  FileListStore& Entries() { return *entries_; }
  EntryView EntryText(int row) const { return entries_->RowText(row); }

 private:
  // Writes the settings from the controls into the settings file; throws
  // the write error when the file cannot be written.
  void SaveSettings();

  // The text form of the extension list `list`.
  std::string JoinExtensionList(const vcl::TListBox* list) const;

  // Sets every selection flag to `selected`; a cancel ends only this pass.
  void SetAllSelected(bool selected);
  // Clears every flag, then sets those of the entries whose extension is an
  // item of `list`.
  void SelectByExtensions(vcl::TListBox* list);
  // The extension rules' handler for `button` and its list.
  void RunExtensionRule(vcl::TButton* button, vcl::TListBox* list);
  // After a rule: back to idle (done by the caller's busy scope), the panel
  // refreshed, the current entry scrolled to the top.
  void FinishRule();

  // Confirms, renames, deletes and reports for the entry at `index`; never
  // changes the file list or its selection.
  void DeleteListedFile(int index);
  void DeleteListedFile(const std::string& path);
  // After "すべてはい": deletes the files of the selected rows in
  // [first, end) on several threads, the window live meanwhile, and reports
  // each outcome to `run` in row order, counting them in `*visited`;
  // `progress` is given how many files are done, while they go. True when
  // a cancel was taken.
  bool DeleteConfirmedRows(int first, int end, ConfirmedDeletion* confirmed, DeletionRun* run,
                           int* visited, const std::function<void(int)>& progress);
  // How many rows such a batch takes.
  static int ConfirmedBatchRows();

  // Fills the panel for the listed file `path`.
  void ShowFileInfo(const std::string& path);
  // The panel's labels, all at once.
  void SetPanelLabels(const std::string& size, const std::string& created,
                      const std::string& updated);

  // Lists the files of `folder` (and below, while the subfolder box is
  // checked) into the file list.
  void SearchFolder(const std::string& folder);

  void CreateControls();
  void ConnectHandlers();
  // Makes the file list's context menu and gives it to the list.
  void CreateListMenu();
  // Asks where to save, then writes the list as CSV there: every entry, or
  // (`only_selected`) the selected ones.
  void SaveList(bool only_selected);

  std::unique_ptr<FileListStore> entries_;
  // The folder of the last search: the root its entries were found under, and
  // the identity of the folder its text named then.
  SearchedFolder searched_;
  // What ShowFolder() put into the folder box: the text and the name.
  std::string shown_folder_text_;
  std::string shown_folder_;
  // The move's last destination as chosen (text of the folder box's kind),
  // where its folder dialog opens next; empty before the first.
  std::string last_destination_;
  // The deletion of several files that is running, if any.
  DeletionRun* run_ = nullptr;
  // How often a deletion of several files shows how far it has got.
  static constexpr int kProgressIntervalMs = 200;
  // Rows handed to the deleting threads at once after "すべてはい": several
  // folders' files, so that the threads find different folders to work in.
  static constexpr int kConfirmedBatchRows = 1024;
  std::unique_ptr<vcl::TPopupMenu> popup_menu_;
};

// Holds the busy state of one operation: busy from construction, idle again
// at destruction, also when an error unwinds the operation.
class BusyScope {
 public:
  BusyScope(TForm1* form, vcl::TButton* button) : form_(form), button_(button) {
    form_->SetOperationState(button_, false);
  }
  ~BusyScope() { form_->SetOperationState(button_, true); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TForm1* form_;
  vcl::TButton* button_;
};

}  // namespace zorvel::ui
