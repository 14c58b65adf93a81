// The main window: folder box, file list, the operation buttons, the
// information panel and the cancel button.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QWidget>
#include <string>

#include "core/deletion.h"
#include "core/file_info.h"
#include "ui/controls.h"
#include "ui/file_list.h"

namespace zorvel::vcl {
class TListBox;
}

namespace zorvel::ui {

class AnchorLayout;
class DeletionRun;
class PreviewOverlay;

// The folder dialog: shows it for `owner` with `title`. Mode 1 opens it with
// no folder preselected, the only mode the program uses; any other mode has
// BrowseCallback preselect the folder that `*path` holds. Returns 1 and
// stores the chosen folder in `*path` when the user confirmed one, else 0 and
// leaves `*path` unchanged.
int BrowseForFolder(QWidget* owner, int mode, const QString& title, QString* path);

// The preselecting mode's callback: the folder the dialog opens on.
QString BrowseCallback(const QString& data);

// A file time as the information panel shows it, in the user's time zone:
// `locale`'s short date, a space, and its time with seconds.
QString FormatFileTime(const Timestamp& time, const QLocale& locale);

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  TForm1();

  // The client size the layout was designed at, and the smallest one: the
  // designed outer size 588 x 400 (at least 588 x 300) less a frame of 4
  // pixels on each side and a 19-pixel caption.
  static constexpr int kDesignWidth = 580;
  static constexpr int kDesignHeight = 373;
  static constexpr int kMinimumWidth = 580;
  static constexpr int kMinimumHeight = 273;

  // Controls, in their order of declaration.
  QLineEdit* Edit1;
  QPushButton* Button1;
  QLabel* Label1;
  QCheckBox* CheckBox1;
  QPushButton* Button2;
  QPushButton* Button3;
  QGroupBox* GroupBox1;
  QPushButton* Button4;
  QPushButton* Button5;
  QPushButton* Button6;
  QPushButton* Button7;
  QPushButton* Button8;
  QPushButton* Button9;
  FileListBox* ListBox1;
  QGroupBox* GroupBox2;
  QLabel* Label_FileSize;
  QLabel* Label_CreateDate;
  QLabel* Label_UpdateDate;
  QLineEdit* Edit2;
  QLabel* Label5;
  QLabel* Label4;
  QLabel* Label3;
  QLabel* Label2;
  QPushButton* Button10;
  QPushButton* Button11;
  QLabel* Label6;

  // Set by the cancel button; read and reset by the running operation's poll.
  bool FCancelRequested = false;

  // Event handlers.
  void FormClose();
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
  void ListBox1KeyDown(int key, Qt::KeyboardModifiers shift);

  // Refreshes the information panel from the file list as it stands.
  void UpdateFileInfo();

  // The drawing of a file's first bytes over the content box.
  PreviewOverlay* preview() const { return preview_; }

  // Enters the busy state for `button`'s operation (`idle` false) or returns
  // to the idle state (`idle` true), setting the button's caption.
  void SetOperationState(QPushButton* button, bool idle);

  // Lets the window process pending messages, then polls and consumes the
  // cancel flag: true when the running loop must stop.
  // `batch`, when given, is applied to the list before the window processes
  // its messages, so the user sees the flags set so far.
  bool YieldAndTakeCancel(SelectionBatch* batch = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The text form of the extension list `list`.
  std::string JoinExtensionList(const vcl::TListBox* list) const;

  // Sets every selection flag to `selected`; a cancel ends only this pass.
  void SetAllSelected(bool selected);
  // Clears every flag, then sets those of the entries whose extension is an
  // item of `list`.
  void SelectByExtensions(vcl::TListBox* list);
  // The extension rules' handler for `button` and its list.
  void RunExtensionRule(QPushButton* button, vcl::TListBox* list);
  // After a rule: back to idle (done by the caller's busy scope), the panel
  // refreshed, the current entry scrolled to the top.
  void FinishRule();

  // Confirms, renames, deletes and reports for the entry at `index`; never
  // changes the file list or its selection.
  void DeleteListedFile(int index);

  // Fills the panel for the listed file `path`.
  void ShowFileInfo(const std::string& path);

  // Lists the files of `folder` (and below, while the subfolder box is
  // checked) into the file list.
  void SearchFolder(const std::string& folder);

  void CreateControls();
  void ConnectHandlers();

  AnchorLayout* layout_;
  AnchorLayout* panel_layout_;
  PreviewOverlay* preview_;
  // The folder of the last search: the root its entries were found under, and
  // the identity of the folder its text named then.
  SearchedFolder searched_;
  // The deletion of several files that is running, if any.
  DeletionRun* run_ = nullptr;
  // How often a deletion of several files shows how far it has got.
  static constexpr int kProgressIntervalMs = 200;
};

// Holds the busy state of one operation: busy from construction, idle again
// at destruction, also when an error unwinds the operation.
class BusyScope {
 public:
  BusyScope(TForm1* form, QPushButton* button) : form_(form), button_(button) {
    form_->SetOperationState(button_, false);
  }
  ~BusyScope() { form_->SetOperationState(button_, true); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  TForm1* form_;
  QPushButton* button_;
};

}  // namespace zorvel::ui
