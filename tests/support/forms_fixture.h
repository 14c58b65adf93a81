// A test fixture with the three windows created as start-up creates them and
// every box answered by a script.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/scripted_dialogs.h"
#include "ui/Unit1.h"
#include "ui/app.h"

namespace zorvel::test {

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::CreateForms(); }
  void TearDown() override { ui::DestroyForms(); }

  // The file list's entries, in list order, as byte strings.
  static std::vector<std::string> ListedEntries() {
    std::vector<std::string> rows;
    for (int i = 0; i < Form1->ListBox1->Count(); ++i) rows.emplace_back(Form1->ListBox1->EntryText(i));
    return rows;
  }

  static QString Utf8(const char* text) { return QString::fromUtf8(text); }

  ScriptedDialogs dialogs;
};

}  // namespace zorvel::test
