#include "ui/Unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <QStyle>
#include <QStyleFactory>

#include "core/deletion.h"
#include "core/extension_list.h"
#include "core/file_info.h"
#include "core/integer.h"
#include "core/path_syntax.h"
#include "core/profile.h"
#include "core/selection.h"
#include "core/text.h"
#include "core/version.h"
#include "core/walk.h"
#include "ui/Unit3.h"
#include "ui/anchors.h"
#include "ui/app.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/deletion_run.h"
#include "ui/messages.h"
#include "ui/preview.h"
#include "ui/windows.h"

namespace zorvel::ui {

namespace {

// The busy caption and the caption on the return to idle of each operation.
struct OperationCaptions {
  const char* busy;
  const char* idle;
};

OperationCaptions CaptionsFor(const TForm1& form, const QPushButton* button) {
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

  void AddEntry(std::string_view path) override { form_->ListBox1->list()->AddEntry(path); }
  bool IncludeSubfolders() override { return form_->CheckBox1->isChecked(); }
  void FolderError(const SysResult& failure) override { ShowSystemError(failure.native); }
  bool YieldAndTakeCancel() override {
    if (YieldDue()) form_->ListBox1->list()->FlushIfDue();
    return form_->YieldAndTakeCancel();
  }

 private:
  TForm1* form_;
};

QString FormatFileTime(const Timestamp& time) {
  return ui::FormatFileTime(time, QLocale::system());
}

}  // namespace

QString FormatFileTime(const Timestamp& time, const QLocale& locale) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(time.seconds).toLocalTime();
  QString time_format = locale.timeFormat(QLocale::ShortFormat);
  if (!time_format.contains(QLatin1Char('s'))) {
    time_format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
  }
  return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(local.time(), time_format);
}

int BrowseForFolder(QWidget* owner, int mode, const QString& title, QString* path) {
  const QString start = mode == 1 ? QString() : BrowseCallback(*path);
  const std::optional<QString> chosen = CurrentDialogs().ChooseFolder(owner, title, start);
  if (!chosen || chosen->isEmpty()) return 0;
  *path = *chosen;
  return 1;
}

QString BrowseCallback(const QString& data) { return data; }

TForm1::TForm1() : QWidget(nullptr) {
  setWindowTitle(Text("Zorvel"));
  setFont(WindowFont());
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  CreateControls();
  ConnectHandlers();
  ClickFocusedButtonsOnEnter(this);
  resize(kDesignWidth, kDesignHeight);
  PlaceWindow(this, QPoint(206, 109), size());
  setMinimumSize(kMinimumWidth, kMinimumHeight);
}

void TForm1::CreateControls() {
  // Declaration order; each control is placed by the anchored layout below.
  Edit1 = new QLineEdit(this);
  Button1 = new QPushButton(Text("フォルダ選択"), this);
  Label1 = new QLabel(Text("ファイルリスト"), this);
  CheckBox1 = new QCheckBox(Text("サブフォルダ以下も検索"), this);
  Button2 = new QPushButton(Text("ファイル検索"), this);
  Button3 = new QPushButton(Text("設定"), this);
  GroupBox1 = new QGroupBox(Text("ファイル操作"), this);
  Button4 = new QPushButton(Text("長いファイル名のみ選択"), GroupBox1);
  Button5 = new QPushButton(Text("選択したファイルを削除"), GroupBox1);
  Button6 = new QPushButton(Text("画像ファイルのみ選択"), GroupBox1);
  Button7 = new QPushButton(Text("音楽ファイルのみ選択"), GroupBox1);
  Button8 = new QPushButton(Text("動画ファイルのみ選択"), GroupBox1);
  Button9 = new QPushButton(Text("全てのファイルを選択"), GroupBox1);
  ListBox1 = new FileListBox(this);
  GroupBox2 = new QGroupBox(Text("ファイル情報"), this);
  Label_FileSize = new ValueLabel(Text("－"), Text("ファイルサイズ"), GroupBox2);
  Label_CreateDate = new ValueLabel(Text("－"), Text("作成日時"), GroupBox2);
  Label_UpdateDate = new ValueLabel(Text("－"), Text("更新日時"), GroupBox2);
  Edit2 = new QLineEdit(GroupBox2);
  Label5 = new QLabel(Text("更新日時："), GroupBox2);
  Label4 = new QLabel(Text("作成日時："), GroupBox2);
  Label3 = new QLabel(Text("ファイルサイズ："), GroupBox2);
  Label2 = new QLabel(Text("ファイル内容："), GroupBox2);
  Button10 = new QPushButton(Text("キャンセル"), GroupBox1);
  Button11 = new QPushButton(Text("Ver"), this);
  Label6 = new QLabel(Text("検索フォルダ："), this);

  const QList<QWidget*> named = {
      Edit1,     Button1,        Label1,           CheckBox1,        Button2, Button3, GroupBox1,
      Button4,   Button5,        Button6,          Button7,          Button8, Button9, ListBox1,
      GroupBox2, Label_FileSize, Label_CreateDate, Label_UpdateDate, Edit2,   Label5,  Label4,
      Label3,    Label2,         Button10,         Button11,         Label6};
  const char* names[] = {
      "Edit1",          "Button1",          "Label1",           "CheckBox1", "Button2",
      "Button3",        "GroupBox1",        "Button4",          "Button5",   "Button6",
      "Button7",        "Button8",          "Button9",          "ListBox1",  "GroupBox2",
      "Label_FileSize", "Label_CreateDate", "Label_UpdateDate", "Edit2",     "Label5",
      "Label4",         "Label3",           "Label2",           "Button10",  "Button11",
      "Label6"};
  for (qsizetype i = 0; i < named.size(); ++i)
    named[i]->setObjectName(QString::fromLatin1(names[i]));

  layout_ = new AnchorLayout(this, QSize(kDesignWidth, kDesignHeight));
  layout_->Add(Label6, QRect(8, 11, 73, 12));
  layout_->Add(Edit1, QRect(88, 8, 409, 20), kLeft | kTop | kRight);
  layout_->Add(Button1, QRect(494, 8, 75, 20), kTop | kRight);
  layout_->Add(Label1, QRect(8, 43, 69, 12));
  layout_->Add(CheckBox1, QRect(88, 40, 169, 17));
  layout_->Add(Button2, QRect(328, 40, 105, 25));
  layout_->Add(Button3, QRect(448, 40, 73, 25));
  layout_->Add(Button11, QRect(536, 40, 35, 25));
  layout_->Add(ListBox1, QRect(8, 64, 561, 153), kLeft | kTop | kRight | kBottom);
  layout_->Add(GroupBox2, QRect(8, 224, 561, 57), kLeft | kRight | kBottom);
  layout_->Add(GroupBox1, QRect(8, 286, 561, 81), kLeft | kBottom);

  panel_layout_ = new AnchorLayout(GroupBox2, QSize(561, 57));
  panel_layout_->Add(Label3, QRect(8, 13, 81, 12), kLeft | kBottom);
  panel_layout_->Add(Label_FileSize, QRect(90, 13, 12, 12), kLeft | kBottom);
  panel_layout_->Add(Label4, QRect(192, 13, 54, 12), kLeft | kBottom);
  panel_layout_->Add(Label_CreateDate, QRect(248, 13, 12, 12), kLeft | kBottom);
  panel_layout_->Add(Label5, QRect(368, 13, 54, 12), kLeft | kBottom);
  panel_layout_->Add(Label_UpdateDate, QRect(424, 13, 12, 12), kLeft | kBottom);
  panel_layout_->Add(Label2, QRect(8, 33, 71, 12), kLeft | kRight | kBottom);
  panel_layout_->Add(Edit2, QRect(80, 30, 473, 19), kLeft | kRight);
  // A value wider than its designed room pushes what follows it to the right
  // instead of running under the next caption.
  for (QLabel* value : {Label_FileSize, Label_CreateDate, Label_UpdateDate}) {
    value->setFont(ValueFont());
    value->adjustSize();
  }
  panel_layout_->Follow(Label_FileSize, Label3, 1);
  panel_layout_->Follow(Label4, Label_FileSize, 6);
  panel_layout_->Follow(Label_CreateDate, Label4, 1);
  panel_layout_->Follow(Label5, Label_CreateDate, 6);
  panel_layout_->Follow(Label_UpdateDate, Label5, 1);

  // The operations group keeps its size; its buttons keep their places.
  Button4->setGeometry(8, 16, 129, 25);
  Button6->setGeometry(144, 16, 129, 25);
  Button7->setGeometry(280, 16, 129, 25);
  Button8->setGeometry(416, 16, 129, 25);
  Button5->setGeometry(392, 48, 153, 25);
  Button9->setGeometry(8, 48, 129, 25);
  Button10->setGeometry(296, 48, 83, 25);

  // Labels size themselves to their text.
  for (QLabel* label : {Label6, Label1, Label3, Label_FileSize, Label4, Label_CreateDate, Label5,
                        Label_UpdateDate, Label2}) {
    label->adjustSize();
  }

  // The designed layout puts a group's title on its frame line, with the
  // controls just below it; styles that draw the title above the frame would
  // cover the first row of controls. Only the frames take this style.
  if (QStyle* framed = QStyleFactory::create(QStringLiteral("Windows"))) {
    framed->setParent(this);
    GroupBox1->setStyle(framed);
    GroupBox2->setStyle(framed);
  }

  QFont bold = Button5->font();
  bold.setBold(true);
  Button5->setFont(bold);
  Button10->setEnabled(false);

  Edit2->setReadOnly(true);
  Edit2->setFocusPolicy(Qt::ClickFocus);
  Edit2->setFixedHeight(19);
  Edit2->setCursor(Qt::IBeamCursor);
  preview_ = new PreviewOverlay(Edit2);

  for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5, Button6, Button7,
                              Button8, Button9, Button10, Button11}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }

  // Screen readers: the boxes, the list and the value labels take their
  // names from the captions beside them, and read the information panel in
  // its visual order, each caption before its value (they read a parent's
  // children in stacking order, which raise() sets).
  Edit1->setAccessibleName(Text("検索フォルダ"));
  ListBox1->setAccessibleName(Text("ファイルリスト"));
  Edit2->setAccessibleName(Text("ファイル内容"));
  const QList<QWidget*> reading_order = {Label3, Label_FileSize,   Label4, Label_CreateDate,
                                         Label5, Label_UpdateDate, Label2, Edit2};
  for (QWidget* w : reading_order) w->raise();

  // Tab order: Edit1, Button1, CheckBox1, Button2, Button3, the operations
  // group (Button4, 6, 7, 8, 5, 9, 10), ListBox1, the information panel, Button11.
  const QList<QWidget*> tab_order = {Edit1,   Button1,  CheckBox1, Button2, Button3,
                                     Button4, Button6,  Button7,   Button8, Button5,
                                     Button9, Button10, ListBox1,  Button11};
  for (qsizetype i = 1; i < tab_order.size(); ++i) setTabOrder(tab_order[i - 1], tab_order[i]);
}

void TForm1::ConnectHandlers() {
  auto on_click = [this](QPushButton* button, void (TForm1::*handler)()) {
    ConnectHandler(button, &QPushButton::clicked, this, handler);
  };
  on_click(Button1, &TForm1::Button1Click);
  on_click(Button2, &TForm1::Button2Click);
  on_click(Button3, &TForm1::Button3Click);
  on_click(Button4, &TForm1::Button4Click);
  on_click(Button5, &TForm1::Button5Click);
  on_click(Button6, &TForm1::Button6Click);
  on_click(Button7, &TForm1::Button7Click);
  on_click(Button8, &TForm1::Button8Click);
  on_click(Button9, &TForm1::Button9Click);
  connect(ListBox1, &FileListBox::KeyDown, this, [this](int key, Qt::KeyboardModifiers shift) {
    Guarded([&] { ListBox1KeyDown(key, shift); });
  });
  on_click(Button10, &TForm1::Button10Click);
  on_click(Button11, &TForm1::Button11Click);
  ConnectHandler(ListBox1, &FileListBox::UserSelectionChanged, this, &TForm1::ListBox1Click);
}

void TForm1::SetOperationState(QPushButton* button, bool idle) {
  for (QPushButton* b :
       {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8, Button9}) {
    b->setEnabled(idle);
  }
  Button10->setEnabled(!idle);
  const OperationCaptions captions = CaptionsFor(*this, button);
  if (captions.busy != nullptr) button->setText(Text(idle ? captions.idle : captions.busy));
}

bool TForm1::YieldAndTakeCancel(SelectionBatch* batch) {
  if (batch != nullptr && YieldDue()) batch->ApplyIfDue();
  Yield();
  if (!FCancelRequested) return false;
  FCancelRequested = false;
  return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // The window stays visible while a running operation finishes; the loop
  // ends when the handler that is running returns to it.
  event->ignore();
  if (Guarded([&] { FormClose(); })) RequestQuit();
}

void TForm1::FormClose() {
  // All keys go to the file in one write, in the order of a new file; a
  // write error keeps the window open.
  const ProfileFile ini(SettingsPath());
  // A path that holds no settings file is left alone, and the close goes on.
  if (const std::string refused = UnusableSettingsFileText(ini, true); !refused.empty()) {
    ProgramMessageBox(refused, kMbWarning);
    return;
  }
  ini.WriteValues({
      {"Zorve", "SoftTitle", std::string(kProgramName)},
      {"Zorve", "Version", std::string(kVersion)},
      {"Folder", "SelectFolder", Encoded(Edit1->text())},
      {"Folder", "OnSubCheck", CheckBox1->isChecked() ? "1" : "0"},
      {"FileOperation", "FileNameNum", Form2->Edit1->Text()},
      {"FileOperation", "GraphicExtentionList", JoinExtensionList(Form2->ListBox1)},
      {"FileOperation", "MusicExtentionList", JoinExtensionList(Form2->ListBox2)},
      {"FileOperation", "MovieExtentionList", JoinExtensionList(Form2->ListBox3)},
      {"FileOperation", "RemoveEmptyFolders", Form2->CheckBox1->Checked() ? "1" : "0"},
  });
}

std::string TForm1::JoinExtensionList(const vcl::TListBox* list) const {
  return zorvel::JoinExtensionList(ExtensionItems(list));
}

void TForm1::Button1Click() {
  QString folder;
  if (BrowseForFolder(this, 1, Text("フォルダ選択"), &folder) != 1) return;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  SetControlText(Edit1, folder);
}

void TForm1::Button2Click() {
  if (Edit1->text().isEmpty()) {
    ProgramMessageBox(Text("フォルダを選択してください。"), kMbWarning);
    return;
  }
  BusyScope busy(this, Button2);
  ListBox1->list()->Clear();
  const std::string folder = Encoded(Edit1->text());
  SearchFolder(folder);
  ListBox1->list()->Flush();
  SetControlText(Edit2, Decoded(CountLine(static_cast<std::size_t>(ListBox1->Count()))));
}

void TForm1::SearchFolder(const std::string& folder) {
  SearchSink sink(this);
  searched_ = SearchedFolder{folder, FileId{}, false};
  WalkFolder(folder, sink, &searched_.id);
  searched_.known = !(searched_.id == FileId{});
}

void TForm1::Button5Click() {
  const int selected = ListBox1->SelectedCount();
  if (selected == 0) {
    ProgramMessageBox(Text("削除するファイルを選択してください。"), kMbWarning);
    return;
  }
  if (selected == 1) {
    DeleteListedFile(ListBox1->FirstSelectedRow());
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
    const QString before = Edit2->text();
    struct RestoreText {
      TForm1* form;
      const QString& text;
      ~RestoreText() { SetControlText(form->Edit2, text); }
    } restore{this, before};
    QElapsedTimer since_progress;
    int visited = 0;
    auto show_progress = [&] {
      SetControlText(Edit2, Text("削除中 ") + QString::fromStdString(GroupedNumber(visited)) +
                                Text(" / ") + QString::fromStdString(GroupedNumber(selected)));
      since_progress.start();
    };
    show_progress();
    for (int index = 0; index < ListBox1->Count(); ++index) {
      // The flag is read when the loop reaches the entry: the user may change
      // the selection while the loop runs.
      if (ListBox1->IsSelected(index)) {
        DeleteListedFile(index);
        ++visited;
        if (since_progress.elapsed() >= kProgressIntervalMs) show_progress();
      }
      if (run.stop_requested() || YieldAndTakeCancel()) break;
    }
    if (Form2->CheckBox1->Checked())
      folders_removed = RemoveEmptiedFolders(searched_, run.folders_of_deleted_files());
  }
  const int top = ListBox1->TopIndex();
  Button2->click();
  ListBox1->SetTopIndex(top);
  if (run.yes_to_all()) run.ShowSummary(folders_removed);
}

void TForm1::DeleteListedFile(int index) {
  // A copy: the boxes shown below let events run.
  const std::string path(ListBox1->EntryText(index));
  DeletionRun single(false);
  DeletionRun& run = run_ != nullptr ? *run_ : single;
  run.Begin(path);
  DeleteListedPath(path, run, {}, &searched_);
}

void TForm1::SetAllSelected(bool selected) {
  if (ListBox1->Count() == 0) return;
  SelectionBatch batch(ListBox1, selected);
  for (int index = 0; index < ListBox1->Count(); ++index) {
    batch.Add(index);
    if (YieldAndTakeCancel(&batch)) return;
  }
}

void TForm1::FinishRule() {
  UpdateFileInfo();
  const int current = ListBox1->CurrentRow();
  if (current >= 0) ListBox1->SetTopIndex(current);
}

void TForm1::Button4Click() {
  if (ListBox1->Count() == 0) {
    ProgramMessageBox(Text("フォルダを選択し、ファイルの検索を行ってください。"), kMbWarning);
    return;
  }
  {
    BusyScope busy(this, Button4);
    SetAllSelected(false);
    SelectionBatch batch(ListBox1, true);
    // The threshold's text cannot change while a rule runs (the settings
    // window cannot be opened), so converting it once is converting it for
    // every entry; a text that is not a number fails here, before the first.
    const std::int32_t threshold = StrToInt(Form2->Edit1->Text());
    const std::size_t least =
        threshold <= 0 ? 0 : static_cast<std::size_t>(static_cast<std::uint32_t>(threshold));
    for (int index = 0; index < ListBox1->Count(); ++index) {
      if (AnsiLength(ListBox1->EntryText(index)) >= least) batch.Add(index);
      if (YieldAndTakeCancel(&batch)) break;
    }
  }
  FinishRule();
}

void TForm1::Button6Click() { RunExtensionRule(Button6, Form2->ListBox1); }
void TForm1::Button7Click() { RunExtensionRule(Button7, Form2->ListBox2); }
void TForm1::Button8Click() { RunExtensionRule(Button8, Form2->ListBox3); }

void TForm1::RunExtensionRule(QPushButton* button, vcl::TListBox* list) {
  {
    BusyScope busy(this, button);
    SelectByExtensions(list);
  }
  FinishRule();
}

void TForm1::SelectByExtensions(vcl::TListBox* list) {
  if (ListBox1->Count() == 0) {
    ProgramMessageBox(Text("フォルダを選択し、ファイルの検索を行ってください。"), kMbWarning);
    return;
  }
  if (list->Count() == 0) {
    ProgramMessageBox(
        Text("拡張子が登録されていません。設定画面で該当する拡張子を登録してください。"),
        kMbWarning);
    return;
  }
  SetAllSelected(false);
  // The settings window cannot be opened while a rule runs, so its items are
  // read once, and folded once: every item is compared in one lookup.
  const ExtensionMatcher matcher(ExtensionItems(list));
  SelectionBatch batch(ListBox1, true);
  for (int index = 0; index < ListBox1->Count(); ++index) {
    if (matcher.Matches(EntryExtension(ListBox1->EntryText(index)))) batch.Add(index);
    if (YieldAndTakeCancel(&batch)) break;
  }
}

void TForm1::Button9Click() {
  {
    BusyScope busy(this, Button9);
    SetAllSelected(true);
  }
  FinishRule();
}

void TForm1::ListBox1KeyDown(int key, Qt::KeyboardModifiers shift) {
  // Both act only in the idle state.
  if (!Button2->isEnabled()) return;
  if ((shift & Qt::ControlModifier) && key == Qt::Key_A) SetAllSelected(true);
  if (key == Qt::Key_Delete && (shift & (Qt::ControlModifier | Qt::AltModifier)) == 0)
    Button5Click();
}

void TForm1::Button3Click() { Form2->ShowModal(); }

void TForm1::Button10Click() { FCancelRequested = true; }

void TForm1::Button11Click() { Form3->exec(); }

void TForm1::ListBox1Click() { UpdateFileInfo(); }

void TForm1::UpdateFileInfo() {
  const int selected = ListBox1->SelectedCount();
  if (selected == 1) {
    // The selected entry, wherever the focus mark stands.
    ShowFileInfo(std::string(ListBox1->EntryText(ListBox1->FirstSelectedRow())));
    return;
  }
  const QString none = Text("－");
  SetControlText(Label_FileSize, none);
  SetControlText(Label_CreateDate, none);
  SetControlText(Label_UpdateDate, none);
  SetControlText(Edit2, QString::number(selected) + Text(" ファイル選択／全 ") +
                            QString::number(ListBox1->Count()) + Text(" ファイル中"));
}

void TForm1::ShowFileInfo(const std::string& path) {
  const QString none = Text("－");
  FileDetails details;
  if (const SysResult looked = LookUpFileDetails(path, &details); !looked.ok()) {
    ShowSystemError(looked.native);
    SetControlText(Label_FileSize, none);
    SetControlText(Label_CreateDate, none);
    SetControlText(Label_UpdateDate, none);
    preview_->Wipe();
    SetControlText(Edit2, QString());
    return;
  }
  SetControlText(Label_FileSize, QString::fromStdString(FormatFileSize(
                                     details.size, QString(DecimalSymbol()).toStdString())));
  // Where the file system records no creation time, there is none to show.
  SetControlText(Label_CreateDate, details.created ? FormatFileTime(*details.created) : none);
  SetControlText(Label_UpdateDate, FormatFileTime(details.modified));

  std::array<char, kSampleSize> sample;
  if (!ReadFileSample(path, &sample).ok()) {
    preview_->Wipe();
    SetControlText(Edit2, Text("ファイルが開けず、ファイル内容が読み込めませんでした。"));
    return;
  }
  preview_->ShowBytes(QByteArray(sample.data(), static_cast<qsizetype>(sample.size())));
}

}  // namespace zorvel::ui
