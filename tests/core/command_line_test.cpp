/*
 * Checks the command-line parser through ParseCommandLine and the texts built from its result. The
 * Parse helper puts a program name in front of each case's arguments, and Joined labels failing
 * expectations with those arguments. Most tests are tables of arguments and expected results,
 * covering the action chosen, the folder, each option's value, which problem bad usage reports and
 * the words of the usage text. The last test checks how the extension list option is split on its
 * own.
 */
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zorvel {
namespace {

// Takes the vector by value so the inserted "zorvel" becomes argv[0] without touching the caller's
// table. The parser then sees argc and argv as a real program start would give them.
CommandLine Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "zorvel");
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Puts a space after each argument, so {"--list", "/a"} gives "--list /a ". It is used only to
// name the failing case in a test's message.
std::string Joined(const std::vector<const char*>& arguments) {
  std::string line;
  for (const char* a : arguments) line += std::string(a) + " ";
  return line;
}

// Any "--help" or "--version" overrides a mode, an unknown option or a bad usage, and whichever of
// the two comes first decides. Matching is exact and case-sensitive, so "-h", "--HELP" and
// "--versions" do not count. After "--", "--help" is only a folder name.
TEST(CommandLine, HelpAndVersionAnswerWhateverElseIsGivenAndTheFirstWins) {
  static const struct {
    std::vector<const char*> arguments;
    CommandLineAction expected;
  } cases[] = {
      {{}, CommandLineAction::kRun},
      {{"--help"}, CommandLineAction::kHelp},
      {{"--version"}, CommandLineAction::kVersion},
      {{"other", "--version", "--help"}, CommandLineAction::kVersion},
      {{"--list", "--bogus", "--help"}, CommandLineAction::kHelp},
      {{"-h", "--HELP", "--versions"}, CommandLineAction::kRun},
      // After "--" it is a folder's name.
      {{"--list", "--", "--help"}, CommandLineAction::kList},
  };
  // Each row's arguments go through Parse, and the result must carry the row's action.
  for (const auto& c : cases)
    EXPECT_EQ(Parse(c.arguments).action, c.expected) << Joined(c.arguments);
  // ZORVEL_VERSION is a string literal, so adjacent literal concatenation builds the expected
  // line.
  EXPECT_EQ(VersionLine(), "Zorvel " ZORVEL_VERSION "\n");
}

// The usage in the messages' language; either says that the window started
// with a folder searches nothing until asked.
TEST(CommandLine, TheUsageIsInTheLanguageAskedAndSaysWhatAFolderAloneDoes) {
  // The bool chooses the language: false gives English, true gives Japanese.
  const std::string english = UsageText(false);
  const std::string japanese = UsageText(true);
  // The first 29 characters are the 23 of "Usage: zorvel [FOLDER]\n" and then six spaces, so the
  // second line must start indented by six.
  EXPECT_EQ(english.substr(0, 29), "Usage: zorvel [FOLDER]\n      ");
  // rfind with position 0 succeeds only at the start, so this is a starts-with check on the
  // Japanese heading.
  EXPECT_EQ(japanese.rfind("使い方: zorvel [フォルダ]\n", 0), 0u);
  // The English text must not use the phrase "searching FOLDER", which would read as if a given
  // folder were searched at start.
  EXPECT_EQ(english.find("searching FOLDER"), std::string::npos);
  // The English text names the window's fields by their Japanese labels, and the line break must
  // fall exactly after "and".
  EXPECT_NE(english.find("FOLDER is put in 検索フォルダ and\nnothing is searched until "
                         "ファイル検索 is pressed"),
            std::string::npos);
  // The Japanese text must say the same thing: nothing is searched until the search button is
  // pressed.
  EXPECT_NE(japanese.find("ファイル検索を押すまでは何も検索しません"), std::string::npos);
  // Every option is in both.
  for (const char* option :
       {"--list", "--delete", "--subfolders", "--one-file-system", "--min-length", "--unit",
        "--ext", "--images", "--music", "--videos", "--settings", "--null", "--csv",
        "--encoding console|utf-8|utf-8-bom|utf-16", "--yes", "--remove-empty-folders",
        "--no-preserve-root", "--help", "--version"}) {
    // Each option's spelling must appear in the English text. For --encoding, the whole list of
    // its values must appear.
    EXPECT_NE(english.find(option), std::string::npos) << option;
    // The same spellings must appear in the Japanese text, since option names are not translated.
    EXPECT_NE(japanese.find(option), std::string::npos) << option;
  }
  // The Japanese text must end with a newline, so whatever is written after it starts on a new
  // line.
  EXPECT_EQ(japanese.back(), '\n');
}

// With no mode, the first plain argument is the folder and later plain ones are ignored. Toolkit
// options such as "-platform" take their value with them. "--" ends options, so "-dash" after it
// is the folder.
TEST(CommandLine, WithoutAModeTheFirstPlainArgumentIsTheWindowsStartFolder) {
  static const struct {
    std::vector<const char*> arguments;
    const char* folder;
  } cases[] = {
      {{}, ""},
      {{"/some/folder"}, "/some/folder"},
      {{"/a", "/b"}, "/a"},
      // The toolkit's own options, with their values, are left to it.
      {{"-platform", "offscreen", "/some/folder"}, "/some/folder"},
      {{"-reverse", "フォルダ"}, "フォルダ"},
      {{"--", "-dash"}, "-dash"},
  };
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, CommandLineAction::kRun) << Joined(c.arguments);
    EXPECT_EQ(line.folder, c.folder) << Joined(c.arguments);
  }
}

// Each mode's options are read into the CommandLine fields. Defaults are checked too, because an
// option left out must not leave a stray value.
TEST(CommandLine, ReadsEveryOptionOfTheModes) {
  // "-r" is the short form of --subfolders. --unit reads "CHARS" regardless of case. --ext in its
  // "=" form adds the missing dot to "jpg" but keeps ".PNG" in its case.
  const CommandLine list =
      Parse({"--list", "-r", "--min-length", "260", "--unit", "CHARS", "--ext=jpg;.PNG", "--images",
             "--music", "--videos", "--settings", "/s.ini", "--csv", "/data"});
  EXPECT_EQ(list.action, CommandLineAction::kList);
  EXPECT_EQ(list.folder, "/data");
  EXPECT_TRUE(list.subfolders);
  EXPECT_EQ(list.min_length, 260u);
  EXPECT_EQ(list.unit, LengthUnit::kChars);
  EXPECT_EQ(list.extensions, (std::vector<std::string>{".jpg", ".PNG"}));
  EXPECT_TRUE(list.images && list.music && list.videos);
  EXPECT_EQ(list.settings_file, "/s.ini");
  EXPECT_EQ(list.format, CommandLine::Format::kCsv);
  // yes stays false unless --yes is given. Here, in list mode, it is not given.
  EXPECT_FALSE(list.yes);

  // The mode may follow the folder. "-0" selects NUL-separated output, and "--min-length=0" sets
  // an explicit zero.
  const CommandLine nul = Parse({"/data", "--list", "-0", "--min-length=0"});
  EXPECT_EQ(nul.action, CommandLineAction::kList);
  EXPECT_EQ(nul.format, CommandLine::Format::kNulSeparated);
  EXPECT_FALSE(nul.encoding.has_value());
  EXPECT_EQ(nul.min_length, 0u);
  EXPECT_EQ(nul.unit, LengthUnit::kBytes);
  EXPECT_FALSE(nul.subfolders);
  // extensions stays unset when --ext is not given. That is different from a given list that is
  // empty.
  EXPECT_FALSE(nul.extensions.has_value());

  // "--" lets the folder name start with "-" in delete mode too.
  const CommandLine del =
      Parse({"--delete", "--subfolders", "--yes", "--remove-empty-folders", "--", "-odd"});
  EXPECT_EQ(del.action, CommandLineAction::kDelete);
  EXPECT_EQ(del.folder, "-odd");
  EXPECT_TRUE(del.subfolders && del.yes && del.remove_empty_folders);
  EXPECT_FALSE(del.one_file_system || del.no_preserve_root);

  const CommandLine whole = Parse({"--delete", "-x", "--no-preserve-root", "/"});
  EXPECT_EQ(whole.action, CommandLineAction::kDelete);
  EXPECT_TRUE(whole.one_file_system && whole.no_preserve_root);
  EXPECT_TRUE(Parse({"--list", "--one-file-system", "/"}).one_file_system);
  EXPECT_EQ(Parse({"--list", "--no-preserve-root", "/"}).problem.kind,
            UsageProblem::Kind::kNotForMode);

  using Encoding = CommandLine::Encoding;
  // Each --encoding name, given as a separate argument, maps to its enum value. Only these four
  // exact spellings appear here.
  for (const auto& [name, encoding] :
       {std::pair{"console", Encoding::kConsole}, std::pair{"utf-8", Encoding::kUtf8},
        std::pair{"utf-8-bom", Encoding::kUtf8Bom}, std::pair{"utf-16", Encoding::kUtf16}}) {
    EXPECT_EQ(Parse({"--list", "--encoding", name, "/a"}).encoding, encoding) << name;
  }

  // A value that begins with "-" is given after "=", or as "./-name".
  EXPECT_EQ(Parse({"--list", "--settings=-odd.ini", "/a"}).settings_file, "-odd.ini");
  EXPECT_EQ(Parse({"--list", "--settings", "./-odd.ini", "/a"}).settings_file, "./-odd.ini");
  EXPECT_EQ(Parse({"--list", "--ext", "-", "/a"}).extensions, (std::vector<std::string>{".-"}));
}

// Each bad row must give kBadUsage with the problem's kind and the argument to blame, and the
// problem must have a non-empty text in both languages. "--min-length=-1" is a bad number, while
// "--min-length -1" is an option used as a value. An option given without a mode is blamed on the
// first such option.
TEST(CommandLine, BadUsageNamesTheProblemAndTheArgument) {
  using Kind = UsageProblem::Kind;
  static const struct {
    std::vector<const char*> arguments;
    Kind kind;
    const char* argument;
  } cases[] = {
      {{"--list"}, Kind::kNoFolder, ""},
      {{"--list", "/a", "/b"}, Kind::kTwoFolders, "/b"},
      {{"--list", "--delete", "/a"}, Kind::kTwoModes, "--delete"},
      {{"--list", "--bogus", "/a"}, Kind::kUnknownOption, "--bogus"},
      {{"--list", "/a", "--min-length"}, Kind::kMissingValue, "--min-length"},
      {{"--list", "--min-length=-1", "/a"}, Kind::kBadNumber, "-1"},
      // An option's value is never the next option: "--delete" is neither
      // a settings file nor, then, the mode of the run.
      {{"--settings", "--delete", "--yes", "/a"}, Kind::kOptionAsValue, "--settings"},
      {{"--list", "--min-length", "-1", "/a"}, Kind::kOptionAsValue, "--min-length"},
      {{"--list", "--ext", "-r", "/a"}, Kind::kOptionAsValue, "--ext"},
      {{"--delete", "--unit", "--", "/a"}, Kind::kOptionAsValue, "--unit"},
      {{"--list", "--min-length", "12x", "/a"}, Kind::kBadNumber, "12x"},
      {{"--list", "--min-length", "99999999999999999999999", "/a"},
       Kind::kBadNumber,
       "99999999999999999999999"},
      {{"--list", "--min-length=", "/a"}, Kind::kBadNumber, ""},
      {{"--list", "--unit", "words", "/a"}, Kind::kBadUnit, "words"},
      {{"-r", "/a"}, Kind::kNoMode, "-r"},
      {{"/a", "--yes"}, Kind::kNoMode, "--yes"},
      {{"--list", "--yes", "/a"}, Kind::kNotForMode, "--yes"},
      {{"--delete", "--csv", "/a"}, Kind::kNotForMode, "--csv"},
      {{"--list", "-0", "--csv", "/a"}, Kind::kTwoFormats, "--csv"},
      {{"--list", "--encoding", "UTF8", "/a"}, Kind::kBadEncoding, "UTF8"},
      {{"--list", "--encoding=", "/a"}, Kind::kBadEncoding, ""},
      {{"--delete", "--encoding", "utf-8", "/a"}, Kind::kNotForMode, "--encoding"},
      // -0 and --csv have one form each.
      {{"--list", "--encoding=utf-16", "--csv", "/a"}, Kind::kEncodingWithFormat, "--csv"},
      {{"--list", "-0", "--encoding", "console", "/a"}, Kind::kEncodingWithFormat, "-0"},
      {{"--list", "-r=1", "/a"}, Kind::kUnknownOption, "-r=1"},
      {{"--list", "--subfolders=yes", "/a"}, Kind::kUnknownOption, "--subfolders=yes"},
  };
  // Each row is parsed and checked in turn, with Joined naming the row when an expectation fails.
  for (const auto& c : cases) {
    const CommandLine line = Parse(c.arguments);
    EXPECT_EQ(line.action, CommandLineAction::kBadUsage) << Joined(c.arguments);
    EXPECT_EQ(line.problem.kind, c.kind) << Joined(c.arguments);
    EXPECT_EQ(line.problem.argument, c.argument) << Joined(c.arguments);
    // A problem text may not be empty in either language, so every kind needs a message in both.
    EXPECT_NE(UsageProblemText(line.problem, false), "") << Joined(c.arguments);
    EXPECT_NE(UsageProblemText(line.problem, true), "") << Joined(c.arguments);
  }
  // The braces fill the kind, the argument and next; next is left empty because an unknown option
  // has no following option.
  EXPECT_EQ(UsageProblemText({Kind::kUnknownOption, "--x", {}}, false), "unknown option: --x");
  EXPECT_EQ(UsageProblemText({Kind::kUnknownOption, "--x", {}}, true), "不明なオプションです: --x");
  // For kOptionAsValue the problem also records the option that followed in next, and the English
  // text suggests the "=" form.
  const CommandLine value_is_option = Parse({"--settings", "--delete", "--yes", "/a"});
  EXPECT_EQ(value_is_option.problem.next, "--delete");
  EXPECT_EQ(UsageProblemText(value_is_option.problem, false),
            "--settings needs a value, but is followed by the option --delete (write "
            "--settings=VALUE for a value that begins with -)");
}

// Semicolons split the list, and a dot also starts a new item, so "tar.gz" gives ".tar" and ".gz".
// A missing dot is added, empty items are dropped and case is kept. An empty string gives an empty
// list, and "." alone stays ".".
TEST(CommandLine, ExtensionOptionTakesSemicolonsOrTheSettingsFilesForm) {
  static const struct {
    const char* list;
    std::vector<std::string> items;
  } cases[] = {
      {".jpg;.png", {".jpg", ".png"}},
      {"jpg;png", {".jpg", ".png"}},
      {".jpg.png", {".jpg", ".png"}},
      {";;.JPG;", {".JPG"}},
      {"", {}},
      {".", {"."}},
      {"tar.gz", {".tar", ".gz"}},
  };
  // Each list is parsed on its own and compared with its expected items.
  for (const auto& c : cases) EXPECT_EQ(ParseExtensionOption(c.list), c.items) << c.list;
}

}  // namespace
}  // namespace zorvel
