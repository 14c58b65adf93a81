// The settings window: the long-name threshold and the three extension lists.
// Its controls are the settings while the program runs; every change takes
// effect at once.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <string_view>

#include "ui/controls.h"
#include "ui/windows.h"

namespace zorvel::ui {

// The items of an extension list box as byte strings, and back.
std::vector<std::string> ExtensionItems(const QListWidget* list);
// Appends the items `text` yields to `list` (never removes any).
void AppendExtensionItems(QListWidget* list, std::string_view text);

class TForm2 : public FixedDialog {
  Q_OBJECT

 public:
  TForm2();

  QGroupBox* GroupBox1;
  QGroupBox* GroupBox3;
  LimitedEdit* Edit1;
  QLabel* Label1;
  QLabel* Label2;
  QGroupBox* GroupBox4;
  QListWidget* ListBox1;
  QLabel* Label5;
  LimitedEdit* Edit3;
  QPushButton* Button3;
  QPushButton* Button4;
  QGroupBox* GroupBox5;
  QListWidget* ListBox2;
  QLabel* Label6;
  LimitedEdit* Edit4;
  QPushButton* Button5;
  QPushButton* Button6;
  QGroupBox* GroupBox6;
  QListWidget* ListBox3;
  QLabel* Label7;
  LimitedEdit* Edit5;
  QPushButton* Button7;
  QPushButton* Button8;
  QPushButton* Button2;
  QPushButton* Button1;
  // Whether a deletion of several files also removes the folders it emptied.
  QCheckBox* CheckBox1;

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
  void AddExtension(QListWidget* list, QLineEdit* edit);
  // Removes the selected items of `list`; warns when none is selected.
  void RemoveSelectedExtensions(QListWidget* list);

 private:
  void CreateControls();
};

}  // namespace zorvel::ui
