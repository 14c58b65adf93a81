// The move's cases that hold on every platform.
#include "core/move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fixture_tree.h"
#include "tests/support/recording_move_prompt.h"

namespace zorvel {
namespace {

using test::Contents;
using test::Exists;
using test::ListNames;
using test::TempDir;
using test::WriteFile;

#ifdef _WIN32
// The line end the log writes, CRLF on Windows and LF elsewhere; every expected log text below
// ends each of its lines with it.
constexpr char kEol[] = "\r\n";
#else
constexpr char kEol[] = "\n";
#endif
// A UTF-8 byte order mark, then four tab-separated column titles: source path, destination path,
// size and state. MoveLogHeader must equal this followed by kEol.
constexpr char kHeader[] = "\xEF\xBB\xBF元のパス\t移動先のパス\tサイズ\t状態";

// Number 1 leaves the name as it is. The number goes before the last dot only, so "a.tar.gz"
// becomes "a.tar (2).gz". A name whose only dot leads, as ".profile", counts as having no
// extension, and a trailing dot stays after the number.
TEST(MoveNames, NumberGoesBeforeTheExtension) {
  static const struct {
    const char* name;
    int number;
    const char* numbered;
  } cases[] = {
      {"a.txt", 1, "a.txt"},
      {"a.txt", 2, "a (2).txt"},
      {"a", 3, "a (3)"},
      {".profile", 2, ".profile (2)"},
      {"a.tar.gz", 2, "a.tar (2).gz"},
      {"写真.jpeg", 10, "写真 (10).jpeg"},
      {"a.", 2, "a (2)."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberedName(c.name, c.number), c.numbered) << c.name << " " << c.number;
}

TEST(MoveLog, FieldsAreEscapedSoTheyNeverBreakColumnsOrLines) {
  static const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"plain/path.txt", "plain/path.txt"},
      {"a\tb", "a%09b"},
      {"a\nb\rc", "a%0Ab%0Dc"},
      {"C:\\dir\\f", "C:\\dir\\f"},  // the Windows separator stays
      {"100%.txt", "100%25.txt"},
      {"日本語.txt", "日本語.txt"},
      {"bad\xFFname", "bad%FFname"},
      {"cut\xE6\x97", "cut%E6%97"},              // a sequence cut short
      {"\xED\xA0\x80", "%ED%A0%80"},             // a surrogate is not UTF-8
      {"\xC0\xAF", "%C0%AF"},                    // nor an overlong form
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four bytes are
      // What some reader takes for a line break: VT, FF, FS, GS, RS, NEL,
      // LINE SEPARATOR, PARAGRAPH SEPARATOR.
      {"a\vb\fc", "a%0Bb%0Cc"},
      {"\x1C\x1D\x1E\x1F", "%1C%1D%1E\x1F"},
      {"nel\xC2\x85", "nel%C2%85"},
      {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "ls%E2%80%A8ps%E2%80%A9"},
      {"\xC2\x84\xE2\x80\xA7\xE2\x80\xAA",
       "\xC2\x84\xE2\x80\xA7\xE2\x80\xAA"},  // their neighbours stay
  };
  // Escaping writes %XX with upper-case hex. '%' itself is escaped, so each %XX in the log stands
  // for one original byte. Bytes that are not valid UTF-8 are escaped one by one, while valid
  // multibyte text passes through unchanged.
  for (const auto& c : cases) EXPECT_EQ(EscapeLogField(c.text), c.escaped) << c.text;
  // MoveLogLine joins the escaped source, the escaped destination, the decimal size and the state
  // with tabs. The state defaults to 移動 (moved), and kFailed writes 失敗 (failed).
  EXPECT_EQ(MoveLogLine("a\tb", "c", 12), std::string("a%09b\tc\t12\t移動") + kEol);
  EXPECT_EQ(MoveLogLine("a", "c\xE2\x80\xA8", 0, MoveLogState::kFailed),
            std::string("a\tc%E2%80%A8\t0\t失敗") + kEol);
}

TEST(MoveLog, NameAndHeader) {
  // The log's name is "zorvel-移動-", then the stamp, then ".tsv".
  EXPECT_EQ(MoveLogName("20261217-180102"), "zorvel-移動-20261217-180102.tsv");
  EXPECT_EQ(MoveLogHeader(), std::string(kHeader) + kEol);
  // Only the stamp's shape is checked, since its value depends on the clock: 15 characters, '-' at
  // index 8 and digits before it, as in "20261217-180102".
  const std::string stamp = LocalTimeStamp();
  ASSERT_EQ(stamp.size(), 15u) << stamp;
  EXPECT_EQ(stamp[8], '-');
  EXPECT_TRUE(std::all_of(stamp.begin(), stamp.begin() + 8, ::isdigit)) << stamp;
}

// Each test gets fresh source and destination folders. The fixed stamp makes the log path
// predictable, so tests can compare whole log texts.
class MoveTest : public ::testing::Test {
 protected:
  // Opens the destination and starts its log.
  void SetUp() override {
    ASSERT_TRUE(destination.Open(to.path()).ok());
    ASSERT_TRUE(destination.StartLog("20261217-180102").ok());
  }
  // Log reads the whole log. LogWith builds the expected text as the header plus each line with
  // kEol, so LogWith({}) means nothing was logged beyond the header.
  std::string Log() const { return Contents(destination.log_path()); }
  std::string LogWith(std::vector<std::string> lines) const {
    std::string text = std::string(kHeader) + kEol;
    for (const std::string& line : lines) text += line + kEol;
    return text;
  }
  // A line of the log, as its fields are written here (no escape needed).
  static std::string Line(const std::string& from, const std::string& to, std::size_t size,
                          const char* state = "移動") {
    return from + "\t" + to + "\t" + std::to_string(size) + "\t" + state;
  }
  // Builds the SearchedFolder for `from`, with the identity read from an opened handle.
  // MoveListedPath compares that identity against the folder it finds at the path when it moves.
  SearchedFolder Searched() const {
    SearchedFolder searched{from.path(), {}, true};
    UniqueHandle folder;
    EXPECT_TRUE(OpenFolderForCalls(from.path(), &folder).ok());
    EXPECT_TRUE(IdentityOf(folder.get(), &searched.id).ok());
    return searched;
  }

  TempDir from;
  TempDir to;
  MoveDestination destination;
  test::RecordingMovePrompt prompt;
};

TEST_F(MoveTest, TheFileKeepsItsNameAndContentAndItsMoveIsLogged) {
  WriteFile(from.Join("sub/a.txt"), "hello");
  WriteFile(from.Join("sub/stays.txt"), "x");
  const SearchedFolder searched = Searched();
  // Only the file's name is kept: "sub/" is dropped, so the file lands in the destination's root.
  // The logged size 5 is the byte count of "hello".
  destination.MoveListedPath(from.Join("sub/a.txt"), prompt, &searched);
  EXPECT_EQ(prompt.moved, std::vector<std::string>{to.Join("a.txt")});
  EXPECT_EQ(prompt.reports(), 1);
  EXPECT_FALSE(Exists(from.Join("sub/a.txt")));
  EXPECT_EQ(Contents(to.Join("a.txt")), "hello");
  EXPECT_EQ(Contents(from.Join("sub/stays.txt")), "x");
  EXPECT_EQ(destination.log_path(), to.Join("zorvel-移動-20261217-180102.tsv"));
  EXPECT_EQ(Log(), LogWith({Line(from.Join("sub/a.txt"), to.Join("a.txt"), 5)}));
}

// "a.txt" is taken by a file and "a (2).txt" by a folder, so the first free name is "a (3).txt". A
// plain "b" goes to "b (2)".
TEST_F(MoveTest, ATakenNameGetsTheFirstFreeNumberAndNothingIsReplaced) {
  WriteFile(to.Join("a.txt"), "old");
  test::MakeDirs(to.Join("a (2).txt"));  // a folder holds a name too
  WriteFile(to.Join("b"), "old b");
  WriteFile(from.Join("a.txt"), "new");
  WriteFile(from.Join("b"), "new b");
  destination.MoveListedPath(from.Join("a.txt"), prompt);
  destination.MoveListedPath(from.Join("b"), prompt);
  EXPECT_EQ(prompt.moved, (std::vector<std::string>{to.Join("a (3).txt"), to.Join("b (2)")}));
  EXPECT_EQ(Contents(to.Join("a.txt")), "old");
  EXPECT_EQ(Contents(to.Join("a (3).txt")), "new");
  EXPECT_EQ(Contents(to.Join("b")), "old b");
  EXPECT_EQ(Contents(to.Join("b (2)")), "new b");
  EXPECT_TRUE(ListNames(to.Join("a (2).txt")).empty());
}

// The destination is the file's own folder, so the move is refused. No numbered copy is made and
// the log keeps only its header.
TEST_F(MoveTest, TheFilesOwnFolderAsDestinationIsRefusedAndTheFileStays) {
  WriteFile(to.Join("here.txt"), "h");
  destination.MoveListedPath(to.Join("here.txt"), prompt);
  EXPECT_EQ(prompt.refusals, std::vector<MoveRefusal>{MoveRefusal::kSameFolder});
  EXPECT_EQ(Contents(to.Join("here.txt")), "h");
  EXPECT_FALSE(Exists(to.Join("here (2).txt")));
  EXPECT_EQ(Log(), LogWith({}));
}

// The missing file fails with ENOENT and the path reported is the listed one. The folder fails
// with EISDIR and stays where it is.
TEST_F(MoveTest, AMissingFileOrAFolderIsAFailureAndNothingMoves) {
  test::MakeDirs(from.Join("folder"));
  destination.MoveListedPath(from.Join("gone.txt"), prompt);
  destination.MoveListedPath(from.Join("folder"), prompt);
  ASSERT_EQ(prompt.failures.size(), 2u);
  EXPECT_EQ(prompt.failures[0].error, ENOENT);
  EXPECT_EQ(prompt.failures[0].path, from.Join("gone.txt"));
  EXPECT_EQ(prompt.failures[1].error, EISDIR);
  EXPECT_TRUE(Exists(from.Join("folder")));
  EXPECT_EQ(Log(), LogWith({}));
}

// Open reports its errno: ENOENT for a missing path and ENOTDIR for a file.
TEST_F(MoveTest, ADestinationThatIsMissingOrAFileCannotBeOpened) {
  WriteFile(from.Join("file"), "f");
  MoveDestination other;
  EXPECT_EQ(other.Open(from.Join("missing")).error, ENOENT);
  EXPECT_EQ(other.Open(from.Join("file")).error, ENOTDIR);
}

// The fixture's log already holds this stamp's name, so the second log is numbered like any taken
// name. The first log stays header-only.
TEST_F(MoveTest, ASecondLogOfTheSameSecondTakesANumberedName) {
  MoveDestination again;
  ASSERT_TRUE(again.Open(to.path()).ok());
  ASSERT_TRUE(again.StartLog("20261217-180102").ok());
  EXPECT_EQ(again.log_path(), to.Join("zorvel-移動-20261217-180102 (2).tsv"));
  EXPECT_EQ(Log(), LogWith({}));
}

// copy_always forces the copy path even on one file system. The size check shows every byte
// arrived. The modified time must be carried over, and the taken name gives "big (2).bin".
TEST_F(MoveTest, ACopyAcrossFileSystemsKeepsContentAndTimeThenRemovesTheSource) {
  const std::string content(3 * 1024 * 1024 + 7, 'c');  // more than one buffer
  WriteFile(from.Join("big.bin"), content);
  test::SetModifiedTime(from.Join("big.bin"), 1500000000, 0);
  WriteFile(to.Join("big.bin"), "taken");
  MoveHooks hooks;
  hooks.copy_always = true;
  destination.MoveListedPath(from.Join("big.bin"), prompt, nullptr, hooks);
  EXPECT_EQ(prompt.moved, std::vector<std::string>{to.Join("big (2).bin")});
  EXPECT_FALSE(Exists(from.Join("big.bin")));
  EXPECT_EQ(Contents(to.Join("big (2).bin")), content);
  EXPECT_EQ(Contents(to.Join("big.bin")), "taken");
  UniqueHandle folder;
  ASSERT_TRUE(OpenFolderForCalls(to.path(), &folder).ok());
  FileStatus status;
  ASSERT_TRUE(StatusOf(folder.get(), "big (2).bin", &status).ok());
  EXPECT_EQ(status.modified_seconds, 1500000000);
  EXPECT_EQ(Log(), LogWith({Line(from.Join("big.bin"), to.Join("big (2).bin"), content.size())}));
}

TEST_F(MoveTest, AWriteFailingMidwayLeavesTheSourceWholeAndNoPartialCopy) {
  const std::string content(2 * 1024 * 1024 + 1, 's');
  WriteFile(from.Join("s.bin"), content);
  MoveHooks hooks;
  hooks.copy_always = true;
  // The first write succeeds and any later one fails. The failure is reported as ENOSPC, and the
  // destination then holds only the log, with no temporary copy left.
  hooks.write_fails = [](unsigned long long written) { return written > 0; };
  destination.MoveListedPath(from.Join("s.bin"), prompt, nullptr, hooks);
  ASSERT_EQ(prompt.failures.size(), 1u);
  EXPECT_EQ(prompt.failures[0].error, ENOSPC);
  EXPECT_TRUE(prompt.moved.empty());
  EXPECT_EQ(Contents(from.Join("s.bin")), content);
  EXPECT_EQ(ListNames(to.path()), std::vector<std::string>{"zorvel-移動-20261217-180102.tsv"});
  EXPECT_EQ(Log(), LogWith({}));
}

TEST_F(MoveTest, ASourceSwappedAfterTheCopyIsNotDeletedAndTheCopyGoes) {
  WriteFile(from.Join("f"), "listed");
  MoveHooks hooks;
  hooks.copy_always = true;
  // Runs after the copy is written and before the source is removed. The swap leaves an unrelated
  // file at the listed path, which must survive while the finished copy is removed.
  hooks.before_source_deleted = [&] {
    test::MovePath(from.Join("f"), from.Join("f.listed"));
    WriteFile(from.Join("f"), "another");
  };
  destination.MoveListedPath(from.Join("f"), prompt, nullptr, hooks);
  EXPECT_EQ(prompt.refusals, std::vector<MoveRefusal>{MoveRefusal::kNotTheListedFile});
  EXPECT_EQ(Contents(from.Join("f")), "another");
  EXPECT_EQ(Contents(from.Join("f.listed")), "listed");
  EXPECT_FALSE(Exists(to.Join("f")));
}

TEST_F(MoveTest, AFileSwappedBeforeTheRenameGoesBackAndIsReported) {
  WriteFile(from.Join("f"), "listed");
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "copy" : "rename");
    // The prompt is reset for each pass but the log is not. The same expected log in the copy pass
    // therefore shows that pass added no line.
    prompt = {};
    MoveHooks hooks;
    hooks.copy_always = copy;
    hooks.before_move = [&](NativeHandle, std::string_view) {
      test::MovePath(from.Join("f"), from.Join(copy ? "f.copy" : "f.rename"));
      WriteFile(from.Join("f"), "another");
    };
    destination.MoveListedPath(from.Join("f"), prompt, nullptr, hooks);
    EXPECT_EQ(prompt.refusals, std::vector<MoveRefusal>{MoveRefusal::kNotTheListedFile});
    EXPECT_EQ(Contents(from.Join("f")), "another");
    EXPECT_FALSE(Exists(to.Join("f")));
    // A rename is checked after it is made, and then undone: its line and
    // the line of its failure. A copy is refused before anything is named.
    EXPECT_EQ(Log(), LogWith({Line(from.Join("f"), to.Join("f"), 7),
                              Line(from.Join("f"), to.Join("f"), 7, "失敗")}));
  }
}

TEST_F(MoveTest, AFileChangedSinceTheSearchMovesOnlyWhenTheUserSaysSo) {
  // By rename and by copy, answered No and Yes; an unchanged file is not
  // asked about.
  WriteFile(from.Join("unchanged"), "listed");
  WriteFile(from.Join("no"), "listed");
  WriteFile(from.Join("yes-rename"), "listed");
  WriteFile(from.Join("yes-copy"), "listed");
  SearchedFolder searched = Searched();
  // The mark is taken after the search and before the three files are rewritten, so only those
  // three count as changed.
  searched.searched_at = MarkChangeClock();
  for (const char* name : {"no", "yes-rename", "yes-copy"}) WriteFile(from.Join(name), "changed");
  static const struct {
    const char* name;
    bool answer;
    bool copy;
  } cases[] = {{"unchanged", false, false},
               {"no", false, false},
               {"yes-rename", true, false},
               {"yes-copy", true, true}};
  for (const auto& c : cases) {
    // A fresh prompt for each case, so asked_changed and the reports counted belong to this file
    // alone.
    prompt = test::RecordingMovePrompt();
    prompt.changed_answer = c.answer;
    MoveHooks hooks;
    hooks.copy_always = c.copy;
    destination.MoveListedPath(from.Join(c.name), prompt, &searched, hooks);
    const bool changed = std::string(c.name) != "unchanged";
    EXPECT_EQ(prompt.asked_changed.size(), changed ? 1u : 0u) << c.name;
    // A file moves when it is unchanged or when the answer is Yes. A moved file is gone from its
    // source and reported once.
    const bool moves = !changed || c.answer;
    EXPECT_EQ(Exists(to.Join(c.name)), moves) << c.name;
    EXPECT_EQ(Exists(from.Join(c.name)), !moves) << c.name;
    EXPECT_EQ(prompt.reports(), moves ? 1 : 0) << c.name;
  }
}

TEST_F(MoveTest, ASwappedSearchedFolderIsRefusedAndNothingMoves) {
  TempDir parent;
  WriteFile(parent.Join("searched/f"), "listed");
  SearchedFolder searched{parent.Join("searched"), {}, true};
  {
    // The handle is needed only to read the folder's identity, and it closes at the end of the
    // block.
    UniqueHandle folder;
    ASSERT_TRUE(OpenFolderForCalls(searched.path, &folder).ok());
    ASSERT_TRUE(IdentityOf(folder.get(), &searched.id).ok());
  }
  // A new folder now holds the old name and the path, so only the identity check can tell the two
  // apart. Both the rename pass and the copy pass must be refused.
  test::MovePath(parent.Join("searched"), parent.Join("was-searched"));
  WriteFile(parent.Join("searched/f"), "impostor");
  for (const bool copy : {false, true}) {
    MoveHooks hooks;
    hooks.copy_always = copy;
    destination.MoveListedPath(parent.Join("searched/f"), prompt, &searched, hooks);
  }
  EXPECT_EQ(prompt.refusals, std::vector<MoveRefusal>(2, MoveRefusal::kSearchedFolderReplaced));
  EXPECT_EQ(Contents(parent.Join("searched/f")), "impostor");
  EXPECT_EQ(Contents(parent.Join("was-searched/f")), "listed");
  EXPECT_FALSE(Exists(to.Join("f")));
}

}  // namespace
}  // namespace zorvel
