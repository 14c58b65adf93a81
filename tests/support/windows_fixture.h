// A fixture for the tests of the window logic written against the control
// layer alone: the program's three windows made as start-up makes them
// (reading and writing the settings file in a folder of the test's own),
// every box answered by the layer's scripted dialogs, and the steps a user
// takes on the main window. The same sources run on every toolkit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/extension_list.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/scripted_vcl_dialogs.h"
#include "tests/support/toolkit.h"
#include "ui/forms/Unit1.h"
#include "ui/forms/Unit2.h"
#include "ui/forms/Unit3.h"
#include "ui/forms/app.h"
#include "ui/forms/messages.h"
#include "ui/vcl/forms.h"

namespace zorvel::test {

using ui::SetQuitAction;

class WindowsTest : public ::testing::Test {
 protected:
  using Paths = std::vector<std::string>;
  using Texts = std::vector<std::string>;

  void SetUp() override { Start(); }
  void TearDown() override { Stop(); }

  // Creates the windows with the settings file as it stands (once).
  void Start() { StartAt(settings_dir.Join("zorvel")); }
  // The same, the made-up executable at `executable`.
  void StartAt(const std::string& executable) {
    if (started_) return;
    CreateWindows(executable);
    started_ = true;
  }
  // Destroys them (the end of the program); Start() makes them again.
  void Stop() {
    if (!started_) return;
    DestroyWindows();
    started_ = false;
  }
  std::string SettingsFile() const { return settings_dir.Join("zorvel.ini"); }

  // Closes the main window as the user would (its close box); true when
  // the program then asked to end (tests never end the process).
  static bool CloseMainWindow() {
    static int quit_requests = 0;
    SetQuitAction([] { ++quit_requests; });
    const int before = quit_requests;
    Form1->Close();
    SetQuitAction([] {});
    return quit_requests == before + 1;
  }

  // The folder typed, the check box set, the search button clicked.
  static void Search(const std::string& folder, bool subfolders = true) {
    Form1->Edit1->SetText(vcl::FileNameText(folder));
    Form1->CheckBox1->SetChecked(subfolders);
    Form1->Button2->Click();
  }
  // The file list's entries, in list order.
  static Paths Listed() {
    Paths rows;
    for (int i = 0; i < Form1->ListBox1->Count(); ++i) rows.emplace_back(Form1->EntryText(i));
    return rows;
  }
  static int RowOf(const std::string& path) {
    const Paths rows = Listed();
    const auto at = std::find(rows.begin(), rows.end(), path);
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
  }
  static Paths Selected() {
    Paths rows;
    for (int i = 0; i < Form1->ListBox1->Count(); ++i)
      if (Form1->ListBox1->Selected(i)) rows.emplace_back(Form1->EntryText(i));
    return rows;
  }
  // Selects rows first..last (inclusive) only, as clicks would.
  static void SelectRows(int first, int last) {
    Form1->ListBox1->ClearSelection();
    Form1->ListBox1->SetRunsSelected({{first, last}}, true);
    Form1->ListBox1Click();
  }
  // Selects exactly `paths` (each listed), as clicks would.
  static void SelectOnly(const Paths& paths) {
    Form1->ListBox1->ClearSelection();
    for (const std::string& path : paths) {
      const int row = RowOf(path);
      ASSERT_GE(row, 0) << path;
      Form1->ListBox1->SetRunsSelected({{row, row}}, true);
    }
    Form1->ListBox1Click();
  }
  // Ctrl+A (or another key with its modifiers) pressed in the file list.
  static void PressInList(int key, vcl::TShiftState shift) {
    Form1->ListBox1->OnKeyDown(key, shift);
  }

  // The items of a list box, and setting them.
  static Texts Items(const vcl::TListBox* list) {
    Texts items;
    for (int i = 0; i < list->Count(); ++i) items.push_back(list->Item(i));
    return items;
  }
  static void SetItems(vcl::TListBox* list, const Texts& items) {
    list->Clear();
    for (const std::string& item : items) list->Add(item);
  }
  // The items the text form of an extension list yields.
  static Texts Of(std::string_view text) { return SplitExtensionList(text); }

  // `relative` ("/" between its names) below `dir`, as the list shows it.
  static std::string Under(const TempDir& dir, std::string_view relative) {
    return dir.Join(relative);
  }
  // A path below `dir` without `dir` and its separator, "/" between names.
  static std::string Relative(const TempDir& dir, std::string_view path) {
    std::string name(path.substr(dir.path().size() + 1));
    std::replace(name.begin(), name.end(), kSeparator, '/');
    return name;
  }

  TempDir settings_dir;
  ScriptedVclDialogs dialogs;

 private:
  bool started_ = false;
};

}  // namespace zorvel::test
