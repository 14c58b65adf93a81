// Faults and races against the core on real files: links swapped in after a
// search, files that vanish, settings writes that fail midway, damaged
// settings files. The cases of links and of processes are POSIX only.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "core/deletion.h"
#include "core/errors.h"
#include "core/platform.h"
#include "core/profile.h"
#include "tests/support/fixture_tree.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zorvel {
namespace {

using test::Contents;
using test::Exists;
using test::TempDir;
using test::WriteFile;

class CountingPrompt : public DeletionPrompt {
 public:
  int deleted = 0;
  std::vector<SysResult> failures;
  bool Confirm(std::string_view) override { return true; }
  bool ConfirmChanged(std::string_view) override {
    ++asked_changed;
    return false;
  }
  void Deleted(const FileId&) override { ++deleted; }
  void Failed(const SysResult& failure) override { failures.push_back(failure); }
  void FailedUnderShortName(const SysResult& failure, std::string_view) override {
    failures.push_back(failure);
  }
  void NoFreeName() override { failures.push_back(SysResult::Failure(EEXIST, "names", "")); }
  void Refused() override { failures.push_back(SysResult::Failure(EINVAL, "refused", "")); }
  void SearchedFolderReplaced() override { ++replaced; }
  int replaced = 0;
  int asked_changed = 0;
};

// The searched folder `path` as a search records it.
SearchedFolder Listed(const std::string& path) {
  SearchedFolder searched{path, FileId{}, true};
  UniqueHandle fd;
  EXPECT_TRUE(OpenDirectory(path, &fd).ok()) << path;
  EXPECT_TRUE(IdentityOf(fd.get(), &searched.id).ok()) << path;
  return searched;
}

// Answers Yes, after running `during` while the question is up.
class SwappingPrompt : public CountingPrompt {
 public:
  std::function<void()> during;
  bool Confirm(std::string_view) override {
    if (during) during();
    return true;
  }
};

TEST(Races, TheSearchedFolderSwappedAfterTheSearchOrDuringTheQuestionIsRefused) {
  static const struct {
    const char* when;
    bool during_question;
    bool by_link;  // a link to another folder, or another folder moved in
  } ways[] = {
      {"another folder, after the search", false, false},
      {"another folder, during the question", true, false},
#ifndef _WIN32
      {"a link, after the search", false, true},
      {"a link, during the question", true, true},
#endif
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.when);
    TempDir dir;
    WriteFile(dir.Join("searched/victim"), "listed");
    WriteFile(dir.Join("outside/victim"), "must stay");
    const SearchedFolder searched = Listed(dir.Join("searched"));
    auto swap = [&] {
      test::MovePath(dir.Join("searched"), dir.Join("moved-away"));
#ifndef _WIN32
      if (way.by_link) {
        ASSERT_EQ(::symlink(dir.Join("outside").c_str(), dir.Join("searched").c_str()), 0);
        return;
      }
#endif
      test::MovePath(dir.Join("outside"), dir.Join("searched"));
    };
    SwappingPrompt prompt;
    if (way.during_question) {
      prompt.during = swap;
    } else {
      swap();
    }
    DeleteListedPath(dir.Join("searched/victim"), prompt, {}, &searched);
    EXPECT_EQ(prompt.replaced, 1);
    EXPECT_EQ(prompt.deleted, 0);
    EXPECT_TRUE(prompt.failures.empty());
    EXPECT_EQ(Contents(dir.Join("searched/victim")), "must stay");
    EXPECT_EQ(Contents(dir.Join("moved-away/victim")), "listed");
    EXPECT_FALSE(Exists(dir.Join("searched/0")));
  }
}

TEST(Races, AFileThatVanishedGivesTheSystemsTextAndNothingElse) {
  TempDir dir;
  WriteFile(dir.Join("x"));
  WriteFile(dir.Join("0"), "other");
  test::RemoveTree(dir.Join("x"));
  CountingPrompt prompt;
  const SearchedFolder searched = Listed(dir.path());
  DeleteListedPath(dir.Join("x"), prompt, {}, &searched);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, ENOENT);
  EXPECT_EQ(Contents(dir.Join("0")), "other");
}

#ifndef _WIN32
TEST(Races, AFolderReplacedByALinkAfterTheSearchCannotRedirectADeletion) {
  TempDir dir;
  WriteFile(dir.Join("searched/a/b/victim"), "listed");
  WriteFile(dir.Join("outside/b/victim"), "must stay");
  const std::string entry = dir.Join("searched/a/b/victim");
  // After the search: "a" becomes a link to a folder outside the tree.
  test::RemoveTree(dir.Join("searched/a"));
  ASSERT_EQ(::symlink(dir.Join("outside").c_str(), dir.Join("searched/a").c_str()), 0);
  CountingPrompt prompt;
  const SearchedFolder searched = Listed(dir.Join("searched"));
  DeleteListedPath(entry, prompt, {}, &searched);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, ENOTDIR);
  EXPECT_EQ(prompt.deleted, 0);
  EXPECT_EQ(Contents(dir.Join("outside/b/victim")), "must stay");
  EXPECT_FALSE(Exists(dir.Join("outside/b/0")));
  // The searched folder itself may be named through a link, as the user typed it.
  ASSERT_EQ(::symlink(dir.Join("outside").c_str(), dir.Join("typed-link").c_str()), 0);
  const SearchedFolder typed = Listed(dir.Join("typed-link"));
  DeleteListedPath(dir.Join("typed-link/b/victim"), prompt, {}, &typed);
  EXPECT_EQ(prompt.deleted, 1);
}

// The folder `path` as a deletion records it when it empties it.
EmptiedFolder Emptied(const std::string& path) {
  EmptiedFolder folder{path, FileId{}};
  UniqueHandle fd;
  if (OpenDirectory(path, &fd).ok()) IdentityOf(fd.get(), &folder.id);
  return folder;
}

TEST(Races, EmptiedFoldersAreNeverReachedThroughALink) {
  TempDir dir;
  test::MakeDirs(dir.Join("searched/real/sub"));
  test::MakeDirs(dir.Join("outside/sub"));
  const SearchedFolder searched = Listed(dir.Join("searched"));
  // A folder on the way is a link to a tree outside; the searched folder
  // itself, swapped, is refused as the deletion refuses it.
  ASSERT_EQ(::symlink(dir.Join("outside").c_str(), dir.Join("searched/link").c_str()), 0);
  EXPECT_EQ(RemoveEmptiedFolders(searched, {Emptied(dir.Join("searched/link/sub"))}), 0u);
  EXPECT_TRUE(Exists(dir.Join("outside/sub")));
  EXPECT_TRUE(Exists(dir.Join("searched/link")));
  EXPECT_EQ(RemoveEmptiedFolders(searched, {Emptied(dir.Join("searched/real/sub"))}), 2u);
  EXPECT_TRUE(Exists(dir.Join("searched")));
  ASSERT_EQ(::rename(dir.Join("searched").c_str(), dir.Join("moved").c_str()), 0);
  ASSERT_EQ(::symlink(dir.Join("outside").c_str(), dir.Join("searched").c_str()), 0);
  EXPECT_EQ(RemoveEmptiedFolders(searched, {Emptied(dir.Join("searched/sub"))}), 0u);
  EXPECT_TRUE(Exists(dir.Join("outside/sub")));
}

// Runs `body` in a child process that may write at most `limit` bytes to a
// file; returns how the child ended (its wait status).
int InChildWithFileSizeLimit(rlim_t limit, bool ignore_signal, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, ignore_signal ? SIG_IGN : SIG_DFL);
    rlimit r{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    int code = 2;
    try {
      code = body();
    } catch (...) {
      code = 3;
    }
    ::_exit(code);  // never back into the test runner
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(SettingsSave, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
  // Replaced by rename (a folder that may be written), and written in place
  // (a folder that may not, or a file with other links).
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "replaced");
    TempDir dir;
    const std::string path = dir.Join("zorvel.ini");
    const std::string before = "[Zorve]\nSoftTitle=Zorvel\n[Folder]\nSelectFolder=/old\n";
    WriteFile(path, before);
    if (in_place) {
      ASSERT_EQ(::link(path.c_str(), dir.Join("second-name").c_str()), 0);
    }
    // The write fails with an error: the save reports it.
    const int reported = InChildWithFileSizeLimit(64, true, [&] {
      try {
        ProfileFile(path).WriteString("Folder", "SelectFolder", std::string(1000, 'n'));
      } catch (const WriteError&) {
        return 7;
      }
      return 1;
    });
    ASSERT_TRUE(WIFEXITED(reported));
    EXPECT_EQ(WEXITSTATUS(reported), 7);
    EXPECT_EQ(Contents(path), before);
    // The process dies in the middle of the write: the file is still whole.
    const int killed = InChildWithFileSizeLimit(64, false, [&] {
      ProfileFile(path).WriteString("Folder", "SelectFolder", std::string(1000, 'n'));
      return 1;
    });
    EXPECT_TRUE(WIFSIGNALED(killed));
    EXPECT_EQ(Contents(path), before);
  }
}

#endif  // !_WIN32

TEST(SettingsSave, DamagedFilesLoadWithoutACrashAndKeepWhatTheyCan) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919) & 0xFF));
  const std::string nul_bytes =
      std::string("[Folder]\nSelectFolder=/a\0b\n", 27) + std::string(10, '\0');
  const std::string long_line =
      "[FileOperation]\nGraphicExtentionList=" + std::string(1 << 20, 'x') + "\n";
  const std::string duplicates =
      "[Folder]\nSelectFolder=/first\n[Folder]\nSelectFolder=/second\nOnSubCheck=1\n";
  for (const std::string& content : {garbage, nul_bytes, long_line, duplicates}) {
    for (const char* section : {"Zorve", "Folder", "FileOperation"}) {
      for (const char* key : {"SoftTitle", "SelectFolder", "OnSubCheck", "GraphicExtentionList"}) {
        const auto value = ReadProfileValue(content, section, key);
        if (value) {
          EXPECT_LE(value->size(), content.size());
        }
        const std::string written = WriteProfileValue(content, section, key, "v");
        EXPECT_EQ(ReadProfileValue(written, section, key), "v");
      }
    }
  }
  EXPECT_EQ(ReadProfileValue(nul_bytes, "Folder", "SelectFolder"), std::string("/a\0b", 4));
  EXPECT_EQ(ReadProfileValue(long_line, "FileOperation", "GraphicExtentionList"),
            std::string(1 << 20, 'x'));
  EXPECT_EQ(ReadProfileValue(duplicates, "Folder", "SelectFolder"), "/first");
  // The second section's unknown key stays, and the first section is the one written.
  const std::string saved = WriteProfileValue(duplicates, "Folder", "SelectFolder", "/new");
  EXPECT_EQ(saved, "[Folder]\nSelectFolder=/new\n[Folder]\nSelectFolder=/second\nOnSubCheck=1\n");
}

}  // namespace
}  // namespace zorvel
