/*
 * The settings dialog: a fixed-size window with the long-file-name threshold, three extension
 * lists (image, music, video), each with an entry box and add and remove buttons, and an option
 * for removing emptied folders. CreateControls builds every widget, places it at fixed designed
 * coordinates, sets accessible names and tab order, and only then connects the handlers. Adding
 * puts a leading dot on the entry if it lacks one and appends it. Removing deletes the selected
 * items. The reset button, after a Yes, restores 256 and refills the lists from the default
 * extension texts, which AppendExtensionItems splits into items.
 */
#include "ui/Unit2.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>

#include "core/errors.h"
#include "core/extension_list.h"
#include "core/integer.h"
#include "ui/Unit1.h"
#include "ui/app.h"
#include "ui/messages.h"

namespace zorvel::ui {

namespace {

// Extended selection lets the user select several extensions, so one press of a remove button
// deletes them all.
QListWidget* MakeExtensionList(QWidget* parent) {
  auto* list = new QListWidget(parent);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setUniformItemSizes(true);
  // The lists are narrow by design: show the whole start of each item rather
  // than an ellipsis, and keep the scroll bar slim.
  list->setTextElideMode(Qt::ElideNone);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 10px; }"));
  return list;
}

QLabel* MakeWrappedLabel(const char* text, QWidget* parent) {
  auto* label = new QLabel(Text(text), parent);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A wrapped label at its designed place and width, as high as its lines need:
// the designed heights hold the lines of the designed font, and a fallback
// font's lines are taller.
void FitHeightToText(QLabel* label) {
  // Only grows, never shrinks: a designed height of 24 stays 24 when the wrapped text needs 20,
  // and becomes 30 when it needs 30.
  label->resize(label->width(), std::max(label->height(), label->heightForWidth(label->width())));
}

}  // namespace

// One encoded string per item, in list order; an empty list gives an empty vector.
std::vector<std::string> ExtensionItems(const QListWidget* list) {
  std::vector<std::string> items;
  for (int i = 0; i < list->count(); ++i) items.push_back(Encoded(list->item(i)->text()));
  return items;
}

// Appends after any existing items without clearing them, so a caller that wants only these items
// must clear the list first.
void AppendExtensionItems(QListWidget* list, std::string_view text) {
  for (const std::string& item : SplitExtensionList(text)) {
    list->addItem(Decoded(item));
  }
}

// Enter clicks whichever button has focus; CreateControls turns off every default button to match.
TForm2::TForm2() : FixedDialog(Text("Zorvel - 設定画面"), QSize(600, 295), QPoint(222, 163)) {
  CreateControls();
  ClickFocusedButtonsOnEnter(this);
}

void TForm2::CreateControls() {
  GroupBox1 = new QGroupBox(Text("ファイル操作設定"), this);
  GroupBox3 = new QGroupBox(Text("長いファイル名"), GroupBox1);
  Edit1 = new LimitedEdit(3, GroupBox3);
  Edit1->setText(QStringLiteral("256"));
  Label1 = new QLabel(Text("文字以上の場合、"), GroupBox3);
  Label2 = MakeWrappedLabel("長いファイル名とします。※標準値は256です。", GroupBox3);

  GroupBox4 = new QGroupBox(Text("画像ファイル"), GroupBox1);
  ListBox1 = MakeExtensionList(GroupBox4);
  Label5 =
      MakeWrappedLabel("このリストの拡張子を持つファイルを、画像ファイルとします。", GroupBox4);
  Edit3 = new LimitedEdit(6, GroupBox4);
  Button3 = new QPushButton(Text("追加"), GroupBox4);
  Button4 = new QPushButton(Text("削除"), GroupBox4);

  GroupBox5 = new QGroupBox(Text("音楽ファイル"), GroupBox1);
  ListBox2 = MakeExtensionList(GroupBox5);
  Label6 =
      MakeWrappedLabel("このリストの拡張子を持つファイルを、音楽ファイルとします。", GroupBox5);
  Edit4 = new LimitedEdit(0, GroupBox5);
  Button5 = new QPushButton(Text("追加"), GroupBox5);
  Button6 = new QPushButton(Text("削除"), GroupBox5);

  GroupBox6 = new QGroupBox(Text("動画ファイル"), GroupBox1);
  ListBox3 = MakeExtensionList(GroupBox6);
  Label7 =
      MakeWrappedLabel("このリストの拡張子を持つファイルを、動画ファイルとします。", GroupBox6);
  Edit5 = new LimitedEdit(0, GroupBox6);
  Button7 = new QPushButton(Text("追加"), GroupBox6);
  Button8 = new QPushButton(Text("削除"), GroupBox6);

  // Off unless the user turns it on: a deletion of several files then also
  // removes the folders it left empty.
  CheckBox1 = new QCheckBox(Text("空になったフォルダも削除する"), GroupBox1);

  Button2 = new QPushButton(Text("初期化"), this);
  Button1 = new QPushButton(Text("設定完了"), this);

  const std::pair<QWidget*, const char*> names[] = {
      {GroupBox1, "GroupBox1"}, {GroupBox3, "GroupBox3"}, {Edit1, "Edit1"},
      {Label1, "Label1"},       {Label2, "Label2"},       {GroupBox4, "GroupBox4"},
      {ListBox1, "ListBox1"},   {Label5, "Label5"},       {Edit3, "Edit3"},
      {Button3, "Button3"},     {Button4, "Button4"},     {GroupBox5, "GroupBox5"},
      {ListBox2, "ListBox2"},   {Label6, "Label6"},       {Edit4, "Edit4"},
      {Button5, "Button5"},     {Button6, "Button6"},     {GroupBox6, "GroupBox6"},
      {ListBox3, "ListBox3"},   {Label7, "Label7"},       {Edit5, "Edit5"},
      {Button7, "Button7"},     {Button8, "Button8"},     {Button2, "Button2"},
      {Button1, "Button1"},     {CheckBox1, "CheckBox1"}};
  for (const auto& [widget, name] : names) widget->setObjectName(QString::fromLatin1(name));

  GroupBox1->setGeometry(8, 8, 585, 249);
  GroupBox3->setGeometry(8, 16, 161, 89);
  Edit1->setGeometry(8, 24, 41, 20);
  Label1->setGeometry(56, 28, 92, 12);
  // Keeps the position set above and fits the size to the text.
  Label1->adjustSize();
  Label2->setGeometry(8, 48, 125, 24);
  FitHeightToText(Label2);
  // All three groups share one size and sit 192 pixels apart: 185 wide plus a 7-pixel gap.
  for (QGroupBox* box : {GroupBox4, GroupBox5, GroupBox6}) box->resize(185, 129);
  GroupBox4->move(8, 112);
  GroupBox5->move(200, 112);
  GroupBox6->move(392, 112);
  const std::tuple<QGroupBox*, QListWidget*, QLabel*, QLineEdit*, QPushButton*, QPushButton*>
      groups[] = {{GroupBox4, ListBox1, Label5, Edit3, Button3, Button4},
                  {GroupBox5, ListBox2, Label6, Edit4, Button5, Button6},
                  {GroupBox6, ListBox3, Label7, Edit5, Button7, Button8}};
  // Each group's controls take the same coordinates relative to their own group, so the three
  // groups look alike.
  for (const auto& [group, list, label, edit, add, remove] : groups) {
    list->setGeometry(8, 16, 49, 105);
    label->setGeometry(64, 24, 108, 36);
    FitHeightToText(label);
    edit->setGeometry(64, 67, 41, 20);
    add->setGeometry(112, 67, 41, 20);
    remove->setGeometry(64, 96, 41, 20);
    // Screen readers tell the three groups' controls apart by the group's
    // caption.
    const QString caption = group->title();
    list->setAccessibleName(caption);
    edit->setAccessibleName(caption + Text("に追加する拡張子"));
    add->setAccessibleName(caption + Text("の拡張子を追加"));
    remove->setAccessibleName(caption + Text("の拡張子を削除"));
    // Tab order inside each group: list, entry box, add, remove.
    setTabOrder(list, edit);
    setTabOrder(edit, add);
    setTabOrder(add, remove);
  }
  // Beside the threshold's group, in the room the layout leaves there.
  CheckBox1->setGeometry(184, 24, 240, 17);
  setTabOrder(Edit1, CheckBox1);
  Edit1->setAccessibleName(GroupBox3->title());
  Button2->setGeometry(360, 264, 75, 25);
  Button1->setGeometry(520, 264, 75, 25);

  // Group titles sit on their frame line, as designed (see the main window).
  if (QStyle* framed = QStyleFactory::create(QStringLiteral("Windows"))) {
    framed->setParent(this);
    for (QGroupBox* box : {GroupBox1, GroupBox3, GroupBox4, GroupBox5, GroupBox6})
      box->setStyle(framed);
  }
  // No default or cancel button: Enter clicks only the focused button
  // (ClickFocusedButtonsOnEnter), and Escape does not close the window.
  for (QPushButton* b : {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8}) {
    // Clearing autoDefault too keeps a focused button from becoming the default button.
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  // Window tab order: the settings group first, then "設定完了", then "初期化".
  setTabOrder(Edit1, ListBox1);
  setTabOrder(Button4, ListBox2);
  setTabOrder(Button6, ListBox3);
  setTabOrder(Button8, Button1);
  setTabOrder(Button1, Button2);

  // Runs on every edit, including edits made through SetControlText.
  ConnectHandler(Edit1, &QLineEdit::textChanged, this, &TForm2::Edit1Change);
  auto on_click = [this](QPushButton* button, void (TForm2::*handler)()) {
    ConnectHandler(button, &QPushButton::clicked, this, handler);
  };
  on_click(Button1, &TForm2::Button1Click);
  on_click(Button2, &TForm2::Button2Click);
  on_click(Button3, &TForm2::Button3Click);
  on_click(Button4, &TForm2::Button4Click);
  on_click(Button5, &TForm2::Button5Click);
  on_click(Button6, &TForm2::Button6Click);
  on_click(Button7, &TForm2::Button7Click);
  on_click(Button8, &TForm2::Button8Click);
}

void TForm2::Edit1Change() {
  const std::int32_t value = StrToInt(Encoded(Edit1->text()));
  // A negative entry such as "-5" becomes "0". The new text parses to 0, so a second call caused
  // by this change leaves the box as it is.
  if (value < 0) SetControlText(Edit1, QStringLiteral("0"));
}

// Only closes the dialog; the controls keep their values.
void TForm2::Button1Click() { close(); }

void TForm2::Button2Click() {
  if (ProgramMessageBox(Text("設定画面に表示されている全ての設定を初期化します。よろしいですか？"),
                        kMbQuestion) != kIdYes) {
    return;
  }
  // Reached only after Yes. Each list is cleared before its defaults go in, so pressing reset
  // twice never doubles the items.
  SetControlText(Edit1, QStringLiteral("256"));
  ListBox1->clear();
  ListBox2->clear();
  ListBox3->clear();
  AppendExtensionItems(ListBox1, kDefaultImageExtensions);
  AppendExtensionItems(ListBox2, kDefaultMusicExtensions);
  AppendExtensionItems(ListBox3, kDefaultVideoExtensions);
}

void TForm2::Button3Click() { AddExtension(ListBox1, Edit3); }
void TForm2::Button4Click() { RemoveSelectedExtensions(ListBox1); }
void TForm2::Button5Click() { AddExtension(ListBox2, Edit4); }
void TForm2::Button6Click() { RemoveSelectedExtensions(ListBox2); }
void TForm2::Button7Click() { AddExtension(ListBox3, Edit5); }
void TForm2::Button8Click() { RemoveSelectedExtensions(ListBox3); }

// Given "jpg", the entry box is changed to ".jpg" and ".jpg" is added. Nothing checks for an item
// already in the list, so entering the same extension again adds a second item.
void TForm2::AddExtension(QListWidget* list, QLineEdit* edit) {
  const QString text = edit->text();
  // An empty entry ends the click with RangeError, and the list is left unchanged.
  if (text.isEmpty()) throw RangeError();
  if (text.front() != QLatin1Char('.')) SetControlText(edit, QLatin1Char('.') + text);
  // Reads the box again, not `text`, so the added item includes the dot added just above.
  list->addItem(edit->text());
}

void TForm2::RemoveSelectedExtensions(QListWidget* list) {
  // With nothing selected the user gets a warning and the list stays unchanged.
  if (list->selectedItems().isEmpty()) {
    ProgramMessageBox(
        Text("拡張子が登録されていません。設定画面で該当する拡張子を登録してください。"),
        kMbWarning);
    return;
  }
  for (int index = 0; index < list->count(); ++index) {
    if (list->item(index)->isSelected()) {
      // takeItem removes the item and hands ownership to the caller, so it must be deleted here.
      delete list->takeItem(index);
      // The following items have moved up one place. With a, b and c where a and b are selected: a
      // goes at index 0, the loop returns to 0, b (now at 0) goes, and c stays.
      --index;
    }
    // Called once for each item checked, so a long list does not freeze the window.
    Yield();
  }
}

}  // namespace zorvel::ui
