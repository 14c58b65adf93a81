// The settings window: the long-name threshold and the three extension lists.
// Its controls are the settings while the program runs; every change takes
// effect at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/path_length.h"
#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"

namespace zorvel::ui {

// The items of an extension list box, and back.
std::vector<std::string> ExtensionItems(const vcl::TListBox* list);
// Appends the items `text` yields to `list` (never removes any).
void AppendExtensionItems(vcl::TListBox* list, std::string_view text);

class TForm2 : public vcl::TForm {
 public:
  // Owned by `owner` (the main window): kept in front of it.
  explicit TForm2(vcl::TForm* owner);

  // The client size the settings window was designed at (a wider or taller
  // font than the designed one may make it taller), the room under each
  // extension group's remove button, and the least room under the
  // threshold's explanation.
  static constexpr int kDesignWidth = 600;
  static constexpr int kDesignHeight = 295;
  static constexpr int kRemoveButtonMargin = 13;
  static constexpr int kLabelMargin = 6;

  vcl::TGroupBox* GroupBox1;
  vcl::TGroupBox* GroupBox3;
  vcl::TEdit* Edit1;
  vcl::TLabel* Label1;
  vcl::TLabel* Label2;
  vcl::TGroupBox* GroupBox4;
  vcl::TListBox* ListBox1;
  vcl::TLabel* Label5;
  vcl::TEdit* Edit3;
  vcl::TButton* Button3;
  vcl::TButton* Button4;
  vcl::TGroupBox* GroupBox5;
  vcl::TListBox* ListBox2;
  vcl::TLabel* Label6;
  vcl::TEdit* Edit4;
  vcl::TButton* Button5;
  vcl::TButton* Button6;
  vcl::TGroupBox* GroupBox6;
  vcl::TListBox* ListBox3;
  vcl::TLabel* Label7;
  vcl::TEdit* Edit5;
  vcl::TButton* Button7;
  vcl::TButton* Button8;
  vcl::TButton* Button2;
  vcl::TButton* Button1;
  // Whether a deletion of several files also removes the folders it emptied.
  vcl::TCheckBox* CheckBox1;
  // The unit the long-name rule counts a path's length in: bytes (the
  // designed rule) or characters, UTF-16 units as Windows counts them.
  vcl::TGroupBox* GroupBox7;
  vcl::TRadioButton* RadioButton1;  // "バイト"
  vcl::TRadioButton* RadioButton2;  // "文字"

  // The unit the two radio buttons choose, and choosing it. The threshold's
  // label names the unit in use ("バイト以上の場合、", "文字以上の場合、").
  LengthUnit PathLengthUnit() const;
  void SetPathLengthUnit(LengthUnit unit);

  // Keeps the threshold non-negative; a text that is not an integer raises the
  // conversion error.
  void Edit1Change();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();

  // Appends the entry box's text to `list`, with a "." put in front when it
  // has none. An empty entry box raises the range error.
  void AddExtension(vcl::TListBox* list, vcl::TEdit* edit);
  // Removes the selected items of `list`; warns when none is selected.
  void RemoveSelectedExtensions(vcl::TListBox* list);

 private:
  void CreateControls();
  // Label1's caption for the unit checked.
  void ShowLengthUnit();
};

}  // namespace zorvel::ui

// The settings window, valid from its creation to the windows' destruction.
extern zorvel::ui::TForm2* Form2;
