// The settings file's cases that hold on every platform.
#include "core/profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <thread>
#include <tuple>
#include <vector>

#include "core/errors.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::Contents;
using test::TempDir;
using test::WriteFile;

#ifdef _WIN32
// This tells the leftover test whether an uppercase name refers to the settings file on this
// platform's file system.
constexpr bool kFileNamesIgnoreCase = true;
#else
constexpr bool kFileNamesIgnoreCase = false;
#endif

class ProfileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir.Join("zorvel.ini"); }
  TempDir dir;
};

TEST_F(ProfileTest, ReadsGiveDefaultsEmptyValuesAndLongOnesWhole) {
  const ProfileFile missing(Path());
  EXPECT_EQ(missing.ReadString("Folder", "SelectFolder", "dflt"), "dflt");
  // The section is stored as "[folder]" and read as "Folder", and the key is read as
  // "selectfolder", so names match ignoring case. The key "Other " with a blank before "=" is
  // still found as "Other". The later "[Folder]" section is never consulted, since the first
  // section of that name wins.
  WriteFile(Path(),
            "; a comment\n[folder]\nSelectFolder=\nOther = spaced \n[FileOperation]\nlong=" +
                std::string(3000, 'v') + "\n[Folder]\nSelectFolder=second section ignored\n");
  const ProfileFile ini(Path());
  EXPECT_EQ(ini.ReadString("Folder", "selectfolder", "dflt"), "");  // present and empty
  EXPECT_EQ(ini.ReadString("Folder", "Other", ""), " spaced ");     // bytes as they stand
  EXPECT_EQ(ini.ReadString("Folder", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Nowhere", "SelectFolder", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("FileOperation", "long", ""), std::string(3000, 'v'));
}

// A value is read whole however long it is, up to the file's bound, and a
// save writes it back unchanged; a save that would make the file too large
// to be read again is refused and leaves the file as it was.
TEST_F(ProfileTest, LongValuesGoBackWholeAndNoSaveMakesAFileTooLargeToRead) {
  const ProfileFile ini(Path());
  const std::string folder = "/" + std::string(100000, 'f') + "/";
  std::string list;
  for (int i = 0; i < 100000; ++i) list += "*." + std::to_string(i) + ";";
  // One WriteValues call saves both long values. Reading them back and saving again must reproduce
  // the file byte for byte.
  ini.WriteValues(
      {{"Folder", "SelectFolder", folder}, {"FileOperation", "GraphicExtentionList", list}});
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), folder);
  EXPECT_EQ(ini.ReadString("FileOperation", "GraphicExtentionList", ""), list);
  const std::string saved = Contents(Path());
  ini.WriteValues({{"Folder", "SelectFolder", ini.ReadString("Folder", "SelectFolder", "")},
                   {"FileOperation", "GraphicExtentionList",
                    ini.ReadString("FileOperation", "GraphicExtentionList", "")}});
  EXPECT_EQ(Contents(Path()), saved);

  // The key's line, "MusicExtentionList=" and the value and a line end,
  // makes the file one byte too large.
  const std::string too_much(ProfileFile::kMaxFileBytes - saved.size() - 19, 'x');
  try {
    // The written size would be saved plus 19 plus the value plus 1, which is kMaxFileBytes plus
    // 1. The save must throw and leave the file unchanged.
    ini.WriteString("FileOperation", "MusicExtentionList", too_much);
    ADD_FAILURE() << "a file beyond the bound was written";
  } catch (const WriteError& error) {
    EXPECT_EQ(error.what(), Path() + " に書き込めません（設定が 1048576 バイトを超えるため）");
  }
  EXPECT_EQ(Contents(Path()), saved);
  // One byte less fits, and is read back whole.
  ini.WriteString("FileOperation", "MusicExtentionList", too_much.substr(1));
  // A file of exactly kMaxFileBytes is still usable, so the bound is inclusive.
  EXPECT_EQ(Contents(Path()).size(), ProfileFile::kMaxFileBytes);
  EXPECT_EQ(ini.Check(), ProfileFile::State::kUsable);
  EXPECT_EQ(ini.ReadString("FileOperation", "MusicExtentionList", ""), too_much.substr(1));
}

// ReadBool accepts any whole number other than zero. Hexadecimal written as "0x10" or "$1" counts,
// and so does a leading blank. Trailing text, as in "1x", makes the value false, and so do words
// and an empty value. A missing file gives the default.
TEST_F(ProfileTest, BooleansAreWholeNumbersNotZero) {
  static const struct {
    const char* value;
    bool expected;
  } cases[] = {{"1", true},  {"2", true},  {"-1", true}, {"0x10", true},  {"$1", true},
               {" 1", true}, {"0", false}, {"", false},  {"true", false}, {"1x", false}};
  for (const auto& c : cases) {
    // Each case rewrites the whole file and reads it through a fresh ProfileFile.
    WriteFile(Path(), std::string("[Folder]\nOnSubCheck=") + c.value + "\n");
    EXPECT_EQ(ProfileFile(Path()).ReadBool("Folder", "OnSubCheck", false), c.expected) << c.value;
  }
  EXPECT_FALSE(ProfileFile(dir.Join("none.ini")).ReadBool("Folder", "OnSubCheck", false));
}

TEST_F(ProfileTest, ANewFileHoldsSectionsAndKeysInTheOrderOfTheWrites) {
  const ProfileFile ini(Path());
  ini.WriteString("Zorve", "SoftTitle", "Zorvel");
  ini.WriteString("Zorve", "Version", "0.1.2");
  ini.WriteString("Folder", "SelectFolder", "/data/");
  ini.WriteBool("Folder", "OnSubCheck", true);
  ini.WriteString("FileOperation", "FileNameNum", "256");
  // Sections appear in the order of their first write, keys are appended inside their own section,
  // new files use "\n", and WriteBool stores true as "1".
  EXPECT_EQ(
      Contents(Path()),
      "[Zorve]\nSoftTitle=Zorvel\nVersion=0.1.2\n[Folder]\nSelectFolder=/data/\nOnSubCheck=1\n"
      "[FileOperation]\nFileNameNum=256\n");
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), "/data/");
}

TEST_F(ProfileTest, WritesLeaveEveryOtherLineByteForByteAndKeepCrlf) {
  const std::string before =
      "; kept comment\r\n[Zorve]\r\nSoftTitle=Other\r\nUnknown=x\r\n\r\n[Extra]\r\nkey = v \r\n";
  WriteFile(Path(), before);
  const ProfileFile ini(Path());
  ini.WriteString("zorve", "softtitle", "Zorvel");
  ini.WriteString("Zorve", "Version", "0.1.2");
  ini.WriteString("Folder", "SelectFolder", "\xE3\x81\x82\\odd bytes");
  // The existing key's whole line is replaced and takes the caller's spelling, "softtitle", while
  // "[Zorve]" keeps its own. The new key goes after the section's last key, before the blank line.
  // The new section is appended at the end, and every new line follows the file's CRLF.
  EXPECT_EQ(
      Contents(Path()),
      "; kept "
      "comment\r\n[Zorve]\r\nsofttitle=Zorvel\r\nUnknown=x\r\nVersion=0.1.2\r\n\r\n[Extra]\r\n"
      "key = v \r\n[Folder]\r\nSelectFolder=\xE3\x81\x82\\odd bytes\r\n");
  // Backslashes and UTF-8 bytes are stored and read back as they are, with no escaping.
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), "\xE3\x81\x82\\odd bytes");
}

TEST_F(ProfileTest, AFileWithoutAFinalLineEndGetsOneBeforeNewLines) {
  WriteFile(Path(), "[A]\nk=v");
  ProfileFile(Path()).WriteString("A", "n", "1");
  ProfileFile(Path()).WriteString("B", "m", "2");
  EXPECT_EQ(Contents(Path()), "[A]\nk=v\nn=1\n[B]\nm=2\n");
}

TEST_F(ProfileTest, ASaveLeavesNoTemporaryFileBesideIt) {
  WriteFile(Path(), "[A]\nk=v\n");
  ProfileFile(Path()).WriteString("A", "k", "w");
  ProfileFile(Path()).WriteString("B", "new", "x");
  // After two saves only the settings file remains, so each save's temporary file is gone.
  EXPECT_EQ(test::ListNames(dir.path()), std::vector<std::string>{"zorvel.ini"});
  EXPECT_EQ(Contents(Path()), "[A]\nk=w\n[B]\nnew=x\n");
}

// A save killed midway leaves its new file beside the settings file; the
// next save removes such leftovers once they are old enough not to be a save
// in progress, and never anything else.
TEST_F(ProfileTest, ASaveRemovesTheStaleTemporariesOfKilledSavesAndNothingElse) {
  // Leftovers dated an hour back count as stale. The one row left with the current time must
  // survive as a save in progress.
  const std::int64_t hour_ago = static_cast<std::int64_t>(std::time(nullptr)) - 3600;
  const struct {
    const char* name;
    bool old;
    bool removed;
  } cases[] = {
      {"zorvel.ini.new-4242-aB3xY9", true, true},
      {"zorvel.ini.new-17-3", true, true},
      {"ZORVEL.INI.new-17-4", true, kFileNamesIgnoreCase},
      {"zorvel.ini.new-4242-Zz9988", false, false},  // a save in progress
      {"zorvel.ini.backup", true, false},
      {"zorvel.ini.aB3xY9", true, false},
      {"zorvel.ini.new-config", true, false},
      {"zorvel.ini.new-12-", true, false},
      {"zorvel.ini.new--abc", true, false},
      {"zorvel.ini.new-1-ab.c", true, false},
      {"zorvel.ini.new-x1-abc", true, false},
      {"other.ini.new-1-abcdef", true, false},
      {"zorvel.ini.new-1-abcdef.txt", true, false},
  };
  WriteFile(Path(), "[A]\nk=v\n");
  for (const auto& c : cases) {
    // Each leftover holds cut-off content, like a save killed midway.
    WriteFile(dir.Join(c.name), "[A]\nk=");
    if (c.old) test::SetModifiedTime(dir.Join(c.name), hour_ago, 0);
  }
  // A folder of a leftover's name is no leftover.
  test::MakeDirs(dir.Join("zorvel.ini.new-5-folder"));
  test::SetModifiedTime(dir.Join("zorvel.ini.new-5-folder"), hour_ago, 0);

  // This save does the cleanup. The removed rows show the accepted shape: the settings file's
  // name, ".new-", digits, "-", then letters and digits only. An empty part, a dot, a non-digit in
  // the number, another file's name or an added suffix keeps a file. The uppercase name matches
  // only where file names ignore case.
  ProfileFile(Path()).WriteString("A", "k", "w");
  EXPECT_EQ(Contents(Path()), "[A]\nk=w\n");
  for (const auto& c : cases) EXPECT_EQ(test::Exists(dir.Join(c.name)), !c.removed) << c.name;
  // The folder is old and has a matching name, yet it stays, because only files are removed.
  EXPECT_TRUE(test::Exists(dir.Join("zorvel.ini.new-5-folder")));
  // A new file is a save too.
  test::WriteFile(dir.Join("fresh.ini.new-1-abc"), "");
  test::SetModifiedTime(dir.Join("fresh.ini.new-1-abc"), hour_ago, 0);
  // The settings file does not exist yet, and its own stale leftover is still removed.
  ProfileFile(dir.Join("fresh.ini")).WriteString("A", "k", "v");
  EXPECT_FALSE(test::Exists(dir.Join("fresh.ini.new-1-abc")));
}

// The keys a save writes, with `tag` in each value.
void SaveAllKeys(const ProfileFile& ini, const std::string& tag) {
  // The eight keys go out in one WriteValues call, and the tag shows whose save a key came from.
  ini.WriteValues({{"Zorve", "SoftTitle", "Zorvel"},
                   {"Zorve", "Version", "0.1.2"},
                   {"Folder", "SelectFolder", "/" + tag},
                   {"Folder", "OnSubCheck", "1"},
                   {"FileOperation", "FileNameNum", "256"},
                   {"FileOperation", "GraphicExtentionList", tag + ".jpg"},
                   {"FileOperation", "MusicExtentionList", tag + ".mp3"},
                   {"FileOperation", "MovieExtentionList", tag + ".avi"}});
}

// Two threads share one ProfileFile for 200 saves each. failed_saves must stay zero, so
// overlapping saves wait rather than fail.
TEST_F(ProfileTest, TwoProgramsSavingAtOnceNeverLoseAKey) {
  const ProfileFile ini(Path());
  std::atomic<int> failed_saves{0};
  auto save_many = [&](const std::string& tag) {
    for (int round = 0; round < 200; ++round) {
      try {
        SaveAllKeys(ini, tag);
      } catch (const WriteError&) {
        ++failed_saves;
      }
    }
  };
  std::thread first(save_many, "first");
  std::thread second(save_many, "second");
  first.join();
  second.join();
  EXPECT_EQ(failed_saves, 0);
  const std::string saved = Contents(Path());
  // One save or the other, whole: never a mix, never a key missing.
  const std::string tag = ReadProfileValue(saved, "Folder", "SelectFolder").value_or("?").substr(1);
  for (const auto& [section, key, value] :
       std::vector<std::tuple<const char*, const char*, std::string>>{
           {"Zorve", "SoftTitle", "Zorvel"},
           {"Folder", "OnSubCheck", "1"},
           {"FileOperation", "GraphicExtentionList", tag + ".jpg"},
           {"FileOperation", "MusicExtentionList", tag + ".mp3"},
           {"FileOperation", "MovieExtentionList", tag + ".avi"}}) {
    EXPECT_EQ(ReadProfileValue(saved, section, key), value) << key << " in\n" << saved;
  }
}

TEST_F(ProfileTest, AFolderOrAFileTooLargeIsNoSettingsFile) {
  test::MakeDirs(dir.Join("folder.ini"));
  const ProfileFile folder(dir.Join("folder.ini"));
  EXPECT_EQ(folder.Check(), ProfileFile::State::kNotAFile);
  EXPECT_EQ(folder.ReadString("Zorve", "SoftTitle", "dflt"), "dflt");
  EXPECT_THROW(folder.WriteString("Zorve", "SoftTitle", "Zorvel"), WriteError);
  // One byte beyond the limit: not read, not changed.
  const std::string too_large =
      "[Zorve]\nSoftTitle=Zorvel\n" + std::string(ProfileFile::kMaxFileBytes - 24, ';');
  WriteFile(dir.Join("huge.ini"), too_large);
  const ProfileFile huge(dir.Join("huge.ini"));
  EXPECT_EQ(huge.Check(), ProfileFile::State::kTooLarge);
  EXPECT_EQ(huge.ReadString("Zorve", "SoftTitle", "dflt"), "dflt");
  EXPECT_THROW(huge.WriteString("Zorve", "SoftTitle", "x"), WriteError);
  EXPECT_EQ(Contents(dir.Join("huge.ini")), too_large);
  // Just within the limit is a settings file.
  const std::string big = dir.Join("big.ini");
  // 25 plus kMaxFileBytes minus 26 is one byte under the bound.
  WriteFile(big, "[Zorve]\nSoftTitle=Zorvel\n" + std::string(ProfileFile::kMaxFileBytes - 26, ';'));
  EXPECT_EQ(ProfileFile(big).Check(), ProfileFile::State::kUsable);
  EXPECT_EQ(ProfileFile(big).ReadString("Zorve", "SoftTitle", "dflt"), "Zorvel");
  // A file that does not exist reports kMissing, not kNotAFile.
  EXPECT_EQ(ProfileFile(dir.Join("none.ini")).Check(), ProfileFile::State::kMissing);
}

TEST_F(ProfileTest, JapaneseValuesAreWrittenAsUtf8AndReadBack) {
  const ProfileFile ini(Path());
  ini.WriteString("Folder", "SelectFolder", "表示\\フォルダ");
  // The Japanese characters and the backslash are stored as raw UTF-8 bytes.
  EXPECT_EQ(Contents(Path()), "[Folder]\nSelectFolder=表示\\フォルダ\n");
  EXPECT_EQ(ini.ReadString("Folder", "SelectFolder", ""), "表示\\フォルダ");
}

TEST_F(ProfileTest, TheFolderOfANewFileIsMade) {
  const ProfileFile ini(dir.Join("config/zorvel/zorvel.ini"));
  // Neither "config" nor "config/zorvel" exists before this write, so the save must create both
  // folders.
  ini.WriteString("Zorve", "SoftTitle", "Zorvel");
  EXPECT_EQ(Contents(dir.Join("config/zorvel/zorvel.ini")), "[Zorve]\nSoftTitle=Zorvel\n");
}

}  // namespace
}  // namespace zorvel
