// The deletion's cases that hold on every platform.
#include "core/deletion.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fixture_tree.h"
#include "tests/support/recording_prompt.h"

namespace zorvel {
namespace {

using test::Exists;
using test::TempDir;
using test::WriteFile;

using test::RecordingPrompt;

std::string ReadFile(const std::string& path) { return test::Contents(path); }

class DeletionTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingPrompt prompt;
};

TEST_F(DeletionTest, DeletesTheConfirmedFileAndNothingElse) {
  WriteFile(dir.Join("doomed.txt"), "x");
  WriteFile(dir.Join("sibling.txt"), "keep");
  DeleteListedPath(dir.Join("doomed.txt"), prompt);
  EXPECT_EQ(prompt.confirmed, std::vector<std::string>{dir.Join("doomed.txt")});
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_EQ(prompt.reports(), 1);
  EXPECT_FALSE(Exists(dir.Join("doomed.txt")));
  EXPECT_FALSE(Exists(dir.Join("0")));
  EXPECT_EQ(ReadFile(dir.Join("sibling.txt")), "keep");
}

TEST_F(DeletionTest, NoLeavesEverythingAndReportsNothing) {
  WriteFile(dir.Join("f"), "x");
  prompt.answer = false;
  DeleteListedPath(dir.Join("f"), prompt);
  EXPECT_EQ(prompt.confirmed.size(), 1u);
  EXPECT_EQ(prompt.reports(), 0);
  EXPECT_EQ(ReadFile(dir.Join("f")), "x");
}

TEST_F(DeletionTest, TakenNamesAreSkippedAndNeverReplaced) {
  // Files "0".."9" and "a" taken: the file goes through "b".
  for (char c : std::string("0123456789a"))
    WriteFile(dir.Join(std::string(1, c)), std::string(1, c));
  WriteFile(dir.Join("victim"), "v");
  std::string used;
  DeletionHooks hooks;
  hooks.after_rename = [&](NativeHandle, std::string_view target) { used = std::string(target); };
  DeleteListedPath(dir.Join("victim"), prompt, hooks);
  EXPECT_EQ(used, "b");
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_FALSE(Exists(dir.Join("victim")));
  for (char c : std::string("0123456789a"))
    EXPECT_EQ(ReadFile(dir.Join(std::string(1, c))), std::string(1, c));
}

TEST_F(DeletionTest, AFileNamedZeroIsItselfATakenName) {
  WriteFile(dir.Join("0"), "self");
  std::string used;
  DeletionHooks hooks;
  hooks.after_rename = [&](NativeHandle, std::string_view target) { used = std::string(target); };
  DeleteListedPath(dir.Join("0"), prompt, hooks);
  EXPECT_EQ(used, "1");
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_FALSE(Exists(dir.Join("0")));
  EXPECT_FALSE(Exists(dir.Join("1")));
}

TEST_F(DeletionTest, ANameHeldByAFolderIsTakenAndTheNextOneIsUsed) {
  test::MakeDirs(dir.Join("0/inside"));
  WriteFile(dir.Join("f"), "x");
  std::string used;
  DeletionHooks hooks;
  hooks.after_rename = [&](NativeHandle, std::string_view target) { used = std::string(target); };
  DeleteListedPath(dir.Join("f"), prompt, hooks);
  EXPECT_EQ(used, "1");
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_EQ(prompt.reports(), 1);
  EXPECT_FALSE(Exists(dir.Join("f")));
  EXPECT_FALSE(Exists(dir.Join("1")));
  EXPECT_TRUE(Exists(dir.Join("0/inside")));
}

TEST_F(DeletionTest, ANameTakenBetweenTheTestAndTheRenameIsNotReplacedAndTheNextIsTried) {
  WriteFile(dir.Join("f"), "mine");
  std::vector<std::string> tried;
  DeletionHooks hooks;
  hooks.before_rename = [&](NativeHandle, std::string_view target) {
    tried.emplace_back(target);
    if (tried.size() == 1) WriteFile(dir.Join(std::string(target)), "theirs");
  };
  DeleteListedPath(dir.Join("f"), prompt, hooks);
  EXPECT_EQ(tried, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_TRUE(prompt.failures.empty());
  EXPECT_FALSE(Exists(dir.Join("f")));
  EXPECT_EQ(ReadFile(dir.Join("0")), "theirs");
  EXPECT_EQ(test::ListNames(dir.path()), std::vector<std::string>{"0"});
}

TEST_F(DeletionTest, NamesTakenEachTimeJustBeforeTheRenameEndWithNoFreeName) {
  WriteFile(dir.Join("listed"), "mine");
  DeletionHooks hooks;
  hooks.before_rename = [&](NativeHandle, std::string_view target) {
    WriteFile(dir.Join(std::string(target)), "theirs");
  };
  DeleteListedPath(dir.Join("listed"), prompt, hooks);
  EXPECT_EQ(prompt.no_free_name, 1);
  EXPECT_EQ(prompt.reports(), 1);
  EXPECT_EQ(ReadFile(dir.Join("listed")), "mine");
  for (const char c : kShortNames) EXPECT_EQ(ReadFile(dir.Join(std::string(1, c))), "theirs") << c;
}

TEST(DeletionSwaps, AFileSwappedForAnotherAfterTheQuestionWasAskedIsNeverDeleted) {
  // While the question is up, another file takes the listed name; before the
  // rename, the same (the rename then moves that one); after it, another file
  // takes the short name. Each time the file acted on is not the one the
  // question was about.
  enum class Stage { kQuestion, kBeforeRename, kAfterRename };
  for (const Stage stage : {Stage::kQuestion, Stage::kBeforeRename, Stage::kAfterRename}) {
    SCOPED_TRACE(static_cast<int>(stage));
    TempDir dir;
    WriteFile(dir.Join("f"), "confirmed");
    WriteFile(dir.Join("other"), "other");
    auto swap = [&](const std::string& name) {
      test::MovePath(dir.Join(name), dir.Join("moved-away"));
      test::MovePath(dir.Join("other"), dir.Join(name));
    };
    struct SwappingPrompt : RecordingPrompt {
      std::function<void()> on_question;
      bool Confirm(std::string_view path) override {
        if (on_question) on_question();
        return RecordingPrompt::Confirm(path);
      }
    } prompt;
    DeletionHooks hooks;
    switch (stage) {
      case Stage::kQuestion:
        prompt.on_question = [&] { swap("f"); };
        break;
      case Stage::kBeforeRename:
        hooks.before_rename = [&](NativeHandle, std::string_view) { swap("f"); };
        break;
      case Stage::kAfterRename:
        hooks.after_rename = [&](NativeHandle, std::string_view target) {
          swap(std::string(target));
        };
        break;
    }
    DeleteListedPath(dir.Join("f"), prompt, hooks);
    EXPECT_EQ(prompt.deleted, 0);
    ASSERT_EQ(prompt.failures.size(), 1u);
    EXPECT_EQ(prompt.failures[0].error, EEXIST);
    EXPECT_EQ(ReadFile(dir.Join("moved-away")), "confirmed");
    EXPECT_EQ(ReadFile(dir.Join(stage == Stage::kQuestion ? "f" : "0")), "other");
  }
}

TEST_F(DeletionTest, AllThirtySixNamesTakenLeavesTheFileUntouched) {
  for (char c : kShortNames) WriteFile(dir.Join(std::string(1, c)));
  WriteFile(dir.Join("f"), "x");
  DeleteListedPath(dir.Join("f"), prompt);
  EXPECT_EQ(prompt.no_free_name, 1);
  EXPECT_EQ(prompt.reports(), 1);
  EXPECT_EQ(ReadFile(dir.Join("f")), "x");
}

TEST_F(DeletionTest, MissingFilesFoldersAndUnusablePaths) {
  // Deleted already: the system's text for a missing file.
  DeleteListedPath(dir.Join("gone"), prompt);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, ENOENT);

  // A folder in place of the file is never moved.
  test::MakeDirs(dir.Join("now-a-folder"));
  DeleteListedPath(dir.Join("now-a-folder"), prompt);
  ASSERT_EQ(prompt.failures.size(), 2u);
  EXPECT_EQ(prompt.failures[1].error, EISDIR);
  EXPECT_TRUE(Exists(dir.Join("now-a-folder")));
  EXPECT_FALSE(Exists(dir.Join("0")));

  for (const std::string& bad :
       {std::string(), dir.path() + test::kSeparator, dir.Join(".."), dir.Join("a") + '\0' + "b"}) {
    RecordingPrompt p;
    DeleteListedPath(bad, p);
    EXPECT_EQ(p.refused, 1) << bad;
    EXPECT_EQ(p.reports(), 1) << bad;
  }
}

// The folder `path` as a search records it.
SearchedFolder Listed(const std::string& path) {
  SearchedFolder searched{path, FileId{}, true};
  UniqueHandle folder;
  EXPECT_TRUE(OpenDirectory(path, &folder).ok()) << path;
  EXPECT_TRUE(IdentityOf(folder.get(), &searched.id).ok()) << path;
  return searched;
}

// The folder part of the entry `path`.
std::string FolderOf(const std::string& path) {
  return path.substr(0, path.rfind(test::kSeparator));
}

TEST(EmptiedFolders, TheWholeChainGoesUpToButNeverIncludingTheSearchedFolder) {
  // Two files in the deepest of three folders, one in the deepest of five.
  static const struct {
    std::vector<const char*> files;
    std::size_t removed;
  } cases[] = {
      {{"a/b/c/one", "a/b/c/two"}, 3},
      {{"a/b/c/d/e/one"}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.files[0]);
    TempDir dir;
    test::MakeDirs(dir.Join("searched"));
    const SearchedFolder searched = Listed(dir.Join("searched"));
    RecordingPrompt prompt;
    std::vector<EmptiedFolder> emptied;
    for (const char* file : c.files) {
      const std::string path = dir.Join(std::string("searched/") + file);
      WriteFile(path, "x");
      DeleteListedPath(path, prompt, {}, &searched);
      ASSERT_EQ(prompt.folders_deleted_from.size(), emptied.size() + 1);
      emptied.push_back({FolderOf(path), prompt.folders_deleted_from.back()});
    }
    EXPECT_EQ(prompt.deleted, static_cast<int>(c.files.size()));
    EXPECT_EQ(RemoveEmptiedFolders(searched, emptied), c.removed);
    EXPECT_TRUE(Exists(dir.Join("searched")));
    EXPECT_EQ(test::ListNames(dir.Join("searched")), std::vector<std::string>{});
  }
}

TEST(EmptiedFolders, AFolderPutInThePlaceOfTheEmptiedOneIsLeftAlone) {
  TempDir dir;
  WriteFile(dir.Join("searched/x/y/f"), "x");
  const SearchedFolder searched = Listed(dir.Join("searched"));
  RecordingPrompt prompt;
  DeleteListedPath(dir.Join("searched/x/y/f"), prompt, {}, &searched);
  ASSERT_EQ(prompt.folders_deleted_from.size(), 1u);
  // The emptied "y" moves away; an empty folder of the same name takes its place.
  test::MovePath(dir.Join("searched/x/y"), dir.Join("searched/x/y-emptied"));
  test::MakeDirs(dir.Join("searched/x/y"));
  EXPECT_EQ(
      RemoveEmptiedFolders(searched, {{dir.Join("searched/x/y"), prompt.folders_deleted_from[0]}}),
      0u);
  EXPECT_TRUE(Exists(dir.Join("searched/x/y")));
  EXPECT_TRUE(Exists(dir.Join("searched/x/y-emptied")));
  // Moved back, it is the emptied folder again, and it goes with "x".
  test::RemoveTree(dir.Join("searched/x/y"));
  test::MovePath(dir.Join("searched/x/y-emptied"), dir.Join("searched/x/y"));
  EXPECT_EQ(
      RemoveEmptiedFolders(searched, {{dir.Join("searched/x/y"), prompt.folders_deleted_from[0]}}),
      2u);
  EXPECT_EQ(test::ListNames(dir.Join("searched")), std::vector<std::string>{});
}

}  // namespace
}  // namespace zorvel
