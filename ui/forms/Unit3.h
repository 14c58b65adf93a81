// The version window: name, version and authorship. Its creation loads the
// settings into the other two windows.
#pragma once

#include <string_view>

#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"

namespace zorvel {
class ProfileFile;
}

namespace zorvel::ui {

class TForm3 : public vcl::TForm {
 public:
  // Owned by `owner` (the main window): kept in front of it.
  explicit TForm3(vcl::TForm* owner);

  vcl::TLabel* Label1;
  vcl::TLabel* Label2;
  vcl::TLabel* Label3;
  vcl::TButton* Button1;

  // The settings load: checks the settings file (asking about a foreign or
  // other-version file), then puts every value into the controls of Form1
  // and Form2.
  void FormCreate();
  void Button1Click();

  // Appends the stored list `key` of "FileOperation" (or its default) to
  // `list`; any other key name appends nothing.
  void LoadExtensionList(const ProfileFile& ini, vcl::TListBox* list, std::string_view key);
  // Appends the items `text` yields to `list`.
  void SplitExtensionList(vcl::TListBox* list, std::string_view text);
};

}  // namespace zorvel::ui
