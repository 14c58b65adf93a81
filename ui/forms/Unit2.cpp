#include "ui/forms/Unit2.h"

#include <algorithm>
#include <tuple>

#include "core/errors.h"
#include "core/extension_list.h"
#include "core/integer.h"
#include "ui/forms/messages.h"
#include "ui/forms/yield.h"

namespace zorvel::ui {

namespace {

template <typename Control>
Control* Make(vcl::TWinControl* parent, const char* name) {
  auto* control = new Control(parent);
  control->SetName(name);
  return control;
}

vcl::TGroupBox* MakeGroupBox(vcl::TWinControl* parent, const char* name, const char* caption) {
  auto* box = Make<vcl::TGroupBox>(parent, name);
  box->SetCaption(caption);
  return box;
}

vcl::TLabel* MakeLabel(vcl::TWinControl* parent, const char* name, const char* caption, bool wrap) {
  auto* label = Make<vcl::TLabel>(parent, name);
  label->SetCaption(caption);
  label->SetWordWrap(wrap);
  return label;
}

vcl::TEdit* MakeEdit(vcl::TWinControl* parent, const char* name, int limit) {
  auto* edit = Make<vcl::TEdit>(parent, name);
  edit->SetMaxLength(limit);
  return edit;
}

vcl::TButton* MakeButton(vcl::TWinControl* parent, const char* name, const char* caption) {
  auto* button = Make<vcl::TButton>(parent, name);
  button->SetCaption(caption);
  return button;
}

vcl::TListBox* MakeExtensionList(vcl::TWinControl* parent, const char* name) {
  auto* list = Make<vcl::TListBox>(parent, name);
  list->SetMultiSelect(true);
  return list;
}

}  // namespace

std::vector<std::string> ExtensionItems(const vcl::TListBox* list) {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(list->Count()));
  for (int i = 0; i < list->Count(); ++i) items.push_back(list->Item(i));
  return items;
}

void AppendExtensionItems(vcl::TListBox* list, std::string_view text) {
  list->AddItems(SplitExtensionList(text));
}

TForm2::TForm2(vcl::TForm* owner) : vcl::TForm(owner) {
  SetCaption("Zorvel - 設定画面");
  SetClientSize(kDesignWidth, kDesignHeight);
  SetDesignedPosition(222, 163);
  CreateControls();
}

void TForm2::CreateControls() {
  GroupBox1 = MakeGroupBox(this, "GroupBox1", "ファイル操作設定");
  GroupBox3 = MakeGroupBox(GroupBox1, "GroupBox3", "長いファイル名");
  Edit1 = MakeEdit(GroupBox3, "Edit1", 3);
  Edit1->SetText("256");
  Label1 = MakeLabel(GroupBox3, "Label1", "文字以上の場合、", false);
  Label2 = MakeLabel(GroupBox3, "Label2", "長いファイル名とします。※標準値は256です。", true);

  GroupBox4 = MakeGroupBox(GroupBox1, "GroupBox4", "画像ファイル");
  ListBox1 = MakeExtensionList(GroupBox4, "ListBox1");
  Label5 = MakeLabel(GroupBox4, "Label5",
                     "このリストの拡張子を持つファイルを、画像ファイルとします。", true);
  Edit3 = MakeEdit(GroupBox4, "Edit3", 6);
  Button3 = MakeButton(GroupBox4, "Button3", "追加");
  Button4 = MakeButton(GroupBox4, "Button4", "削除");

  GroupBox5 = MakeGroupBox(GroupBox1, "GroupBox5", "音楽ファイル");
  ListBox2 = MakeExtensionList(GroupBox5, "ListBox2");
  Label6 = MakeLabel(GroupBox5, "Label6",
                     "このリストの拡張子を持つファイルを、音楽ファイルとします。", true);
  Edit4 = MakeEdit(GroupBox5, "Edit4", 0);
  Button5 = MakeButton(GroupBox5, "Button5", "追加");
  Button6 = MakeButton(GroupBox5, "Button6", "削除");

  GroupBox6 = MakeGroupBox(GroupBox1, "GroupBox6", "動画ファイル");
  ListBox3 = MakeExtensionList(GroupBox6, "ListBox3");
  Label7 = MakeLabel(GroupBox6, "Label7",
                     "このリストの拡張子を持つファイルを、動画ファイルとします。", true);
  Edit5 = MakeEdit(GroupBox6, "Edit5", 0);
  Button7 = MakeButton(GroupBox6, "Button7", "追加");
  Button8 = MakeButton(GroupBox6, "Button8", "削除");

  // Off unless the user turns it on: a deletion of several files then also
  // removes the folders it left empty.
  CheckBox1 = Make<vcl::TCheckBox>(GroupBox1, "CheckBox1");
  CheckBox1->SetCaption("空になったフォルダも削除する");

  // Bytes unless the user chooses characters: the length a destination
  // that counts UTF-16 units (Windows, SharePoint, OneDrive) sees.
  GroupBox7 = MakeGroupBox(GroupBox1, "GroupBox7", "長さの単位");
  RadioButton1 = Make<vcl::TRadioButton>(GroupBox7, "RadioButton1");
  RadioButton1->SetCaption("バイト");
  RadioButton1->SetHint("パスの長さをバイト数で数えます（標準）。");
  RadioButton2 = Make<vcl::TRadioButton>(GroupBox7, "RadioButton2");
  RadioButton2->SetCaption("文字");
  RadioButton2->SetHint(
      "パスの長さを Windows、SharePoint、OneDrive と同じく UTF-16 の文字数で数えます。");
  RadioButton1->SetChecked(true);

  Button2 = MakeButton(this, "Button2", "初期化");
  Button1 = MakeButton(this, "Button1", "設定完了");

  GroupBox1->SetBounds(8, 8, 585, 249);
  GroupBox3->SetBounds(8, 16, 161, 89);
  Edit1->SetBounds(8, 24, 41, 20);
  Label1->SetBounds(56, 28, 92, 12);
  Label2->SetBounds(8, 48, 125, 24);
  GroupBox4->SetBounds(8, 112, 185, 129);
  GroupBox5->SetBounds(200, 112, 185, 129);
  GroupBox6->SetBounds(392, 112, 185, 129);
  const std::tuple<vcl::TGroupBox*, vcl::TListBox*, vcl::TLabel*, vcl::TEdit*, vcl::TButton*,
                   vcl::TButton*>
      groups[] = {{GroupBox4, ListBox1, Label5, Edit3, Button3, Button4},
                  {GroupBox5, ListBox2, Label6, Edit4, Button5, Button6},
                  {GroupBox6, ListBox3, Label7, Edit5, Button7, Button8}};
  for (const auto& [group, list, label, edit, add, remove] : groups) {
    list->SetBounds(8, 16, 49, 105);
    label->SetBounds(64, 24, 108, 36);
    edit->SetBounds(64, 67, 41, 20);
    add->SetBounds(112, 67, 41, 20);
    remove->SetBounds(64, 96, 41, 20);
    // An item wider than the designed list (a wider font than the designed
    // one) widens it: what stands right of it moves over.
    for (vcl::TControl* right_of_list :
         {static_cast<vcl::TControl*>(label), static_cast<vcl::TControl*>(edit),
          static_cast<vcl::TControl*>(remove)}) {
      right_of_list->SetFollows(list, 4);
    }
    add->SetFollows(edit, 4);
    // The explanation needs a fourth line in a font wider than the designed
    // one: the entry box and its button move down below it, and the remove
    // button below them. Three lines of a font a pixel taller than the
    // designed one still leave the designed places.
    edit->SetFollowsBelow(label, 4);
    add->SetFollowsBelow(label, 4);
    remove->SetFollowsBelow(edit, 4);
    // Screen readers tell the three groups' controls apart by the group's
    // caption.
    const std::string caption = group->Caption();
    list->SetAccessibleName(caption);
    edit->SetAccessibleName(caption + "に追加する拡張子");
    add->SetAccessibleName(caption + "の拡張子を追加");
    remove->SetAccessibleName(caption + "の拡張子を削除");
  }
  // Beside the threshold's group, in the room the layout leaves there.
  CheckBox1->SetBounds(184, 24, 240, 17);
  // Below it, in the same room, above the extension groups.
  GroupBox7->SetBounds(184, 48, 185, 49);
  RadioButton1->SetBounds(8, 20, 72, 17);
  RadioButton2->SetBounds(88, 20, 72, 17);
  Edit1->SetAccessibleName(GroupBox3->Caption());
  Button2->SetBounds(360, 264, 75, 25);
  Button1->SetBounds(520, 264, 75, 25);

  // In a font taller than the designed one, the threshold's explanation may
  // pass the lower edge of its group, and the controls pushed down in the
  // extension groups the lower edge of theirs: those groups grow by as much,
  // what stands below them moves down, and the settings group and the window
  // grow with them, so nothing is cut off. In the designed font nothing
  // changes.
  const vcl::TBounds explanation = Label2->Bounds();
  const int threshold_overflow =
      std::max(0, explanation.top + explanation.height + kLabelMargin - GroupBox3->Bounds().height);
  int extension_overflow = 0;
  for (const auto& [group, list, label, edit, add, remove] : groups) {
    const vcl::TBounds r = remove->Bounds();
    extension_overflow = std::max(extension_overflow,
                                  r.top + r.height + kRemoveButtonMargin - group->Bounds().height);
  }
  const auto grow = [](vcl::TControl* control, int down, int taller) {
    const vcl::TBounds b = control->Bounds();
    control->SetBounds(b.left, b.top + down, b.width, b.height + taller);
  };
  const int overflow = threshold_overflow + extension_overflow;
  if (overflow > 0) {
    grow(GroupBox3, 0, threshold_overflow);
    for (vcl::TControl* group :
         {static_cast<vcl::TControl*>(GroupBox4), static_cast<vcl::TControl*>(GroupBox5),
          static_cast<vcl::TControl*>(GroupBox6)}) {
      grow(group, threshold_overflow, extension_overflow);
    }
    grow(GroupBox1, 0, overflow);
    grow(Button1, overflow, 0);
    grow(Button2, overflow, 0);
    SetClientSize(kDesignWidth, kDesignHeight + overflow);
  }

  // The settings group first, then "設定完了", then "初期化". Inside each
  // extension group: list, entry box, add, remove; the check box and the
  // unit's buttons come between the image list and its entry box.
  SetTabOrder({Edit1, ListBox1, CheckBox1, RadioButton1, RadioButton2, Edit3, Button3, Button4,
               ListBox2, Edit4, Button5, Button6, ListBox3, Edit5, Button7, Button8, Button1,
               Button2});

  Edit1->OnChange = Handler(this, &TForm2::Edit1Change);
  Button1->OnClick = Handler(this, &TForm2::Button1Click);
  Button2->OnClick = Handler(this, &TForm2::Button2Click);
  Button3->OnClick = Handler(this, &TForm2::Button3Click);
  Button4->OnClick = Handler(this, &TForm2::Button4Click);
  Button5->OnClick = Handler(this, &TForm2::Button5Click);
  Button6->OnClick = Handler(this, &TForm2::Button6Click);
  Button7->OnClick = Handler(this, &TForm2::Button7Click);
  Button8->OnClick = Handler(this, &TForm2::Button8Click);
  RadioButton1->OnClick = Handler(this, &TForm2::ShowLengthUnit);
  RadioButton2->OnClick = Handler(this, &TForm2::ShowLengthUnit);
  ShowLengthUnit();
}

LengthUnit TForm2::PathLengthUnit() const {
  return RadioButton2->Checked() ? LengthUnit::kChars : LengthUnit::kBytes;
}

void TForm2::SetPathLengthUnit(LengthUnit unit) {
  (unit == LengthUnit::kChars ? RadioButton2 : RadioButton1)->SetChecked(true);
  ShowLengthUnit();
}

void TForm2::ShowLengthUnit() {
  Label1->SetCaption(PathLengthUnit() == LengthUnit::kChars ? "文字以上の場合、"
                                                            : "バイト以上の場合、");
}

void TForm2::Edit1Change() {
  const std::int32_t value = StrToInt(Edit1->Text());
  if (value < 0) Edit1->SetText("0");
}

void TForm2::Button1Click() { Close(); }

void TForm2::Button2Click() {
  if (ProgramMessageBox("設定画面に表示されている全ての設定を初期化します。よろしいですか？",
                        kMbQuestion) != kIdYes) {
    return;
  }
  Edit1->SetText("256");
  // The default threshold is one of bytes.
  SetPathLengthUnit(LengthUnit::kBytes);
  ListBox1->Clear();
  ListBox2->Clear();
  ListBox3->Clear();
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

void TForm2::AddExtension(vcl::TListBox* list, vcl::TEdit* edit) {
  const std::string text = edit->Text();
  if (text.empty()) throw RangeError();
  if (text.front() != '.') edit->SetText("." + text);
  list->Add(edit->Text());
}

void TForm2::RemoveSelectedExtensions(vcl::TListBox* list) {
  if (list->SelCount() == 0) {
    ProgramMessageBox("拡張子が登録されていません。設定画面で該当する拡張子を登録してください。",
                      kMbWarning);
    return;
  }
  for (int index = 0; index < list->Count(); ++index) {
    if (list->Selected(index)) {
      list->Delete(index);
      --index;
    }
    Yield();
  }
}

}  // namespace zorvel::ui
