// The deletion on Windows: names compared without regard to case, names in
// UTF-8, paths longer than the ordinary calls take.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "core/deletion.h"
#include "core/file_info.h"
#include "core/walk.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/recording_prompt.h"

namespace zorvel {
namespace {

using test::Contents;
using test::Exists;
using test::RecordingPrompt;
using test::TempDir;
using test::WriteFile;

class DeletionWindowsTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingPrompt prompt;
};

TEST_F(DeletionWindowsTest, AnUpperCaseNameTakesItsLowerCaseShortName) {
  // "0".."9" and "A" present: "A" is "a" on this file system, so "b" is used.
  for (char c : std::string("0123456789A"))
    WriteFile(dir.Join(std::string(1, c)), std::string(1, c));
  WriteFile(dir.Join("victim"), "v");
  std::string used;
  DeletionHooks hooks;
  hooks.after_rename = [&](NativeHandle, std::string_view target) { used = std::string(target); };
  DeleteListedPath(dir.Join("victim"), prompt, hooks);
  EXPECT_EQ(used, "b");
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_TRUE(prompt.failures.empty());
  EXPECT_FALSE(Exists(dir.Join("victim")));
  EXPECT_FALSE(Exists(dir.Join("b")));
  for (char c : std::string("0123456789A"))
    EXPECT_EQ(Contents(dir.Join(std::string(1, c))), std::string(1, c)) << c;
}

TEST_F(DeletionWindowsTest, APathTheSystemCannotTakeIsRefusedBeforeAnyCall) {
  // The system's path lengths are 16-bit byte counts: a name that makes the
  // path 32,767 units long would reach it cut short, naming another file.
  // That file exists here and must stay.
  const std::string kept = dir.Join("x");
  WriteFile(kept, "kept");
  const std::string too_long = dir.Join(std::string(32767, 'x'));
  DeleteListedPath(too_long, prompt);
  EXPECT_EQ(prompt.confirmed.size(), 1u);
  EXPECT_EQ(prompt.deleted, 0);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, ENAMETOOLONG);
  EXPECT_EQ(prompt.failures[0].native, ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(Contents(kept), "kept");
  EXPECT_EQ(test::ListNames(dir.path()), std::vector<std::string>{"x"});
  // The panel's look-up and sample refuse it alike.
  FileDetails details;
  EXPECT_EQ(LookUpFileDetails(too_long, &details).error, ENAMETOOLONG);
  std::array<char, kSampleSize> sample;
  EXPECT_EQ(ReadFileSample(too_long, &sample).error, ENAMETOOLONG);
}

TEST_F(DeletionWindowsTest, NamesOutsideTheCodePageDeleteThatFileOnly) {
  for (const char* name : {"表示.txt", "café.txt", "\xF0\x9F\x98\x80.txt"}) {
    SCOPED_TRACE(name);
    WriteFile(dir.Join(std::string("表/") + name), "doomed");
    WriteFile(dir.Join("表/near"), "near");
    RecordingPrompt p;
    DeleteListedPath(dir.Join(std::string("表/") + name), p);
    EXPECT_EQ(p.deleted, 1);
    EXPECT_TRUE(p.failures.empty());
    EXPECT_FALSE(Exists(dir.Join(std::string("表/") + name)));
    EXPECT_EQ(test::ListNames(dir.Join("表")), std::vector<std::string>{"near"});
  }
}

TEST_F(DeletionWindowsTest, AReparsePointGoesAndTheFolderItPointsToStays) {
  // The walk lists a reparse point as a file; deleting that entry removes
  // the link itself, never what it points to.
  WriteFile(dir.Join("target/inside"), "kept");
  const std::string why_not = test::MakeFolderLink(dir.Join("link"), dir.Join("target"));
  if (!why_not.empty()) GTEST_SKIP() << "no reparse point can be made here: " << why_not;
  if (test::IsWine()) {
    GTEST_SKIP() << "Wine 8 opens the folder a Unix link points to even when asked for the "
                    "reparse point itself, and removes such a link by no call";
  }
  DeleteListedPath(dir.Join("link"), prompt);
  EXPECT_EQ(prompt.deleted, 1);
  EXPECT_TRUE(prompt.failures.empty())
      << prompt.failures[0].call << " " << prompt.failures[0].error;
  EXPECT_FALSE(Exists(dir.Join("link")));
  EXPECT_FALSE(Exists(dir.Join("0")));
  EXPECT_EQ(Contents(dir.Join("target/inside")), "kept");
}

TEST(DeletionWindows, AReadOnlyFileIsDeletedAsConfirmed) {
  for (const DWORD attributes :
       {DWORD{FILE_ATTRIBUTE_READONLY},
        DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(attributes);
    TempDir dir;
    const std::string file = dir.Join("読み取り専用.txt");
    WriteFile(file, "x");
    WriteFile(dir.Join("sibling"), "keep");
    ASSERT_TRUE(::SetFileAttributesW(test::LongPathW(file).c_str(), attributes));
    RecordingPrompt prompt;
    DeleteListedPath(file, prompt);
    EXPECT_EQ(prompt.deleted, 1);
    EXPECT_TRUE(prompt.failures.empty())
        << prompt.failures[0].call << " " << prompt.failures[0].native;
    EXPECT_EQ(test::ListNames(dir.path()), std::vector<std::string>{"sibling"});
  }
}

TEST(DeletionWindows, NamesTheOrdinaryCallsCannotReachAreListedShownAndDeleted) {
  // Device names and names ending in a dot or a blank, made by other systems:
  // the ordinary calls take them for a device or drop the end.
  // Such folders too: the file in them is reached the same way.
  for (const char* relative :
       {"sub/CON", "sub/NUL", "sub/AUX", "sub/COM1", "sub/LPT1", "sub/con.txt", "sub/dot.",
        "sub/blank ", "CON/inside", "dot./inside", "blank /inside"}) {
    SCOPED_TRACE(std::string("[") + relative + "]");
    TempDir dir;
    const std::string file = dir.Join(relative);
    const std::string folder = file.substr(0, file.rfind('\\'));
    const std::string name = file.substr(folder.size() + 1);
    WriteFile(file, "reserved");
    WriteFile(folder + "\\sibling", "keep");
    std::vector<std::string> names = test::ListNames(folder);
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{name, "sibling"}));

    struct Entries : WalkSink {
      std::vector<std::string> paths;
      void AddEntry(std::string_view path) override { paths.emplace_back(path); }
      bool IncludeSubfolders() override { return true; }
      void FolderError(const SysResult& failure) override {
        ADD_FAILURE() << failure.path << " " << failure.native;
      }
      bool YieldAndTakeCancel() override { return false; }
    } sink;
    WalkFolder(dir.path(), sink);
    std::sort(sink.paths.begin(), sink.paths.end());
    EXPECT_EQ(sink.paths, (std::vector<std::string>{file, folder + "\\sibling"}));

    FileDetails details;
    ASSERT_TRUE(LookUpFileDetails(file, &details).ok());
    EXPECT_EQ(details.size, 8u);
    std::array<char, kSampleSize> sample;
    ASSERT_TRUE(ReadFileSample(file, &sample).ok());
    EXPECT_EQ(std::string(sample.data(), 8), "reserved");

    RecordingPrompt prompt;
    DeleteListedPath(file, prompt);
    EXPECT_EQ(prompt.deleted, 1);
    EXPECT_TRUE(prompt.failures.empty())
        << prompt.failures[0].call << " " << prompt.failures[0].native;
    EXPECT_EQ(test::ListNames(folder), std::vector<std::string>{"sibling"});
  }
}

// A file whose full path is about `length` characters, in a chain of
// folders below `root`, and a sibling beside it.
std::string MakeLongPath(const TempDir& root, std::size_t length) {
  const std::string name(100, 'L');
  const int depth = static_cast<int>((length - root.path().size()) / (name.size() + 1));
  const std::string file = test::MakeDeepChain(root.path(), depth, name, "long.bin");
  WriteFile(file.substr(0, file.rfind('\\')) + "\\sibling", "keep");
  return file;
}

TEST(DeletionWindows, AFileBeyondTheOrdinaryPathLengthIsDeletedAndItsSiblingsStay) {
  for (const bool longest : {false, true}) {
    TempDir dir;
    const std::string file = MakeLongPath(dir, longest ? test::LongestPathBelow(dir.path()) : 600);
    SCOPED_TRACE(std::to_string(file.size()) + " characters");
    ASSERT_GT(file.size(), static_cast<std::size_t>(MAX_PATH));
    const std::string folder = file.substr(0, file.rfind('\\'));
    RecordingPrompt prompt;
    DeleteListedPath(file, prompt);
    EXPECT_EQ(prompt.deleted, 1);
    EXPECT_TRUE(prompt.failures.empty());
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(test::ListNames(folder), std::vector<std::string>{"sibling"});
  }
}

TEST_F(DeletionWindowsTest, TheOrdinaryCallsFailOnAPathBeyondTheirLength) {
  // What makes the long-path form necessary: without it, DeleteFileW
  // refuses a path of more than 260 characters.
  const std::string file = MakeLongPath(dir, 600);
  std::wstring plain = test::LongPathW(file).substr(4);  // without "\\?\"
  const BOOL deleted = ::DeleteFileW(plain.c_str());
  if (deleted && test::IsWine()) {
    GTEST_SKIP() << "Wine's ordinary DeleteFileW deleted a path of " << file.size()
                 << " characters; Windows refuses one beyond 260";
  }
  EXPECT_FALSE(deleted);
  EXPECT_TRUE(Exists(file));
}

}  // namespace
}  // namespace zorvel
