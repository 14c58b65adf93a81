#include "ui/forms/Unit1.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <system_error>

#include "core/deletion.h"
#include "core/extension_list.h"
#include "core/file_info.h"
#include "core/integer.h"
#include "core/move.h"
#include "core/path_length.h"
#include "core/path_syntax.h"
#include "core/platform.h"
#include "core/profile.h"
#include "core/selection.h"
#include "core/text.h"
#include "core/version.h"
#include "core/walk.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"
#include "ui/forms/app.h"
#include "ui/forms/deletion_run.h"
#include "ui/forms/messages.h"
#include "ui/forms/move_run.h"
#include "ui/forms/settings_file.h"
#include "ui/forms/yield.h"

namespace zorvel::ui {

namespace {

// The busy caption and the caption on the return to idle of each operation.
struct OperationCaptions {
  const char* busy;
  const char* idle;
};

OperationCaptions CaptionsFor(const TForm1& form, const vcl::TButton* button) {
  if (button == form.Button2) return {"検索中...", "ファイル検索"};
  if (button == form.Button4) return {"選択中...", "長いファイル名を選択"};
  if (button == form.Button5) return {"削除中...", "選択したファイルを削除"};
  if (button == form.Button6) return {"選択中...", "画像ファイルを選択"};
  if (button == form.Button7) return {"選択中...", "音楽ファイルを選択"};
  if (button == form.Button8) return {"選択中...", "動画ファイルを選択"};
  if (button == form.Button9) return {"選択中...", "全てのファイルを選択"};
  return {nullptr, nullptr};
}

// The search's sink: entries go to the file list, questions to the window.
class SearchSink : public WalkSink {
 public:
  explicit SearchSink(TForm1* form) : form_(form) {}

  void AddEntry(std::string_view path) override { form_->Entries().AddEntry(path); }
  bool IncludeSubfolders() override { return form_->CheckBox1->Checked(); }
  void FolderError(const SysResult& failure) override {
    ShowSystemError(failure.native, failure.path);
  }
  bool YieldAndTakeCancel() override {
    if (YieldDue()) form_->Entries().FlushIfDue();
    return form_->YieldAndTakeCancel();
  }

 private:
  TForm1* form_;
};

// Runs a selection pass over every row of the file list, in runs of rows
// between two yields: `run(first, end)` marks rows first..end-1 in `pass`.
// Each row is one step of the loop, yielding after it; no message is
// processed within a run, so the rows stay as they are. False when a cancel
// ended the pass.
template <typename Run>
bool PassOverRows(TForm1* form, vcl::TSelectionPass* pass, Run run) {
  for (int first = 0; first < form->ListBox1->Count();) {
    const int end = std::min(form->ListBox1->Count(), first + StepsBeforeYield());
    run(first, end);
    if (form->YieldAndTakeCancel(pass, end - first)) return false;
    first = end;
  }
  return true;
}

template <typename Control>
Control* Make(vcl::TWinControl* parent, const char* name) {
  auto* control = new Control(parent);
  control->SetName(name);
  return control;
}

vcl::TButton* MakeButton(vcl::TWinControl* parent, const char* name, const char* caption) {
  auto* button = Make<vcl::TButton>(parent, name);
  button->SetCaption(caption);
  return button;
}

vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const char* name, const char* caption) {
  auto* label = Make<vcl::TLabel>(parent, name);
  label->SetCaption(caption);
  return label;
}

// A label that shows a value: screen readers read `caption` as its name.
vcl::TLabel* MakeValueLabel(vcl::TWinControl* parent, const char* name, const char* caption) {
  // Named before its first text: screen readers keep what they got first.
  auto* label = Make<vcl::TLabel>(parent, name);
  label->SetAccessibleName(caption);
  label->SetCaption("－");
  return label;
}

// The folder of the full path `path`: the folder itself, or the folder of a
// file (or of anything else that is no folder). Fails as opening `path` as a
// folder failed when it is neither.
SysResult FolderNamedBy(const std::string& path, std::string* folder) {
  UniqueHandle handle;
  const SysResult opened = OpenFolderForCalls(path, &handle);
  if (opened.ok()) {
    *folder = path;
    return opened;
  }
  std::string parent;
  std::string name;
  if (!SplitEntryPath(NativePathSyntax(), path, &parent, &name)) return opened;
  UniqueHandle parent_handle;
  bool is_folder = false;
  FileId id;
  if (!OpenFolderForCalls(parent, &parent_handle).ok() ||
      !LookUp(parent_handle.get(), name.c_str(), &is_folder, &id).ok()) {
    return opened;
  }
  // A folder that could not be opened is still the folder meant: the search
  // reports what it cannot read.
  *folder = is_folder ? path : parent;
  return SysResult::Ok();
}

void Place(vcl::TControl* control, int left, int top, int width, int height,
           vcl::TAnchors anchors = vcl::akLeft | vcl::akTop) {
  control->SetBounds(left, top, width, height);
  control->SetAnchors(anchors);
}

}  // namespace

int BrowseForFolder(vcl::TForm* owner, int mode, std::string_view title, std::string* path) {
  const std::string start = mode == 1 ? std::string() : BrowseCallback(*path);
  const std::optional<std::string> chosen = vcl::CurrentDialogs().ChooseFolder(owner, title, start);
  if (!chosen || chosen->empty()) return 0;
  *path = *chosen;
  return 1;
}

std::string BrowseCallback(const std::string& data) { return data; }

TForm1::TForm1() {
  SetCaption(kProgramCaption);
  SetBorderStyle(vcl::TBorderStyle::bsSizeable);
  SetClientSize(kDesignWidth, kDesignHeight);
  SetMinClientSize(kMinimumWidth, kMinimumHeight);
  SetDesignedPosition(206, 109);
  CreateControls();
  entries_ = std::make_unique<FileListStore>(ListBox1);
  ConnectHandlers();
  CreateListMenu();
}

// The store goes before the list it feeds, which the form destroys; so does
// the list's menu.
TForm1::~TForm1() {
  entries_.reset();
  ListBox1->SetPopupMenu(nullptr);
  popup_menu_.reset();
}

void TForm1::CreateControls() {
  // Declaration order.
  Edit1 = Make<vcl::TEdit>(this, "Edit1");
  Button1 = MakeButton(this, "Button1", "フォルダ選択");
  Label1 = MakeLabel(this, "Label1", "ファイルリスト");
  CheckBox1 = Make<vcl::TCheckBox>(this, "CheckBox1");
  CheckBox1->SetCaption("サブフォルダ以下も検索");
  Button2 = MakeButton(this, "Button2", "ファイル検索");
  Button3 = MakeButton(this, "Button3", "設定");
  GroupBox1 = Make<vcl::TGroupBox>(this, "GroupBox1");
  GroupBox1->SetCaption("ファイル操作");
  Button4 = MakeButton(GroupBox1, "Button4", "長いファイル名のみ選択");
  Button5 = MakeButton(GroupBox1, "Button5", "選択したファイルを削除");
  Button6 = MakeButton(GroupBox1, "Button6", "画像ファイルのみ選択");
  Button7 = MakeButton(GroupBox1, "Button7", "音楽ファイルのみ選択");
  Button8 = MakeButton(GroupBox1, "Button8", "動画ファイルのみ選択");
  Button9 = MakeButton(GroupBox1, "Button9", "全てのファイルを選択");
  ListBox1 = Make<vcl::TFileListBox>(this, "ListBox1");
  GroupBox2 = Make<vcl::TGroupBox>(this, "GroupBox2");
  GroupBox2->SetCaption("ファイル情報");
  Label_FileSize = MakeValueLabel(GroupBox2, "Label_FileSize", "ファイルサイズ");
  Label_CreateDate = MakeValueLabel(GroupBox2, "Label_CreateDate", "作成日時");
  Label_UpdateDate = MakeValueLabel(GroupBox2, "Label_UpdateDate", "更新日時");
  Edit2 = Make<vcl::TMemo>(GroupBox2, "Edit2");
  Label5 = MakeLabel(GroupBox2, "Label5", "更新日時：");
  Label4 = MakeLabel(GroupBox2, "Label4", "作成日時：");
  Label3 = MakeLabel(GroupBox2, "Label3", "ファイルサイズ：");
  Label2 = MakeLabel(GroupBox2, "Label2", "ファイル内容：");
  Button10 = MakeButton(GroupBox1, "Button10", "キャンセル");
  Button11 = MakeButton(this, "Button11", "Ver");
  Label6 = MakeLabel(this, "Label6", "検索フォルダ：");

  using vcl::akBottom;
  using vcl::akLeft;
  using vcl::akRight;
  using vcl::akTop;
  Place(Label6, 8, 11, 73, 12);
  Place(Edit1, 88, 8, 409, 20, akLeft | akTop | akRight);
  Place(Button1, 494, 8, 75, 20, akTop | akRight);
  Place(Label1, 8, 43, 69, 12);
  Place(CheckBox1, 88, 40, 169, 17);
  Place(Button2, 328, 40, 105, 25);
  Place(Button3, 448, 40, 73, 25);
  Place(Button11, 536, 40, 35, 25);
  Place(ListBox1, 8, 64, 561, 153, akLeft | akTop | akRight | akBottom);
  Place(GroupBox2, 8, 224, 561, 57, akLeft | akRight | akBottom);
  Place(GroupBox1, 8, 286, 561, 81, akLeft | akBottom);

  Place(Label3, 8, 13, 81, 12, akLeft | akBottom);
  Place(Label_FileSize, 90, 13, 12, 12, akLeft | akBottom);
  Place(Label4, 192, 13, 54, 12, akLeft | akBottom);
  Place(Label_CreateDate, 248, 13, 12, 12, akLeft | akBottom);
  Place(Label5, 368, 13, 54, 12, akLeft | akBottom);
  Place(Label_UpdateDate, 424, 13, 12, 12, akLeft | akBottom);
  Place(Label2, 8, 33, 71, 12, akLeft | akRight | akBottom);
  Place(Edit2, 80, 30, 473, 19, akLeft | akRight);
  // A caption or value wider than its designed room (a wider font than the
  // designed one, a long value) pushes what follows it to the right instead
  // of running under it; a box anchored to both sides gives up width.
  Edit1->SetFollows(Label6, 4);
  CheckBox1->SetFollows(Label1, 4);
  Edit2->SetFollows(Label2, 1);
  Label_FileSize->SetFollows(Label3, 1);
  Label4->SetFollows(Label_FileSize, 6);
  Label_CreateDate->SetFollows(Label4, 1);
  Label5->SetFollows(Label_CreateDate, 6);
  Label_UpdateDate->SetFollows(Label5, 1);

  // The operations group keeps its size; its buttons keep their places.
  Button4->SetBounds(8, 16, 129, 25);
  Button6->SetBounds(144, 16, 129, 25);
  Button7->SetBounds(280, 16, 129, 25);
  Button8->SetBounds(416, 16, 129, 25);
  Button5->SetBounds(392, 48, 153, 25);
  Button9->SetBounds(8, 48, 129, 25);
  Button10->SetBounds(296, 48, 83, 25);
  // A caption wider than its button's designed room (a wider font than the
  // designed one) widens the button, which pushes the buttons after it.
  Button6->SetFollows(Button4, 7);
  Button7->SetFollows(Button6, 7);
  Button8->SetFollows(Button7, 7);
  Button10->SetFollows(Button9, 7);
  Button5->SetFollows(Button10, 13);

  Button5->SetBold(true);
  Button10->SetEnabled(false);

  Edit2->SetReadOnly(true);
  Edit2->SetTabStop(false);

  // Screen readers: the boxes and the list take their names from the captions
  // beside them, and read the information panel in its visual order, each
  // caption before its value.
  Edit1->SetAccessibleName("検索フォルダ");
  ListBox1->SetAccessibleName("ファイルリスト");
  Edit2->SetAccessibleName("ファイル内容");
  for (vcl::TControl* control :
       {static_cast<vcl::TControl*>(Label3), static_cast<vcl::TControl*>(Label_FileSize),
        static_cast<vcl::TControl*>(Label4), static_cast<vcl::TControl*>(Label_CreateDate),
        static_cast<vcl::TControl*>(Label5), static_cast<vcl::TControl*>(Label_UpdateDate),
        static_cast<vcl::TControl*>(Label2), static_cast<vcl::TControl*>(Edit2)}) {
    control->BringToFront();
  }

  // Tab order: Edit1, Button1, CheckBox1, Button2, Button3, the operations
  // group (Button4, 6, 7, 8, 5, 9, 10), ListBox1, the information panel,
  // Button11.
  SetTabOrder({Edit1, Button1, CheckBox1, Button2, Button3, Button4, Button6, Button7, Button8,
               Button5, Button9, Button10, ListBox1, Button11});
}

void TForm1::ConnectHandlers() {
  Button1->OnClick = Handler(this, &TForm1::Button1Click);
  Button2->OnClick = Handler(this, &TForm1::Button2Click);
  Button3->OnClick = Handler(this, &TForm1::Button3Click);
  Button4->OnClick = Handler(this, &TForm1::Button4Click);
  Button5->OnClick = Handler(this, &TForm1::Button5Click);
  Button6->OnClick = Handler(this, &TForm1::Button6Click);
  Button7->OnClick = Handler(this, &TForm1::Button7Click);
  Button8->OnClick = Handler(this, &TForm1::Button8Click);
  Button9->OnClick = Handler(this, &TForm1::Button9Click);
  Button10->OnClick = Handler(this, &TForm1::Button10Click);
  Button11->OnClick = Handler(this, &TForm1::Button11Click);
  ListBox1->OnClick = Handler(this, &TForm1::ListBox1Click);
  ListBox1->OnKeyDown = [this](int key, vcl::TShiftState shift) {
    Guarded([&] { ListBox1KeyDown(key, shift); });
  };
  // A folder (or a file) dropped on the window is taken as the argument is;
  // while an operation runs the window takes none.
  OnDropFiles = [this](const std::vector<std::string>& paths) {
    Guarded([&] { TakeFolderFrom(paths.front()); });
  };
  OnCanDropFiles = [this] { return Button2->Enabled(); };
  // The window stays visible while a running operation finishes; the program
  // ends when the handler that is running returns.
  OnClose = [this] {
    vcl::TCloseAction action = vcl::TCloseAction::caHide;
    if (Guarded([&] { FormClose(action); }) && action != vcl::TCloseAction::caNone) RequestQuit();
  };
}

void TForm1::SetOperationState(vcl::TButton* button, bool idle) {
  for (vcl::TButton* b :
       {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9}) {
    b->SetEnabled(idle);
  }
  Button10->SetEnabled(!idle);
  const OperationCaptions captions = CaptionsFor(*this, button);
  if (captions.busy != nullptr) button->SetCaption(idle ? captions.idle : captions.busy);
  PopupMenu1Popup();
}

bool TForm1::YieldAndTakeCancel(vcl::TSelectionPass* pass, int steps) {
  if (pass != nullptr && YieldDue(steps)) pass->ApplyIfDue();
  Yield(steps);
  // Never consumed: every level of a walk, and every loop around it, stops.
  if (EndRequested()) return true;
  if (!FCancelRequested) return false;
  FCancelRequested = false;
  return true;
}

void TForm1::FormClose(vcl::TCloseAction& action) {
  // A save that fails is reported with the general error report; then the
  // user chooses: close without the settings, or keep the window open to
  // make the file writable and close again. A request to end the program
  // closes it in any case.
  try {
    SaveSettings();
  } catch (...) {
    ReportCurrentException();
    if (EndRequested()) return;
    if (ProgramMessageBox("設定を保存せずに終了しますか？", kMbQuestion) != kIdYes)
      action = vcl::TCloseAction::caNone;
  }
}

void TForm1::SaveSettings() {
  // All keys go to the file in one write, in the order of a new file.
  const ProfileFile ini(SettingsPath());
  // A path that holds no settings file is left alone, and the close goes on.
  if (const std::string refused = UnusableSettingsFileText(ini, true); !refused.empty()) {
    ProgramMessageBox(refused, kMbWarning);
    return;
  }
  ini.WriteValues({
      {"Zorve", "SoftTitle", std::string(kProgramName)},
      {"Zorve", "Version", std::string(kVersion)},
      {"Folder", "SelectFolder", FolderInBox()},
      {"Folder", "OnSubCheck", CheckBox1->Checked() ? "1" : "0"},
      {"FileOperation", "FileNameNum", Form2->Edit1->Text()},
      {"FileOperation", "GraphicExtentionList", JoinExtensionList(Form2->ListBox1)},
      {"FileOperation", "MusicExtentionList", JoinExtensionList(Form2->ListBox2)},
      {"FileOperation", "MovieExtentionList", JoinExtensionList(Form2->ListBox3)},
      {"FileOperation", "RemoveEmptyFolders", Form2->CheckBox1->Checked() ? "1" : "0"},
      {"FileOperation", "LengthUnit", std::string(LengthUnitName(Form2->PathLengthUnit()))},
  });
}

std::string TForm1::JoinExtensionList(const vcl::TListBox* list) const {
  return zorvel::JoinExtensionList(ExtensionItems(list));
}

void TForm1::Button1Click() {
  // The dialog opens on the folder in the box.
  std::string folder = Edit1->Text();
  if (BrowseForFolder(this, 0, "フォルダ選択", &folder) != 1) return;
  // The folder as the file system names it, ending in one separator.
  const std::string name = vcl::FileNameOfText(folder);
  ShowFolder(NativePathSyntax().WithTrailingSeparator(name));
}

void TForm1::ShowFolder(const std::string& name) {
  shown_folder_ = name;
  shown_folder_text_ = vcl::FileNameText(name);
  Edit1->SetText(shown_folder_text_);
}

std::string TForm1::FolderInBox() const {
  const std::string text = Edit1->Text();
  if (!shown_folder_text_.empty() && text == shown_folder_text_) return shown_folder_;
  return vcl::FileNameOfText(text);
}

bool TForm1::TakeFolderFrom(const std::string& path) {
  // Never in the middle of an operation: what it runs on stays as it is.
  if (!Button2->Enabled()) return false;
  std::string full;
  std::string folder;
  SysResult found = FullPathOf(path, &full);
  if (found.ok()) found = FolderNamedBy(full, &folder);
  if (!found.ok()) {
    ShowSystemError(found.native, path);
    return false;
  }
  ShowFolder(NativePathSyntax().WithTrailingSeparator(folder));
  return true;
}

void TForm1::Button2Click() {
  if (Edit1->Text().empty()) {
    ProgramMessageBox("フォルダを選択してください。", kMbWarning);
    return;
  }
  BusyScope busy(this, Button2);
  entries_->Clear();
  SearchFolder(FolderInBox());
  entries_->Flush();
  Edit2->SetText(CountLine(static_cast<std::size_t>(ListBox1->Count())));
}

void TForm1::SearchFolder(const std::string& folder) {
  SearchSink sink(this);
  searched_ = SearchedFolder{folder, FileId{}, false, MarkChangeClock()};
  WalkFolder(folder, sink, &searched_.id);
  searched_.known = !(searched_.id == FileId{});
}

void TForm1::Button5Click() {
  const int selected = ListBox1->SelCount();
  if (selected == 0) {
    ProgramMessageBox("削除するファイルを選択してください。", kMbWarning);
    return;
  }
  if (selected == 1) {
    // No busy state and no search afterwards: the list stays as it is.
    DeletionRun single(false);
    run_ = &single;
    struct EndRun {
      DeletionRun** run;
      ~EndRun() { *run = nullptr; }
    } end_run{&run_};
    DeleteListedFile(ListBox1->FirstSelected());
    single.open_folders().Close();
    if (Form2->CheckBox1->Checked())
      RemoveEmptiedFolders(searched_, single.folders_of_deleted_files());
    return;
  }
  DeletionRun run(true);
  run_ = &run;
  std::size_t folders_removed = 0;
  {
    // The run ends with its owner, also when an error unwinds it.
    struct EndRun {
      DeletionRun** run;
      ~EndRun() { *run = nullptr; }
    } end_run{&run_};
    BusyScope busy(this, Button5);
    // The progress is shown only while the loop runs: afterwards the box
    // shows what it showed before, until the closing search writes its line.
    const std::string before = Edit2->Text();
    struct RestoreText {
      vcl::TMemo* box;
      const std::string& text;
      ~RestoreText() { box->SetText(text); }
    } restore{Edit2, before};
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_progress;
    int visited = 0;
    auto show_progress = [&](int count) {
      Edit2->SetText("削除中 " + GroupedNumber(count) + " / " + GroupedNumber(selected));
      last_progress = Clock::now();
    };
    auto show_progress_if_due = [&](int count) {
      if (Clock::now() - last_progress >= std::chrono::milliseconds(kProgressIntervalMs))
        show_progress(count);
    };
    show_progress(visited);
    // Once "すべてはい" is given, the rest is deleted a batch of rows at a
    // time, on several threads, while the window stays live.
    ConfirmedDeletion confirmed;
    for (int index = 0; index < ListBox1->Count();) {
      if (run.yes_to_all()) {
        const int end = std::min(ListBox1->Count(), index + ConfirmedBatchRows());
        if (DeleteConfirmedRows(index, end, &confirmed, &run, &visited, show_progress_if_due))
          break;
        index = end;
        show_progress_if_due(visited);
        continue;
      }
      // The flag is read when the loop reaches the entry: the user may change
      // the selection while the loop runs.
      if (ListBox1->Selected(index)) {
        DeleteListedFile(index);
        ++visited;
        show_progress_if_due(visited);
      }
      ++index;
      if (run.stop_requested() || YieldAndTakeCancel()) break;
    }
    // A folder held open may stay until its handle closes.
    confirmed.CloseFolders();
    run.open_folders().Close();
    if (Form2->CheckBox1->Checked())
      folders_removed = RemoveEmptiedFolders(searched_, run.folders_of_deleted_files());
  }
  // The program ends: no new search, and the summary goes where every box
  // goes then.
  if (EndRequested()) {
    if (run.yes_to_all()) run.ShowSummary(folders_removed);
    return;
  }
  const int top = ListBox1->TopIndex();
  Button2->Click();
  ListBox1->SetTopIndex(top);
  if (run.yes_to_all()) run.ShowSummary(folders_removed);
}

int TForm1::ConfirmedBatchRows() {
  // With a yield at every step (a test stepping through a run), one row at a
  // time, as before the answer.
  return YieldIntervalMs() <= 0 ? 1 : kConfirmedBatchRows;
}

bool TForm1::DeleteConfirmedRows(int first, int end, ConfirmedDeletion* confirmed, DeletionRun* run,
                                 int* visited, const std::function<void(int)>& progress) {
  // The flags of the batch are read together, no message processed in
  // between: as the loop reads them one by one between two yields.
  std::vector<std::string> paths;
  for (int row = first; row < end; ++row) {
    if (ListBox1->Selected(row)) paths.emplace_back(EntryText(row));
  }
  bool cancelled = false;
  if (!paths.empty()) {
    // A cancel stops each thread before its next file.
    std::atomic<bool> stop{false};
    std::future<std::vector<DeletionOutcome>> done;
    auto delete_all = [&] { return confirmed->DeleteAll(paths, &searched_, &stop); };
    try {
      done = std::async(paths.size() > 1 ? std::launch::async : std::launch::deferred, delete_all);
    } catch (const std::system_error&) {
      done = std::async(std::launch::deferred, delete_all);
    }
    // The window stays live while the files go.
    while (done.wait_for(std::chrono::milliseconds(2)) == std::future_status::timeout) {
      progress(*visited + static_cast<int>(confirmed->reached()));
      if (YieldAndTakeCancel(nullptr, StepsBeforeYield())) {
        cancelled = true;
        stop = true;
      }
    }
    const std::vector<DeletionOutcome> outcomes = done.get();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      if (!outcomes[i].reached) continue;
      if (outcomes[i].kind == DeletionOutcome::Kind::kChangedSinceSearch) {
        // A file changed since the search is asked about here, as it is now;
        // after 中止 it stays as it is.
        // The folders are opened afresh: questions may have been asked since
        // they were held.
        run->open_folders().Close();
        if (!run->stop_requested()) DeleteListedFile(paths[i]);
      } else {
        run->Begin(paths[i]);
        outcomes[i].TellTo(*run);
      }
      ++*visited;
    }
  }
  return cancelled || run->stop_requested() || YieldAndTakeCancel(nullptr, StepsBeforeYield());
}

void TForm1::DeleteListedFile(int index) {
  // A copy: the boxes shown below let events run.
  DeleteListedFile(std::string(EntryText(index)));
}

void TForm1::DeleteListedFile(const std::string& path) {
  DeletionRun single(false);
  DeletionRun& run = run_ != nullptr ? *run_ : single;
  run.Begin(path);
  DeleteListedPath(path, run, {}, &searched_, &run.open_folders());
}

void TForm1::SetAllSelected(bool selected) {
  if (ListBox1->Count() == 0) return;
  vcl::TSelectionPass pass(ListBox1, selected);
  PassOverRows(this, &pass, [&](int first, int end) {
    for (int index = first; index < end; ++index) pass.Add(index);
  });
}

void TForm1::FinishRule() {
  UpdateFileInfo();
  const int current = ListBox1->ItemIndex();
  if (current >= 0) ListBox1->SetTopIndex(current);
}

void TForm1::Button4Click() {
  if (ListBox1->Count() == 0) {
    ProgramMessageBox("フォルダを選択し、ファイルの検索を行ってください。", kMbWarning);
    return;
  }
  {
    BusyScope busy(this, Button4);
    SetAllSelected(false);
    vcl::TSelectionPass pass(ListBox1, true);
    // The threshold's text cannot change while a rule runs (the settings
    // window cannot be opened), so converting it once is converting it for
    // every entry; a text that is not a number fails here, before the first.
    const std::int32_t threshold = StrToInt(Form2->Edit1->Text());
    const std::size_t least =
        threshold <= 0 ? 0 : static_cast<std::size_t>(static_cast<std::uint32_t>(threshold));
    // Read once for the same reason: in the unit the settings window chose.
    const LengthUnit unit = Form2->PathLengthUnit();
    PassOverRows(this, &pass, [&](int first, int end) {
      for (int index = first; index < end; ++index) {
        const EntryView entry = EntryText(index);
        if (PathLength(entry.folder, entry.name, unit) >= least) pass.Add(index);
      }
    });
  }
  FinishRule();
}

void TForm1::Button6Click() { RunExtensionRule(Button6, Form2->ListBox1); }
void TForm1::Button7Click() { RunExtensionRule(Button7, Form2->ListBox2); }
void TForm1::Button8Click() { RunExtensionRule(Button8, Form2->ListBox3); }

void TForm1::RunExtensionRule(vcl::TButton* button, vcl::TListBox* list) {
  {
    BusyScope busy(this, button);
    SelectByExtensions(list);
  }
  FinishRule();
}

void TForm1::SelectByExtensions(vcl::TListBox* list) {
  if (ListBox1->Count() == 0) {
    ProgramMessageBox("フォルダを選択し、ファイルの検索を行ってください。", kMbWarning);
    return;
  }
  if (list->Count() == 0) {
    ProgramMessageBox("拡張子が登録されていません。設定画面で該当する拡張子を登録してください。",
                      kMbWarning);
    return;
  }
  SetAllSelected(false);
  // The settings window cannot be opened while a rule runs, so its items are
  // read once, and folded once: every item is compared in one lookup.
  const ExtensionMatcher matcher(ExtensionItems(list));
  vcl::TSelectionPass pass(ListBox1, true);
  PassOverRows(this, &pass, [&](int first, int end) {
    // A folder part ends with a separator: the extension lies in the name
    // part. The names lie one after the other in the order the walk found
    // them, which is the rows' order but where folders differ only in case.
    for (int index = first; index < end; ++index) {
      if (matcher.MatchesEntry(EntryText(index).name)) pass.Add(index);
    }
  });
}

void TForm1::Button9Click() {
  {
    BusyScope busy(this, Button9);
    SetAllSelected(true);
  }
  FinishRule();
}

void TForm1::ListBox1KeyDown(int key, vcl::TShiftState shift) {
  // Each acts only in the idle state.
  if (!Button2->Enabled()) return;
  if ((shift & vcl::ssCtrl) != 0 && key == vcl::vkA) SetAllSelected(true);
  if ((shift & (vcl::ssCtrl | vcl::ssAlt)) == vcl::ssCtrl && key == vcl::vkC) CopyPathsClick();
  if (key == vcl::vkDelete && (shift & (vcl::ssCtrl | vcl::ssAlt)) == 0) Button5Click();
}

void TForm1::Button3Click() { Form2->ShowModal(); }

void TForm1::Button10Click() { FCancelRequested = true; }

void TForm1::Button11Click() { Form3->ShowModal(); }

void TForm1::ListBox1Click() { UpdateFileInfo(); }

void TForm1::SetPanelLabels(const std::string& size, const std::string& created,
                            const std::string& updated) {
  Label_FileSize->SetCaption(size);
  Label_CreateDate->SetCaption(created);
  Label_UpdateDate->SetCaption(updated);
}

std::string TForm1::PathLengthText(std::string_view path) {
  return "長さ: " + std::to_string(PathLength(path, LengthUnit::kChars)) + " 文字 / " +
         std::to_string(PathLength(path, LengthUnit::kBytes)) + " バイト";
}

void TForm1::UpdateFileInfo() {
  const int selected = ListBox1->SelCount();
  if (selected == 1) {
    // The selected entry, wherever the focus mark stands.
    const std::string path(EntryText(ListBox1->FirstSelected()));
    GroupBox2->SetHint(PathLengthText(path));
    ShowFileInfo(path);
    return;
  }
  GroupBox2->SetHint("");
  SetPanelLabels("－", "－", "－");
  Edit2->SetText(std::to_string(selected) + " ファイル選択／全 " +
                 std::to_string(ListBox1->Count()) + " ファイル中");
}

void TForm1::ShowFileInfo(const std::string& path) {
  FileDetails details;
  if (const SysResult looked = LookUpFileDetails(path, &details); !looked.ok()) {
    ShowSystemError(looked.native, path);
    SetPanelLabels("－", "－", "－");
    Edit2->WipeBytes();
    Edit2->SetText("");
    return;
  }
  // Where the file system records no creation time, there is none to show.
  SetPanelLabels(FormatFileSize(details.size, DecimalSymbol()),
                 details.created ? vcl::FileTimeText(details.created->seconds) : "－",
                 vcl::FileTimeText(details.modified.seconds));

  // A cloud file's content is not on this disk: reading it would download it.
  if (details.in_cloud) {
    Edit2->WipeBytes();
    Edit2->SetText("（クラウド上のファイルのため内容を表示しません）");
    return;
  }
  std::array<char, kSampleSize> sample;
  if (!ReadFileSample(path, &sample).ok()) {
    Edit2->WipeBytes();
    Edit2->SetText("ファイルが開けず、ファイル内容が読み込めませんでした。");
    return;
  }
  Edit2->DrawBytes(std::string_view(sample.data(), sample.size()));
}

void TForm1::MoveSelectedFiles() {
  const int selected = ListBox1->SelCount();
  if (selected == 0) {
    ProgramMessageBox("移動するファイルを選択してください。", kMbWarning);
    return;
  }
  // The dialog opens on the last destination, else on the searched folder.
  std::string chosen = last_destination_.empty() ? Edit1->Text() : last_destination_;
  if (BrowseForFolder(this, 0, "移動先フォルダ選択", &chosen) != 1) return;
  last_destination_ = chosen;
  const std::string folder = vcl::FileNameOfText(chosen);
  MoveDestination destination;
  // Nothing is asked about a folder that is not there: the user chooses again.
  if (const SysResult opened = destination.Open(folder); !opened.ok()) {
    ProgramMessageBox(std::string("移動先のフォルダが見つからないか、フォルダではありません。\n")
                          .append(SystemErrorReport(opened.native, folder)),
                      kMbWarning);
    return;
  }
  const std::string shown = vcl::FileNameText(destination.path());
  if (ProgramMessageBox(GroupedNumber(selected) + " 個のファイルを「" + shown +
                            "」へ移動します。よろしいですか？",
                        kMbQuestion) != kIdYes) {
    return;
  }
  // The folder held since before the question is the one the user chose;
  // a name that now leads elsewhere (a link put in its place) is not.
  if (!destination.StillNamed()) {
    ProgramMessageBox(
        "移動先のフォルダが確認の間に別のものに置き換えられたため、移動しません"
        "でした。\n" +
            shown,
        kMbWarning);
    return;
  }
  // No file moves unless its move can be logged.
  if (const SysResult started = destination.StartLog(LocalTimeStamp()); !started.ok()) {
    ProgramMessageBox(std::string("移動の記録ファイルを作成できないため、移動しませんでした。\n")
                          .append(SystemErrorReport(started.native, started.path)),
                      kMbWarning);
    return;
  }

  MoveRun run;
  std::size_t folders_removed = 0;
  {
    BusyScope busy(this, nullptr);
    // A long copy yields between its chunks, and stops on キャンセル and on a
    // request to end.
    destination.SetStopCheck([this] { return YieldAndTakeCancel(); });
    // The progress is shown only while the loop runs, as for a deletion.
    const std::string before = Edit2->Text();
    struct RestoreText {
      vcl::TMemo* box;
      const std::string& text;
      ~RestoreText() { box->SetText(text); }
    } restore{Edit2, before};
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_progress;
    int visited = 0;
    auto show_progress = [&] {
      std::string progress = "移動中 ";
      progress += GroupedNumber(visited);
      progress += " / ";
      progress += GroupedNumber(selected);
      Edit2->SetText(progress);
      last_progress = Clock::now();
    };
    show_progress();
    for (int index = 0; index < ListBox1->Count(); ++index) {
      if (ListBox1->Selected(index)) {
        // A copy: the list may change while events run.
        const std::string path(EntryText(index));
        run.Begin(path);
        destination.MoveListedPath(path, run, &searched_);
        ++visited;
        if (Clock::now() - last_progress >= std::chrono::milliseconds(kProgressIntervalMs))
          show_progress();
      }
      if (run.stop_requested() || YieldAndTakeCancel()) break;
    }
    destination.ReleaseSourceFolder();
    if (Form2->CheckBox1->Checked())
      folders_removed = RemoveEmptiedFolders(searched_, run.folders_of_moved_files());
  }
  if (!EndRequested()) {
    const int top = ListBox1->TopIndex();
    Button2->Click();
    ListBox1->SetTopIndex(top);
  }
  run.ShowSummary(folders_removed, destination.log_path());
}

}  // namespace zorvel::ui
