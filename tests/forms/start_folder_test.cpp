// The folder the program starts with and the folder dropped on the main
// window: a folder, a file's folder, a path past the ordinary calls' limit
// and a relative one fill the folder box without a search; a path that names
// nothing is reported and changes nothing; while an operation runs nothing
// is taken. Driven through the control layer alone; the same cases run on
// every toolkit.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/path_syntax.h"
#include "core/platform.h"
#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::TempDir;
using test::WriteFile;

class StartFolderTest : public test::WindowsTest {
 protected:
  // The folder box's text for the folder `path`: ending in one separator.
  static std::string Box(const std::string& path) {
    return vcl::FileNameText(NativePathSyntax().WithTrailingSeparator(path));
  }

  // A file whose full path is past the ordinary calls' limit: PATH_MAX here,
  // 260 characters on Windows (under Wine short of Linux's 4,096 bytes for
  // the path Wine makes of it).
  static std::string DeepFile(const TempDir& dir) {
#ifdef _WIN32
    const std::size_t length = test::LongestPathBelow(dir.path());
    const std::size_t past = 260;
#else
    const std::size_t length = 5000;
    const std::size_t past = 4096;
#endif
    const std::string name(200, 'd');
    const int depth = static_cast<int>((length - dir.path().size() - 20) / (name.size() + 1));
    const std::string file = test::MakeDeepChain(dir.path(), depth, name, "leaf.txt");
    EXPECT_GT(file.size(), past);
    return file;
  }
};

TEST_F(StartFolderTest, AFolderOrAFilesFolderFillsTheBoxWithoutASearch) {
  TempDir dir;
  WriteFile(dir.Join("sub/日本語.txt"));
  const std::string deep = DeepFile(dir);
  const std::string deep_folder = deep.substr(0, deep.rfind(test::kSeparator));
  const struct {
    std::string given;
    std::string folder;
  } cases[] = {
      {dir.path(), dir.path()},
      {NativePathSyntax().WithTrailingSeparator(dir.Join("sub")), dir.Join("sub")},
      {dir.Join("sub/日本語.txt"), dir.Join("sub")},
      {deep_folder, deep_folder},
      {deep, deep_folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.substr(0, 200));
    Form1->Edit1->SetText("");
    EXPECT_TRUE(Form1->TakeFolderFrom(c.given));
    EXPECT_EQ(Form1->Edit1->Text(), Box(c.folder));
  }
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
  EXPECT_EQ(Form1->Edit2->Text(), "");
  EXPECT_TRUE(Form1->Button2->Enabled());
}

TEST_F(StartFolderTest, ARelativePathIsTakenFromTheCurrentFolder) {
  TempDir dir;
  WriteFile(dir.Join("sub/one.txt"));
  const std::string before = test::CurrentFolder();
  test::ChangeFolder(dir.path());
  const bool taken_folder = Form1->TakeFolderFrom("sub");
  const std::string folder_box = Form1->Edit1->Text();
  const bool taken_file = Form1->TakeFolderFrom(std::string(".") + test::kSeparator + "sub" +
                                                test::kSeparator + "one.txt");
  const std::string file_box = Form1->Edit1->Text();
  test::ChangeFolder(before);
  EXPECT_TRUE(taken_folder);
  EXPECT_EQ(folder_box, Box(dir.Join("sub")));
  EXPECT_TRUE(taken_file);
  EXPECT_EQ(file_box, Box(dir.Join("sub")));
  // And the box's folder is the one searched.
  Form1->Button2->Click();
  EXPECT_EQ(Listed(), Paths{dir.Join("sub/one.txt")});
}

TEST_F(StartFolderTest, APathThatNamesNothingIsReportedAndTheBoxKeepsItsFolder) {
  TempDir dir;
  WriteFile(dir.Join("file.txt"));
  Form1->Edit1->SetText("saved");
  for (const std::string& missing :
       {dir.Join("no such folder"), dir.Join("no/such/file.txt"), dir.Join("file.txt/below")}) {
    SCOPED_TRACE(missing);
    dialogs.Clear();
    EXPECT_FALSE(Form1->TakeFolderFrom(missing));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    // The system error report: the system's text, then the path.
    EXPECT_EQ(dialogs.shown()[0].caption, kApplicationTitle);
    const std::string& text = dialogs.shown()[0].text;
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), vcl::FileNameText(missing));
    EXPECT_GT(text.rfind('\n'), 0u);
    EXPECT_EQ(Form1->Edit1->Text(), "saved");
  }
}

TEST_F(StartFolderTest, TheStartFolderTakesThePlaceOfTheSavedOneAndIsSavedInItsPlace) {
  Stop();
  TempDir dir;
  test::MakeDirs(dir.Join("start"));
  WriteFile(SettingsFile(), "[Folder]\nSelectFolder=" + vcl::FileNameOfText("saved") + "\n");
  Start();
  ASSERT_EQ(Form1->Edit1->Text(), "saved");
  TakeStartFolder(dir.Join("no such folder"));
  EXPECT_EQ(Form1->Edit1->Text(), "saved");
  EXPECT_EQ(dialogs.shown().size(), 1u);
  TakeStartFolder(dir.Join("start"));
  EXPECT_EQ(Form1->Edit1->Text(), Box(dir.Join("start")));
  EXPECT_TRUE(CloseMainWindow());
  Stop();
  Start();
  EXPECT_EQ(Form1->Edit1->Text(), Box(dir.Join("start")));
}

TEST_F(StartFolderTest, ADropTakesItsFirstPathAsTheArgumentIs) {
  TempDir dir;
  WriteFile(dir.Join("a/one.txt"));
  WriteFile(dir.Join("b/two.txt"));
  EXPECT_TRUE(Form1->TakesDroppedFiles());
  EXPECT_TRUE(Form1->DropFiles({dir.Join("a/one.txt"), dir.Join("b")}));
  EXPECT_EQ(Form1->Edit1->Text(), Box(dir.Join("a")));
  EXPECT_TRUE(Form1->DropFiles({dir.Join("b")}));
  EXPECT_EQ(Form1->Edit1->Text(), Box(dir.Join("b")));
  EXPECT_FALSE(Form1->DropFiles({}));
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
  // Nothing there: reported, and the box keeps its folder.
  EXPECT_TRUE(Form1->DropFiles({dir.Join("gone")}));
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(Form1->Edit1->Text(), Box(dir.Join("b")));
  // The other windows take no files.
  EXPECT_FALSE(Form2->TakesDroppedFiles());
  EXPECT_FALSE(Form3->TakesDroppedFiles());
}

#ifndef _WIN32
// Names are bytes here, and a folder's name need not be valid text: the box
// shows what it can (a replacement character for each byte that is not),
// and the folder it stands for is still that folder, taken from the
// argument or a drop, searched, saved and loaded exactly. On Windows names
// are UTF-16, which UTF-8 always holds.
TEST_F(StartFolderTest, AFolderNamedByBytesThatAreNotTextIsTakenSearchedAndSavedExactly) {
  TempDir dir;
  const std::string bad = dir.Join("bad\xFF\xFE");
  WriteFile(bad + "/one.txt");
  // A folder named as the box shows the other: never taken for it.
  const std::string shown = dir.Join("bad\xEF\xBF\xBD\xEF\xBF\xBD");
  WriteFile(shown + "/decoy.txt");
  const std::string folder = NativePathSyntax().WithTrailingSeparator(bad);
  const auto searched = [] {
    Form1->Button2->Click();
    return Listed();
  };
  TakeStartFolder(bad);
  EXPECT_EQ(Form1->FolderInBox(), folder);
  EXPECT_EQ(searched(), Paths{bad + "/one.txt"});
  Form1->Edit1->SetText("");
  EXPECT_TRUE(Form1->DropFiles({bad + "/one.txt"}));
  EXPECT_EQ(Form1->FolderInBox(), folder);
  EXPECT_EQ(searched(), Paths{bad + "/one.txt"});

  EXPECT_TRUE(CloseMainWindow());
  Stop();
  EXPECT_NE(test::Contents(SettingsFile()).find("\nSelectFolder=" + folder + "\n"),
            std::string::npos);
  Start();
  EXPECT_EQ(Form1->FolderInBox(), folder);
  EXPECT_EQ(searched(), Paths{bad + "/one.txt"});
  // A text the user types is the name it encodes.
  Form1->Edit1->SetText(vcl::FileNameText(shown));
  EXPECT_EQ(Form1->FolderInBox(), shown);
  EXPECT_EQ(searched(), Paths{shown + "/decoy.txt"});
  EXPECT_TRUE(dialogs.shown().empty());
}
#endif

TEST_F(StartFolderTest, WhileAnOperationRunsNothingIsTaken) {
  TempDir dir;
  for (int i = 0; i < 3; ++i) WriteFile(dir.Join(std::string("f").append(std::to_string(i))));
  test::MakeDirs(dir.Join("other"));
  bool took = true;
  bool dropped = true;
  bool takes = true;
  std::string box;
  bool acted = false;
  test::WhenRowsShown(Form1->ListBox1, [&] {
    if (acted || Form1->Button2->Enabled()) return;
    acted = true;
    takes = Form1->TakesDroppedFiles();
    dropped = Form1->DropFiles({dir.Join("other")});
    took = Form1->TakeFolderFrom(dir.Join("other"));
    box = Form1->Edit1->Text();
  });
  Search(dir.path());
  ASSERT_TRUE(acted);
  EXPECT_FALSE(takes);
  EXPECT_FALSE(dropped);
  EXPECT_FALSE(took);
  EXPECT_EQ(box, vcl::FileNameText(dir.path()));
  EXPECT_TRUE(dialogs.shown().empty());
  // Idle again, it takes them.
  EXPECT_TRUE(Form1->DropFiles({dir.Join("other")}));
  EXPECT_EQ(Form1->Edit1->Text(), Box(dir.Join("other")));
}

}  // namespace
}  // namespace zorvel::ui
