// A test fixture with the three windows created as start-up creates them and
// every box answered by a script (the layer's scripted dialogs; quit_requests
// counts the program's requests to end).
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "core/extension_list.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/scripted_vcl_dialogs.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"
#include "ui/qt/app.h"
#include "ui/qt/native.h"
#include "ui/vcl/controls.h"

namespace zorvel::test {

class FormsTest : public ::testing::Test {
 protected:
  // The windows read and write the settings file beside a made-up
  // executable in a folder of the test's own.
  void SetUp() override {
    ui::SetExecutablePath(settings_dir.Join("zorvel"));
    ui::CreateForms();
  }
  void TearDown() override { ui::DestroyForms(); }

  std::string SettingsFile() const { return settings_dir.Join("zorvel.ini"); }

  // The file list's entries, in list order, as byte strings.
  static std::vector<std::string> ListedEntries() {
    std::vector<std::string> rows;
    for (int i = 0; i < Form1->ListBox1->Count(); ++i) rows.emplace_back(Form1->EntryText(i));
    return rows;
  }

  static QString Utf8(const char* text) { return QString::fromUtf8(text); }
  // A control's text as Qt shows it.
  static QString Shown(const std::string& text) { return QString::fromStdString(text); }
  // Text for a control (UTF-8).
  static std::string Std(const QString& text) { return text.toStdString(); }

  // The items of an extension list box, the items a text form yields, and
  // setting a list box's items.
  static QStringList Of(std::string_view text) {
    QStringList items;
    for (const std::string& item : SplitExtensionList(text)) items << QString::fromStdString(item);
    return items;
  }
  static QStringList Items(const vcl::TListBox* list) {
    QStringList items;
    for (int i = 0; i < list->Count(); ++i) items << QString::fromStdString(list->Item(i));
    return items;
  }
  static void SetItems(vcl::TListBox* list, const QStringList& items) {
    list->Clear();
    for (const QString& item : items) list->Add(item.toStdString());
  }

  TempDir settings_dir;
  // The layer's boxes, answered by a script as in the tests of every
  // toolkit.
  ScriptedVclDialogs dialogs;
};

}  // namespace zorvel::test
