// The search of the main window while it runs, acted on as the list shows
// rows: its busy state, a cancel ending the folder being walked, the
// subfolder check box read at every folder met. Driven through the control
// layer; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::kSeparator;
using test::WriteFile;

class SearchWhileRunningTest : public test::WindowsTest {
 protected:
  // Calls `action` with each entry shown, each time the list shows rows.
  static void WhenListed(std::function<void(std::string_view)> action) {
    test::WhenRowsShown(Form1->ListBox1, [action] {
      for (int i = 0; i < Form1->ListBox1->Count(); ++i) {
        const std::string path(Form1->EntryText(i));
        action(path);
      }
    });
  }
  test::TempDir dir;
};

TEST_F(SearchWhileRunningTest, HoldsTheBusyStateOnButton2WhileItRuns) {
  WriteFile(dir.Join("a"));
  bool busy_seen = false;
  WhenListed([&](std::string_view) {
    busy_seen = Form1->Button2->Caption() == "検索中..." && !Form1->Button2->Enabled() &&
                !Form1->Button5->Enabled() && Form1->Button10->Enabled() &&
                Form1->Button4->Caption() == "長いファイル名のみ選択";
  });
  Search(dir.path(), false);
  EXPECT_TRUE(busy_seen);
}

TEST_F(SearchWhileRunningTest, CancelEndsTheFolderBeingWalkedAndTheCountShowsWhatWasListed) {
  for (const char* f : {"r1", "r2", "a/a1", "a/b/b1", "a/b/c/c1", "a/b/c/c2", "a/b/c/c3"}) {
    WriteFile(dir.Join(f));
  }
  const std::string in_c = std::string(1, kSeparator) + "c" + kSeparator;
  bool pressed = false;
  WhenListed([&](std::string_view path) {
    if (!pressed && path.find(in_c) != std::string_view::npos) {
      pressed = true;
      Form1->Button10->Click();
    }
  });
  Search(dir.path(), true);
  const Paths rows = Listed();
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [&](const std::string& r) { return r.find(in_c) != std::string::npos; }),
            1);
  EXPECT_EQ(rows.size(), 5u);  // r1 r2 a1 b1 and one of c
  EXPECT_EQ(Form1->Edit2->Text(), "全 5 ファイル");
  EXPECT_FALSE(Form1->FCancelRequested);
}

TEST_F(SearchWhileRunningTest, TheSubfolderBoxIsReadAtEveryFolderMet) {
  // One folder level of many entries, so the toggle lands between folders.
  for (int i = 0; i < 50; ++i) WriteFile(dir.Join(std::string("f").append(std::to_string(i))));
  for (int i = 0; i < 5; ++i)
    WriteFile(dir.Join(std::string("sub").append(std::to_string(i)).append("/inner")));
  bool toggled = false;
  WhenListed([&](std::string_view) {
    if (!toggled) {
      toggled = true;
      Form1->CheckBox1->SetChecked(true);  // checked from now on
    }
  });
  Search(dir.path(), false);
  EXPECT_TRUE(Form1->CheckBox1->Checked());
  const std::string inner = std::string(1, kSeparator) + "inner";
  const Paths rows = Listed();
  const auto found = std::count_if(rows.begin(), rows.end(),
                                   [&](const std::string& r) { return r.ends_with(inner); });
  // Only the folders met after the toggle were entered: some, but not
  // necessarily all five (the order the system lists them in decides).
  EXPECT_GT(found, 0);
  EXPECT_EQ(rows.size(), 50u + static_cast<std::size_t>(found));
}

TEST_F(SearchWhileRunningTest, ACloseDuringTheSearchSavesAtOnceAndEndsOnceTheSearchHasReturned) {
  for (int i = 0; i < 20; ++i) WriteFile(dir.Join(std::string("f").append(std::to_string(i))));
  static int quits;
  quits = 0;
  SetQuitAction([] { ++quits; });
  bool closed = false;
  test::WhenRowsShown(Form1->ListBox1, [&] {
    if (closed) return;
    closed = true;
    Form1->Close();
    EXPECT_TRUE(test::Exists(SettingsFile()));
    EXPECT_EQ(quits, 0);  // not while the search runs
  });
  Search(dir.path(), false);
  EXPECT_TRUE(closed);
  EXPECT_EQ(quits, 1);  // once the search has returned
  EXPECT_EQ(Form1->ListBox1->Count(), 20);
  EXPECT_EQ(Form1->Edit2->Text(), "全 20 ファイル");
  SetQuitAction([] {});
}

}  // namespace
}  // namespace zorvel::ui
