// The deletion's cases that hold on every platform.
#include "core/deletion.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fixture_tree.h"
#include "tests/support/recording_prompt.h"

#ifndef _WIN32
#include <unistd.h>
#endif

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

// The identity of the folder `path`.
FileId FolderId(const std::string& path) {
  FileId id;
  UniqueHandle folder;
  EXPECT_TRUE(OpenDirectory(path, &folder).ok()) << path;
  EXPECT_TRUE(IdentityOf(folder.get(), &id).ok()) << path;
  return id;
}

// Answers as told, after running `on_question` while the question is up.
// With `quiet`, answers Yes without asking, as after "yes to all".
struct QuestionHookPrompt : RecordingPrompt {
  std::function<void()> on_question;
  bool quiet = false;
  bool AnswersWithoutAsking() const override { return quiet; }
  bool Confirm(std::string_view path) override {
    if (on_question) on_question();
    return RecordingPrompt::Confirm(path);
  }
};

TEST(DeletionRuns, ARunAcrossFoldersDeletesEachFileInItsOwnFolderAndEmptiesThemAll) {
  // Back and forth between folders of different depths, the searched folder
  // itself among them.
  TempDir dir;
  const std::vector<std::string> files = {"searched/a/1",   "searched/a/2", "searched/b/c/3",
                                          "searched/b/c/4", "searched/5",   "searched/a/6"};
  for (const std::string& file : files) WriteFile(dir.Join(file), file);
  WriteFile(dir.Join("searched/a/kept"), "kept");
  const std::vector<FileId> ids = {
      FolderId(dir.Join("searched/a")),   FolderId(dir.Join("searched/a")),
      FolderId(dir.Join("searched/b/c")), FolderId(dir.Join("searched/b/c")),
      FolderId(dir.Join("searched")),     FolderId(dir.Join("searched/a"))};
  const SearchedFolder searched = Listed(dir.Join("searched"));
  DeletionFolders folders;
  RecordingPrompt prompt;
  std::vector<EmptiedFolder> emptied;
  for (const std::string& file : files) {
    DeleteListedPath(dir.Join(file), prompt, {}, &searched, &folders);
    EXPECT_FALSE(Exists(dir.Join(file))) << file;
    ASSERT_EQ(prompt.folders_deleted_from.size(), emptied.size() + 1) << file;
    emptied.push_back({FolderOf(dir.Join(file)), prompt.folders_deleted_from.back()});
  }
  EXPECT_EQ(prompt.deleted, 6);
  EXPECT_TRUE(prompt.failures.empty());
  EXPECT_EQ(prompt.folders_deleted_from, ids);
  EXPECT_EQ(test::ListNames(dir.Join("searched/a")), std::vector<std::string>{"kept"});
  // Once the run lets its folders go, every emptied one can be removed.
  test::RemoveTree(dir.Join("searched/a/kept"));
  folders.Close();
  EXPECT_EQ(RemoveEmptiedFolders(searched, emptied), 3u);
  EXPECT_EQ(test::ListNames(dir.Join("searched")), std::vector<std::string>{});
}

TEST(DeletionRuns, AFolderSwappedBetweenTwoFilesOfItNeverRedirectsTheDeletion) {
  // Two files of "x/y" in one run; after the first, "x/y" or "x" is moved
  // away and another folder (or a link to one) takes its name: before the
  // second is asked about, while it is, or with no question asked (after
  // "yes to all"). After a question, what the path names then is acted on:
  // a real folder in its place as a first file would be, a link never, and
  // the folder moved away is not touched. With no question, the folder held
  // since the first file is used as it was checked: the listed file in it
  // goes, and nothing the new name leads to.
  enum class When { kBeforeTheQuestion, kDuringTheQuestion, kNoQuestion };
  static const struct {
    const char* swapped;  // below "searched"
    bool by_link;
    When when;
    int error;       // the second file's failure; 0 when it is deleted
    bool held_goes;  // deleted: the one in the folder moved away
  } cases[] = {
      {"x/y", false, When::kBeforeTheQuestion, 0, false},
      {"x", false, When::kBeforeTheQuestion, 0, false},
      {"x/y", false, When::kDuringTheQuestion, EEXIST, false},
      {"x", false, When::kDuringTheQuestion, EEXIST, false},
      {"x/y", false, When::kNoQuestion, 0, true},
      {"x", false, When::kNoQuestion, 0, true},
#ifndef _WIN32
      {"x/y", true, When::kBeforeTheQuestion, ENOTDIR, false},
      {"x", true, When::kBeforeTheQuestion, ENOTDIR, false},
      {"x/y", true, When::kDuringTheQuestion, ENOTDIR, false},
      {"x", true, When::kDuringTheQuestion, ENOTDIR, false},
      {"x/y", true, When::kNoQuestion, 0, true},
      {"x", true, When::kNoQuestion, 0, true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.swapped) + (c.by_link ? ", by a link, " : ", by a folder, ") +
                 std::to_string(static_cast<int>(c.when)));
    TempDir dir;
    WriteFile(dir.Join("searched/x/y/first"), "listed");
    WriteFile(dir.Join("searched/x/y/second"), "listed");
    const std::string other =
        std::string(c.swapped) == "x" ? dir.Join("other/x") : dir.Join("other/x/y");
    WriteFile(dir.Join("other/x/y/second"), "other");
    const SearchedFolder searched = Listed(dir.Join("searched"));
    DeletionFolders folders;
    QuestionHookPrompt prompt;
    DeleteListedPath(dir.Join("searched/x/y/first"), prompt, {}, &searched, &folders);
    ASSERT_EQ(prompt.deleted, 1);

    const std::string place = dir.Join(std::string("searched/") + c.swapped);
    auto swap = [&] {
      test::MovePath(place, dir.Join("moved-away"));
#ifndef _WIN32
      if (c.by_link) {
        ASSERT_EQ(::symlink(other.c_str(), place.c_str()), 0);
        return;
      }
#endif
      test::MovePath(other, place);
    };
    if (c.when == When::kDuringTheQuestion) {
      prompt.on_question = swap;
    } else {
      swap();
    }
    prompt.quiet = c.when == When::kNoQuestion;
    DeleteListedPath(dir.Join("searched/x/y/second"), prompt, {}, &searched, &folders);
    const std::string moved_second = std::string(c.swapped) == "x" ? dir.Join("moved-away/y/second")
                                                                   : dir.Join("moved-away/second");
    // Where a held folder may follow its former name (Wine), it is checked
    // at every use, as after a question.
    const bool held_goes = c.held_goes && kHeldFolderStaysItself;
    if (c.error != 0) {
      EXPECT_EQ(prompt.deleted, 1);
      ASSERT_EQ(prompt.failures.size(), 1u);
      EXPECT_EQ(prompt.failures[0].error, c.error);
    } else {
      EXPECT_EQ(prompt.deleted, 2);
      EXPECT_TRUE(prompt.failures.empty());
    }
    EXPECT_EQ(test::Contents(moved_second), held_goes ? "<missing>" : "listed");
    const bool now_named_goes = c.error == 0 && !held_goes;
    EXPECT_EQ(test::Contents(dir.Join("searched/x/y/second")),
              now_named_goes ? "<missing>" : "other");
    EXPECT_EQ(test::ListNames(FolderOf(moved_second)),
              held_goes ? std::vector<std::string>{} : std::vector<std::string>{"second"});
  }
}

TEST(DeletionRuns, TheSearchedFolderSwappedMidRunStopsEveryFolderOpenedAfterItUntilItIsBack) {
  // After the first file the searched folder is moved away and another (or
  // a link to another) takes its name: no file of the other tree is touched,
  // nor, after a question, any file of the listed one. With no question
  // asked, the rest of the folder held goes from that folder, as it was
  // checked; another folder is refused all the same. Moved back, the run
  // goes on.
  for (const bool by_link : {false,
#ifndef _WIN32
                             true
#endif
       }) {
    for (const bool quiet : {false, true}) {
      SCOPED_TRACE(std::string(by_link ? "a link" : "another folder") +
                   (quiet ? ", no question" : ", asked"));
      TempDir dir;
      for (const char* file : {"a/1", "a/2", "b/3"}) {
        WriteFile(dir.Join(std::string("searched/") + file), "listed");
        WriteFile(dir.Join(std::string("other/") + file), "other");
      }
      const SearchedFolder searched = Listed(dir.Join("searched"));
      DeletionFolders folders;
      QuestionHookPrompt prompt;
      DeleteListedPath(dir.Join("searched/a/1"), prompt, {}, &searched, &folders);
      ASSERT_EQ(prompt.deleted, 1);

      test::MovePath(dir.Join("searched"), dir.Join("moved-away"));
#ifndef _WIN32
      if (by_link) {
        ASSERT_EQ(::symlink(dir.Join("other").c_str(), dir.Join("searched").c_str()), 0);
      }
#endif
      if (!by_link) test::MovePath(dir.Join("other"), dir.Join("searched"));
      prompt.quiet = quiet;
      const bool held_used = quiet && kHeldFolderStaysItself;
      for (const char* file : {"a/2", "b/3"})
        DeleteListedPath(dir.Join(std::string("searched/") + file), prompt, {}, &searched,
                         &folders);
      EXPECT_EQ(prompt.replaced, held_used ? 1 : 2);
      EXPECT_EQ(prompt.deleted, held_used ? 2 : 1);
      EXPECT_TRUE(prompt.failures.empty());
      for (const char* file : {"a/1", "a/2", "b/3"})
        EXPECT_EQ(test::Contents(dir.Join(std::string("searched/") + file)), "other") << file;
      EXPECT_EQ(test::Contents(dir.Join("moved-away/a/2")), held_used ? "<missing>" : "listed");
      EXPECT_EQ(test::Contents(dir.Join("moved-away/b/3")), "listed");

      // The listed folder back under its name: the same run deletes again.
      test::RemoveTree(dir.Join("searched"));
      test::MovePath(dir.Join("moved-away"), dir.Join("searched"));
      for (const char* file : {"a/2", "b/3"}) {
        const std::string path = dir.Join(std::string("searched/") + file);
        if (Exists(path)) DeleteListedPath(path, prompt, {}, &searched, &folders);
      }
      EXPECT_EQ(prompt.deleted, 3);
      EXPECT_TRUE(prompt.failures.empty());
      EXPECT_FALSE(Exists(dir.Join("searched/a/2")));
      EXPECT_FALSE(Exists(dir.Join("searched/b/3")));
    }
  }
}

// After "yes to all": the files of many folders on several threads, each
// told as it would be one after the other, in the order given.
TEST(ConfirmedDeletions, FilesOfManyFoldersGoOnSeveralThreadsAndComeBackInTheirOrder) {
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    TempDir dir;
    std::vector<std::string> paths;
    for (int folder = 0; folder < 6; ++folder) {
      for (int file = 0; file < 5; ++file) {
        const std::string path = dir.Join(std::string("searched/f")
                                              .append(std::to_string(folder))
                                              .append("/n")
                                              .append(std::to_string(file)));
        WriteFile(path, "x");
        paths.push_back(path);
      }
    }
    // A file gone since the search, and a folder put in the place of one.
    paths.insert(paths.begin() + 12, dir.Join("searched/f2/gone"));
    test::MakeDirs(dir.Join("searched/f3/now-a-folder"));
    paths.insert(paths.begin() + 17, dir.Join("searched/f3/now-a-folder"));
    const SearchedFolder searched = Listed(dir.Join("searched"));
    const FileId f4 = FolderId(dir.Join("searched/f4"));

    ConfirmedDeletion confirmed(threads);
    const std::vector<DeletionOutcome> outcomes = confirmed.DeleteAll(paths, &searched);
    ASSERT_EQ(outcomes.size(), paths.size());
    EXPECT_EQ(confirmed.reached(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(paths[i]);
      if (i == 12 || i == 17) {
        EXPECT_EQ(outcomes[i].kind, DeletionOutcome::Kind::kFailed);
        EXPECT_EQ(outcomes[i].failure.path, paths[i]);
      } else {
        EXPECT_EQ(outcomes[i].kind, DeletionOutcome::Kind::kDeleted);
        EXPECT_FALSE(Exists(paths[i]));
      }
    }
    EXPECT_EQ(outcomes[paths.size() - 6].folder, f4);
    EXPECT_TRUE(Exists(dir.Join("searched/f3/now-a-folder")));

    // Told again, they tell what the deletion told.
    RecordingPrompt prompt;
    for (const DeletionOutcome& outcome : outcomes) outcome.TellTo(prompt);
    EXPECT_EQ(prompt.deleted, 30);
    EXPECT_EQ(prompt.failures.size(), 2u);
    // The folders held let go, the emptied ones can be removed.
    confirmed.CloseFolders();
    test::RemoveTree(dir.Join("searched/f3/now-a-folder"));
    std::vector<EmptiedFolder> emptied;
    for (int folder = 0; folder < 6; ++folder) {
      const std::string path = dir.Join(std::string("searched/f").append(std::to_string(folder)));
      emptied.push_back({path, FolderId(path)});
    }
    EXPECT_EQ(RemoveEmptiedFolders(searched, emptied), 6u);
  }
}

TEST(ConfirmedDeletions, AStopLeavesEveryFileNotReachedUntouchedAndUntold) {
  TempDir dir;
  std::vector<std::string> paths;
  for (const char* file : {"a/1", "a/2", "b/3"}) {
    WriteFile(dir.Join(file), "x");
    paths.push_back(dir.Join(file));
  }
  const SearchedFolder searched = Listed(dir.path());
  ConfirmedDeletion confirmed(2);
  const std::atomic<bool> stop{true};
  const std::vector<DeletionOutcome> outcomes = confirmed.DeleteAll(paths, &searched, &stop);
  EXPECT_EQ(confirmed.reached(), 0u);
  RecordingPrompt prompt;
  for (const DeletionOutcome& outcome : outcomes) {
    EXPECT_FALSE(outcome.reached);
    outcome.TellTo(prompt);
  }
  EXPECT_EQ(prompt.deleted, 0);
  EXPECT_TRUE(prompt.failures.empty());
  for (const std::string& path : paths) EXPECT_TRUE(Exists(path)) << path;
}

// Whether a file changed since the search is told from the one listed,
// whether or not a question is asked before it, and what is then done.
TEST(ChangedSinceTheSearch, AFileChangedAfterTheSearchBeganIsAskedAboutAsSuchAndTheAnswerHolds) {
  static const struct {
    const char* change;  // what another program does after the search
    bool quiet;          // answers without asking, as after "yes to all"
    bool answer;         // the answer to the question about a changed file
  } cases[] = {
      {"none", false, false},      {"none", true, false},      {"moved onto", false, false},
      {"moved onto", true, false}, {"moved onto", true, true}, {"rewritten", true, false},
      {"rewritten", false, true},
  };
  for (const auto& c : cases) {
    const std::string trace =
        std::string(c.change) + (c.quiet ? " quiet " : " asked ") + (c.answer ? "yes" : "no");
    TempDir dir;
    const std::string path = dir.Join("searched/listed");
    WriteFile(path, "listed");
    SearchedFolder searched = Listed(dir.Join("searched"));
    searched.searched_at = MarkChangeClock();
    const std::string change = c.change;
    if (change == "moved onto") {
      test::RemoveTree(path);
      WriteFile(dir.Join("other"), "other");
      test::MovePath(dir.Join("other"), path);
    } else if (change == "rewritten") {
      WriteFile(path, "rewritten");
    }
    QuestionHookPrompt prompt;
    prompt.quiet = c.quiet;
    prompt.changed_answer = c.answer;
    DeleteListedPath(path, prompt, {}, &searched);
    const bool changed = change != "none";
    EXPECT_EQ(prompt.asked_changed.size(), changed ? 1u : 0u) << trace;
    EXPECT_EQ(prompt.confirmed.size(), c.quiet || !changed ? 1u : 0u) << trace;
    EXPECT_EQ(Exists(path), changed && !c.answer) << trace;
    EXPECT_EQ(prompt.deleted, changed && !c.answer ? 0 : 1) << trace;
    EXPECT_TRUE(prompt.failures.empty()) << trace;
  }
}

TEST(ChangedSinceTheSearch, OnThreadsAChangedFileIsLeftForTheCallerToAskAbout) {
  TempDir dir;
  std::vector<std::string> paths;
  for (const char* file : {"a/1", "a/2", "b/3"}) {
    WriteFile(dir.Join(file), "listed");
    paths.push_back(dir.Join(file));
  }
  SearchedFolder searched = Listed(dir.path());
  searched.searched_at = MarkChangeClock();
  WriteFile(dir.Join("a/2"), "rewritten");
  ConfirmedDeletion confirmed(2);
  const std::vector<DeletionOutcome> outcomes = confirmed.DeleteAll(paths, &searched);
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].kind, DeletionOutcome::Kind::kDeleted);
  EXPECT_TRUE(outcomes[1].reached);
  EXPECT_EQ(outcomes[1].kind, DeletionOutcome::Kind::kChangedSinceSearch);
  EXPECT_EQ(outcomes[2].kind, DeletionOutcome::Kind::kDeleted);
  EXPECT_EQ(test::Contents(dir.Join("a/2")), "rewritten");
  RecordingPrompt prompt;
  outcomes[1].TellTo(prompt);
  EXPECT_EQ(prompt.reports(), 0);
}

}  // namespace
}  // namespace zorvel
