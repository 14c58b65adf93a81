// The walk on Windows: names in UTF-8 whatever the ANSI code page, reparse
// points, trees deeper than the ordinary calls reach.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "core/walk.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/recording_sink.h"

namespace zorvel {
namespace {

using test::RecordingSink;
using test::TempDir;
using test::Under;
using test::WriteFile;

TEST(WalkWindows, NamesKeepTheirTextWhateverTheCodePage) {
  TempDir dir;
  // "表" and "ソ" end in the byte of "\" in Shift-JIS (0x95 0x5C, 0x83 0x5C);
  // "é" and the emoji are outside code page 932, the emoji outside UTF-16's
  // first plane.
  const std::vector<std::string> names = {
      "表示.txt",      "ソフト",        "日本語の名前.txt", "café.txt", "\xF0\x9F\x98\x80.txt",
      "表/中の表.txt", "表/ソ/深い.txt"};
  for (const std::string& name : names) WriteFile(dir.Join(name));
  RecordingSink sink;
  WalkFolder(dir.path(), sink);
  EXPECT_TRUE(sink.errors.empty());
  std::set<std::string> expected;
  for (const std::string& name : names) expected.insert(dir.Join(name));
  EXPECT_EQ(sink.EntrySet(), expected);

  // A folder given by a name whose last byte in Shift-JIS is that of "\".
  RecordingSink from_folder;
  WalkFolder(dir.Join("表"), from_folder);
  EXPECT_EQ(from_folder.EntrySet(), Under(dir, {"表/中の表.txt", "表/ソ/深い.txt"}));
}

TEST(WalkWindows, AReparsePointIsListedAsAFileAndNeverEntered) {
  TempDir dir;
  WriteFile(dir.Join("sub/b.txt"));
  for (const auto& [link, target] : {std::pair{"to-sub", "sub"}, std::pair{"loop", ""}}) {
    const std::string why_not =
        test::MakeFolderLink(dir.Join(link), target[0] != '\0' ? dir.Join(target) : dir.path());
    if (!why_not.empty()) GTEST_SKIP() << "no reparse point can be made here: " << why_not;
  }
  RecordingSink sink;
  WalkFolder(dir.path(), sink);
  EXPECT_TRUE(sink.errors.empty());
  EXPECT_EQ(sink.EntrySet(), Under(dir, {"sub/b.txt", "to-sub", "loop"}));
  EXPECT_EQ(sink.folder_questions, 1);  // "sub" only
}

// The walk opens a subfolder through its parent's handle only when it is a
// folder: a file or a reparse point that took a folder's name after the
// listing is refused, never entered.
TEST(WalkWindows, ASubfolderOpensOnlyWhenItIsAFolderAndNoReparsePoint) {
  TempDir dir;
  WriteFile(dir.Join("sub/b.txt"));
  WriteFile(dir.Join("file.txt"));
  const std::string why_not = test::MakeFolderLink(dir.Join("to-sub"), dir.Join("sub"));
  UniqueHandle parent;
  ASSERT_TRUE(OpenDirectory(dir.path(), &parent).ok());

  UniqueHandle sub;
  ASSERT_TRUE(OpenSubdirectory(parent.get(), "sub", &sub).ok());
  DirectoryListing listing(std::move(sub));
  std::set<std::string> names;
  std::string_view name;
  bool is_directory = false;
  while (listing.Next(&name, &is_directory))
    if (name != "." && name != "..") names.insert(std::string(name));
  EXPECT_EQ(names, std::set<std::string>{"b.txt"});

  UniqueHandle file;
  const SysResult not_folder = OpenSubdirectory(parent.get(), "file.txt", &file);
  EXPECT_FALSE(not_folder.ok());
  EXPECT_FALSE(file.valid());
  if (!why_not.empty()) GTEST_SKIP() << "no reparse point can be made here: " << why_not;
  // Measured under Wine 8: a folder's Unix link opened as itself is opened
  // through, and its handle shows a plain folder whatever is asked of it.
  if (test::IsWine()) GTEST_SKIP() << "Wine opens a folder's link as the folder";
  UniqueHandle link;
  const SysResult reparse_point = OpenSubdirectory(parent.get(), "to-sub", &link);
  EXPECT_EQ(reparse_point.error, ENOTDIR);
  EXPECT_FALSE(link.valid());
}

TEST(WalkWindows, TreesDeeperThanTheOrdinaryCallsReachAreListedInFull) {
  TempDir dir;
  const std::size_t length = test::LongestPathBelow(dir.path());
  const std::string name(200, 'd');
  const int depth = static_cast<int>((length - dir.path().size() - 20) / (name.size() + 1));
  const std::string leaf = test::MakeDeepChain(dir.path(), depth, name, "leaf.bin");
  ASSERT_GT(leaf.size(), 3500u);
  RecordingSink sink;
  WalkFolder(dir.path(), sink);
  EXPECT_TRUE(sink.errors.empty());
  EXPECT_EQ(sink.entries, std::vector<std::string>{leaf});

  // The deep folder itself, by its full path.
  RecordingSink from_deep;
  WalkFolder(leaf.substr(0, leaf.rfind('\\')), from_deep);
  EXPECT_TRUE(from_deep.errors.empty());
  EXPECT_EQ(from_deep.entries, std::vector<std::string>{leaf});
}

TEST(WalkWindows, ForwardSlashesInTheFolderTextAreKeptAndAnEntryGetsABackslash) {
  TempDir dir;
  WriteFile(dir.Join("sub/x.txt"));
  std::string folder = dir.Join("sub");
  folder[dir.path().size()] = '/';
  RecordingSink sink;
  WalkFolder(folder, sink);
  EXPECT_EQ(sink.entries, std::vector<std::string>{folder + "\\x.txt"});
  RecordingSink slashed;
  WalkFolder(folder + "/", slashed);
  EXPECT_EQ(slashed.entries, std::vector<std::string>{folder + "/x.txt"});
}

TEST(WalkWindows, TheLongNameRuleCountsAPathInTheAnsiCodePage) {
  if (::GetACP() != 932) GTEST_SKIP() << "the ANSI code page is " << ::GetACP() << ", not 932";
  // A Japanese character takes two bytes in code page 932 (three in UTF-8);
  // a character outside it, one byte of its nearest form ("é" as "e").
  EXPECT_EQ(AnsiLength("C:\\表示\\a.txt"), 3u + 4u + 6u);
  EXPECT_EQ(AnsiLength("C:\\caf\xC3\xA9"), 7u);
  EXPECT_EQ(AnsiLength(""), 0u);
}

}  // namespace
}  // namespace zorvel
