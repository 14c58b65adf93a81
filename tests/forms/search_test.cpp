// The search of the main window: the folder refused or reported, the list of
// sorted full paths and its count line, the list refusing an entry, a
// folder typed relative to the current folder. Driven through the control
// layer alone; the same cases run on every toolkit.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/platform.h"
#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::kSeparator;
using test::WriteFile;

// Fixture with one temporary folder, `dir`, that each test fills and searches.
class SearchTest : public test::WindowsTest {
 protected:
  test::TempDir dir;
};

TEST_F(SearchTest, EmptyFolderBoxIsRefusedWithoutTouchingTheList) {
  WriteFile(dir.Join("a"));
  Search(dir.path(), false);
  // A first search gives a one-row list, so a refusal can be seen to leave it alone.
  ASSERT_EQ(Form1->ListBox1->Count(), 1);
  Search("", false);
  EXPECT_EQ(dialogs.Texts(), Texts{"フォルダを選択してください。"});
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorvel");
  EXPECT_EQ(dialogs.shown()[0].icon, vcl::BoxIcon::kWarning);
  EXPECT_EQ(Form1->ListBox1->Count(), 1);
  EXPECT_EQ(Form1->Edit2->Text(), "全 1 ファイル");
  // The caption shows the idle state was never left.
  EXPECT_EQ(Form1->Button2->Caption(), "ファイル検索");
}

TEST_F(SearchTest, ListsSortedFullPathsAndWritesTheCountLine) {
  for (const char* f : {"c.txt", "B.txt", "a.txt", ".hidden", "sub/d.txt"}) WriteFile(dir.Join(f));
  Search(dir.path(), false);
  // Hidden names are listed, the order ignores case (a, B, c), and without subfolders sub/d.txt is
  // left out.
  EXPECT_EQ(Listed(),
            (Paths{dir.Join(".hidden"), dir.Join("a.txt"), dir.Join("B.txt"), dir.Join("c.txt")}));
  EXPECT_EQ(Form1->Edit2->Text(), "全 4 ファイル");
  EXPECT_TRUE(dialogs.shown().empty());

  // A trailing separator is accepted; with subfolders on, sub/d.txt is added and sorts last.
  Search(dir.path() + kSeparator, true);
  EXPECT_EQ(Listed().size(), 5u);
  EXPECT_EQ(Listed().back(), dir.Join("sub/d.txt"));
  EXPECT_EQ(Form1->Edit2->Text(), "全 5 ファイル");
  EXPECT_EQ(Form1->Button2->Caption(), "ファイル検索");
  EXPECT_TRUE(Form1->Button2->Enabled());
  EXPECT_FALSE(Form1->Button10->Enabled());
}

TEST_F(SearchTest, FoldersThatCannotBeListedAreReportedAndTheCountFollows) {
  const std::string missing = dir.Join("missing");
  Search(missing, false);
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  // The system's text for a missing folder, then the folder's path.
  std::string suffix(1, '\n');
  suffix += vcl::FileNameText(missing);
#ifdef _WIN32
  // Either of two system error texts is accepted on Windows.
  const Texts expected = {SystemErrorText(2) + suffix, SystemErrorText(3) + suffix};
  EXPECT_NE(std::find(expected.begin(), expected.end(), dialogs.Texts()[0]), expected.end())
      << dialogs.Texts()[0];
#else
  EXPECT_EQ(dialogs.Texts()[0], SystemErrorText(ENOENT) + suffix);
#endif
  // The report box carries a caption other than the refusal box's.
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorve FD");
  EXPECT_EQ(Form1->Edit2->Text(), "全 0 ファイル");

  test::MakeDirs(dir.Join("empty"));
  Search(dir.Join("empty"), true);
  // An empty folder adds no box; the count stays the one from before.
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(Form1->Edit2->Text(), "全 0 ファイル");
}

TEST_F(SearchTest, AnEntryTheListRefusesEndsTheSearchIdleWithoutACountLine) {
  for (const char* f : {"a/1", "a/2", "a/3", "b/4", "5"}) WriteFile(dir.Join(f));
  // A capacity of 2 makes the list refuse the third entry.
  Form1->Entries().SetCapacity(2);
  // Taken before the search, so a refused search must close every folder handle it opened.
  const int descriptors = test::OpenDescriptorCount();
  Search(dir.path(), true);
  ASSERT_EQ(dialogs.Texts(), Texts{"行を挿入できません."});
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorve FD");
  EXPECT_EQ(dialogs.shown()[0].icon, vcl::BoxIcon::kStop);
  // The count line is left empty rather than showing a partial count.
  EXPECT_TRUE(Form1->Edit2->Text().empty());
  EXPECT_TRUE(Form1->Button2->Enabled());
  EXPECT_EQ(Form1->Button2->Caption(), "ファイル検索");
  EXPECT_FALSE(Form1->Button10->Enabled());
  EXPECT_EQ(test::OpenDescriptorCount(), descriptors);
}

TEST_F(SearchTest, ARelativeFolderTextIsTakenFromTheCurrentFolder) {
  WriteFile(dir.Join("data/x.txt"));
  const std::string before = test::CurrentFolder();
  test::ChangeFolder(dir.path());
  Search("data", false);
  // The current folder is restored before the check, so a failure does not leave it changed.
  test::ChangeFolder(before);
  // Rows keep the relative form typed in the folder box.
  EXPECT_EQ(Listed(), Paths{std::string("data") + kSeparator + "x.txt"});
}

}  // namespace
}  // namespace zorvel::ui
