// The version window: name, version and authorship. Its creation loads the
// settings into the other two windows.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <string_view>

#include "ui/windows.h"

namespace zorvel {
class ProfileFile;
}

namespace zorvel::vcl {
class TListBox;
}

namespace zorvel::ui {

class TForm3 : public FixedDialog {
  Q_OBJECT

 public:
  TForm3();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QPushButton* Button1;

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
