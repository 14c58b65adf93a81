// A test fixture with the three windows created as start-up creates them and
// every box answered by a script.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/fixture_tree.h"
#include "tests/support/scripted_dialogs.h"
#include "ui/Unit1.h"
#include "ui/app.h"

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
    for (int i = 0; i < Form1->ListBox1->Count(); ++i) rows.emplace_back(Form1->ListBox1->EntryText(i));
    return rows;
  }

  static QString Utf8(const char* text) { return QString::fromUtf8(text); }

  TempDir settings_dir;
  ScriptedDialogs dialogs;
};

}  // namespace zorvel::test
