#include "core/walk.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tests/support/capabilities.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::TempDir;
using test::WriteFile;

class RecordingSink : public WalkSink {
 public:
  std::vector<std::string> entries;
  std::vector<SysResult> errors;
  bool include_subfolders = true;
  int folder_questions = 0;
  int steps = 0;
  bool cancel = false;
  std::function<void(RecordingSink&, std::string_view)> on_add;
  std::function<bool(int)> include_at;  // by question number, when set

  void AddEntry(std::string_view path) override {
    entries.emplace_back(path);
    if (on_add) on_add(*this, path);
  }
  bool IncludeSubfolders() override {
    ++folder_questions;
    return include_at ? include_at(folder_questions) : include_subfolders;
  }
  void FolderError(const SysResult& failure) override { errors.push_back(failure); }
  bool YieldAndTakeCancel() override {
    ++steps;
    return std::exchange(cancel, false);
  }

  std::set<std::string> EntrySet() const { return {entries.begin(), entries.end()}; }
};

std::set<std::string> Under(const TempDir& dir, std::initializer_list<const char*> names) {
  std::set<std::string> paths;
  for (const char* name : names) paths.insert(dir.Join(name));
  return paths;
}

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir.Join("a.txt"), "a");
    WriteFile(dir.Join(".hidden"), "h");
    WriteFile(dir.Join("sub/b.txt"), "b");
    WriteFile(dir.Join("sub/deeper/c.txt"), "c");
    test::MakeDirs(dir.Join("empty"));
  }
  TempDir dir;
};

TEST_F(WalkTest, ListsFilesOnlyAndEntersSubfoldersOnlyWhenAsked) {
  RecordingSink flat;
  flat.include_subfolders = false;
  WalkFolder(dir.path(), flat);
  EXPECT_EQ(flat.EntrySet(), Under(dir, {"a.txt", ".hidden"}));
  EXPECT_TRUE(flat.errors.empty());

  RecordingSink deep;
  WalkFolder(dir.path(), deep);
  EXPECT_EQ(deep.EntrySet(), Under(dir, {"a.txt", ".hidden", "sub/b.txt", "sub/deeper/c.txt"}));
  EXPECT_EQ(deep.entries.size(), 4u);
}

TEST_F(WalkTest, FolderTextWithAndWithoutTrailingSlashGivesTheSameEntries) {
  RecordingSink plain;
  RecordingSink slashed;
  WalkFolder(dir.path(), plain);
  WalkFolder(dir.path() + "/", slashed);
  EXPECT_EQ(plain.EntrySet(), slashed.EntrySet());
  for (const std::string& e : slashed.entries) EXPECT_EQ(e.find("//"), std::string::npos) << e;
}

TEST_F(WalkTest, EveryEntryDotsIncludedIsFollowedByAYield) {
  RecordingSink sink;
  sink.include_subfolders = false;
  WalkFolder(dir.path(), sink);
  // ".", "..", a.txt, .hidden, sub, empty
  EXPECT_EQ(sink.steps, 6);
}

TEST_F(WalkTest, EmptyAndMissingFolders) {
  RecordingSink empty;
  WalkFolder(dir.Join("empty"), empty);
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_TRUE(empty.errors.empty());

  RecordingSink missing;
  WalkFolder(dir.Join("nothing-here"), missing);
  EXPECT_TRUE(missing.entries.empty());
  ASSERT_EQ(missing.errors.size(), 1u);
  EXPECT_EQ(missing.errors[0].error, ENOENT);
  EXPECT_EQ(missing.errors[0].path, dir.Join("nothing-here"));

  RecordingSink file;
  WalkFolder(dir.Join("a.txt"), file);
  ASSERT_EQ(file.errors.size(), 1u);
  EXPECT_EQ(file.errors[0].error, ENOTDIR);
}

TEST_F(WalkTest, UnreadableSubfoldersAreReportedEachAndTheWalkGoesOn) {
  WriteFile(dir.Join("locked1/x.txt"));
  WriteFile(dir.Join("locked2/y.txt"));
  ASSERT_EQ(::chmod(dir.Join("locked1").c_str(), 0), 0);
  ASSERT_EQ(::chmod(dir.Join("locked2").c_str(), 0), 0);
  RecordingSink sink;
  {
    test::DropDacCapabilities unprivileged;
    WalkFolder(dir.path(), sink);
  }
  ASSERT_EQ(sink.errors.size(), 2u);
  EXPECT_EQ(sink.errors[0].error, EACCES);
  EXPECT_EQ(sink.errors[1].error, EACCES);
  EXPECT_EQ((std::set<std::string>{sink.errors[0].path, sink.errors[1].path}),
            Under(dir, {"locked1", "locked2"}));
  EXPECT_EQ(sink.EntrySet(), Under(dir, {"a.txt", ".hidden", "sub/b.txt", "sub/deeper/c.txt"}));
}

TEST_F(WalkTest, SymbolicLinksAreListedAsFilesAndNeverEntered) {
  ASSERT_EQ(::symlink(".", dir.Join("loop").c_str()), 0);
  ASSERT_EQ(::symlink("sub", dir.Join("to-sub").c_str()), 0);
  ASSERT_EQ(::symlink("missing", dir.Join("broken").c_str()), 0);
  RecordingSink sink;
  WalkFolder(dir.path(), sink);
  EXPECT_EQ(sink.EntrySet(), Under(dir, {"a.txt", ".hidden", "sub/b.txt", "sub/deeper/c.txt",
                                         "loop", "to-sub", "broken"}));
}

TEST_F(WalkTest, NamesAreKeptByteForByte) {
  const std::string odd[] = {
      "\xFF\xFE-not-utf8", "line\nbreak",        "back\\slash", "co:lon", "-dash",
      "日本語の名前.txt",  std::string(255, 'n')};
  for (const std::string& name : odd) WriteFile(dir.Join("odd/" + name));
  RecordingSink sink;
  WalkFolder(dir.Join("odd"), sink);
  std::set<std::string> expected;
  for (const std::string& name : odd) expected.insert(dir.Join("odd/" + name));
  EXPECT_EQ(sink.EntrySet(), expected);
}

TEST_F(WalkTest, TreesDeeperThanPathMaxAreListedInFull) {
  const std::string name(200, 'd');
  const std::string leaf = test::MakeDeepChain(dir.Join("sub"), 30, name, "leaf.bin");
  ASSERT_GT(leaf.size(), static_cast<std::size_t>(PATH_MAX));
  RecordingSink sink;
  WalkFolder(dir.path(), sink);
  EXPECT_TRUE(sink.EntrySet().count(leaf));
  EXPECT_TRUE(sink.errors.empty());

  // The deep folder itself, named by a path the kernel refuses in one call.
  RecordingSink from_deep;
  WalkFolder(leaf.substr(0, leaf.rfind('/')), from_deep);
  EXPECT_TRUE(from_deep.errors.empty());
  EXPECT_EQ(from_deep.entries, std::vector<std::string>{leaf});
}

TEST_F(WalkTest, RelativeFolderTextGivesRelativeEntries) {
  char cwd[PATH_MAX];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  RecordingSink sink;
  WalkFolder("sub", sink);
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(sink.EntrySet(), (std::set<std::string>{"sub/b.txt", "sub/deeper/c.txt"}));
}

TEST(WalkCancel, ACancelEndsOnlyTheFolderBeingWalked) {
  TempDir dir;
  for (const char* f : {"r1", "a/a1", "a/b/b1", "a/b/c/c1", "a/b/c/c2", "a/b/c/c3"})
    WriteFile(dir.Join(f));
  RecordingSink sink;
  sink.on_add = [&](RecordingSink& s, std::string_view path) {
    if (path.find("/c/") != std::string_view::npos) s.cancel = true;
  };
  WalkFolder(dir.path(), sink);
  int in_c = 0;
  for (const std::string& e : sink.entries) in_c += e.find("/c/") != std::string::npos;
  EXPECT_EQ(in_c, 1);  // the rest of c is skipped
  const auto all = sink.EntrySet();
  for (const char* f : {"r1", "a/a1", "a/b/b1"}) EXPECT_TRUE(all.count(dir.Join(f))) << f;
}

TEST(WalkCancel, ACancelAtTheTopLevelEndsTheWalk) {
  TempDir dir;
  for (const char* f : {"1", "2", "3", "4"}) WriteFile(dir.Join(f));
  RecordingSink sink;
  sink.on_add = [](RecordingSink& s, std::string_view) { s.cancel = true; };
  WalkFolder(dir.path(), sink);
  EXPECT_EQ(sink.entries.size(), 1u);
}

TEST(WalkSubfolderOption, IsAskedAfreshAtEveryFolder) {
  TempDir dir;
  for (const char* f : {"one/x", "two/y", "three/z"}) WriteFile(dir.Join(f));
  RecordingSink sink;
  sink.include_at = [](int question) { return question == 2; };  // toggled on, then off
  WalkFolder(dir.path(), sink);
  EXPECT_EQ(sink.folder_questions, 3);
  EXPECT_EQ(sink.entries.size(), 1u);
}

TEST(WalkErrors, AnEntryRefusedEndsEveryLevelAndClosesEveryFolder) {
  TempDir dir;
  for (const char* f : {"a/b/c/1", "a/b/c/2", "a/b/3"}) WriteFile(dir.Join(f));
  const int before = test::OpenDescriptorCount();
  RecordingSink sink;
  sink.on_add = [](RecordingSink&, std::string_view) { throw ListInsertError(); };
  EXPECT_THROW(WalkFolder(dir.path(), sink), ListInsertError);
  EXPECT_EQ(sink.entries.size(), 1u);
  EXPECT_EQ(test::OpenDescriptorCount(), before);
}

}  // namespace
}  // namespace zorvel
