/*
 * Turns argv into a CommandLine, and turns usage problems and the help and version requests into
 * text. ParseCommandLine makes at most three passes over the arguments. The first looks for --help
 * and --version, which win over everything else. The second picks the mode from kModes. The third
 * depends on the mode: without one, a light pass only finds the window's folder. With a mode, a
 * full pass checks each argument against kOptions and the mode's bit, and the option's apply
 * function stores the value. Every refusal returns at once as kBadUsage with a UsageProblem, which
 * UsageProblemText renders in English or Japanese.
 */
#include "core/command_line.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "core/extension_list.h"
#include "core/version.h"

namespace zorvel {

namespace {

// The modes, by their option. A mode whose option takes a value ("--mode
// VALUE" or "--mode=VALUE") gives it in CommandLine::mode_value.
struct Mode {
  std::string_view name;
  CommandLineAction action;
  // When true, FindMode also accepts "name=value", and the parser takes the value from the next
  // argument when the name stands alone.
  bool takes_value;
};
// Neither mode here takes a value, so for both only the exact option text matches.
constexpr Mode kModes[] = {
    {"--list", CommandLineAction::kList, false},
    {"--delete", CommandLineAction::kDelete, false},
};

// The mode `argument` names, alone or with "=value".
const Mode* FindMode(std::string_view argument) {
  // Modes are tried in table order, and the first whose name matches wins.
  for (const Mode& m : kModes) {
    if (argument == m.name) return &m;
    // The '=' must come right after the name, so "--listing" never matches "--list"; the value
    // after '=' may be empty.
    if (m.takes_value && argument.starts_with(m.name) && argument.size() > m.name.size() &&
        argument[m.name.size()] == '=') {
      return &m;
    }
  }
  return nullptr;
}

// Which modes an option belongs to.
enum ModeSet : unsigned {
  // These are bits, so one option's modes field can name several modes and be tested with &.
  kListMode = 1u << 0,
  kDeleteMode = 1u << 1,
  // Marks the options that are valid in both search modes.
  kSearchModes = kListMode | kDeleteMode,
};

// Maps a mode to its bit; any other action gives 0, which no option's mask matches.
unsigned ModeBit(CommandLineAction action) {
  switch (action) {
    case CommandLineAction::kList:
      return kListMode;
    case CommandLineAction::kDelete:
      return kDeleteMode;
    default:
      return 0;
  }
}

// Stores an option's value (empty for an option without one) in the command
// line; false when the value is refused, with the problem set.
using Apply = bool (*)(std::string_view value, CommandLine* line);

// One row of kOptions: the names it is found by, whether it takes a value, the modes it is allowed
// in, and the function that stores it.
struct Option {
  std::string_view short_name;  // may be empty
  std::string_view long_name;
  bool takes_value;
  // A ModeSet mask, ANDed with ModeBit(mode) in the full pass.
  unsigned modes;
  Apply apply;
};

// Accepts only an unsigned decimal number with nothing after it. "12" sets 12. "", "-1", "12x" and
// a number beyond size_t (result_out_of_range) all set kBadNumber with the text as given.
bool SetMinLength(std::string_view value, CommandLine* line) {
  std::size_t n = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
    line->problem = {UsageProblem::Kind::kBadNumber, std::string(value), {}};
    return false;
  }
  line->min_length = n;
  return true;
}

// ParseLengthUnit decides which words are accepted; a refused word is recorded as kBadUnit.
bool SetUnit(std::string_view value, CommandLine* line) {
  const std::optional<LengthUnit> unit = ParseLengthUnit(value);
  if (!unit) {
    line->problem = {UsageProblem::Kind::kBadUnit, std::string(value), {}};
    return false;
  }
  line->unit = *unit;
  return true;
}

// kLines is the default and stands for no format chosen. The first -0 or --csv sets the format,
// and the same one again is accepted. The other one gives kTwoFormats naming the option just read:
// "-0 --csv" reports "--csv".
bool SetFormat(CommandLine::Format format, std::string_view option, CommandLine* line) {
  if (line->format != CommandLine::Format::kLines && line->format != format) {
    line->problem = {UsageProblem::Kind::kTwoFormats, std::string(option), {}};
    return false;
  }
  line->format = format;
  return true;
}

// The match is exact, so case matters: "utf-8" is accepted, while "UTF-8" gives kBadEncoding.
bool SetEncoding(std::string_view value, CommandLine* line) {
  using Encoding = CommandLine::Encoding;
  constexpr std::pair<std::string_view, Encoding> kNames[] = {
      {"console", Encoding::kConsole},
      {"utf-8", Encoding::kUtf8},
      {"utf-8-bom", Encoding::kUtf8Bom},
      {"utf-16", Encoding::kUtf16},
  };
  for (const auto& [name, encoding] : kNames) {
    if (value == name) {
      // Whether an encoding was set is checked against the chosen format after the whole parse.
      line->encoding = encoding;
      return true;
    }
  }
  line->problem = {UsageProblem::Kind::kBadEncoding, std::string(value), {}};
  return false;
}

// The options of the full pass. The flag lambdas return the assignment, which is true, so a flag
// never fails. A later value of --ext, --settings, --min-length, --unit or --encoding replaces an
// earlier one.
constexpr Option kOptions[] = {
    {"-r", "--subfolders", false, kSearchModes,
     [](std::string_view, CommandLine* line) { return line->subfolders = true; }},
    {"-x", "--one-file-system", false, kSearchModes,
     [](std::string_view, CommandLine* line) { return line->one_file_system = true; }},
    {"-0", "--null", false, kListMode,
     [](std::string_view, CommandLine* line) {
       // -0 and --csv pass their own spelling, so that kTwoFormats names the option that clashed.
       return SetFormat(CommandLine::Format::kNulSeparated, "-0", line);
     }},
    {"", "--csv", false, kListMode,
     [](std::string_view, CommandLine* line) {
       return SetFormat(CommandLine::Format::kCsv, "--csv", line);
     }},
    {"", "--encoding", true, kListMode, SetEncoding},
    {"", "--min-length", true, kSearchModes, SetMinLength},
    {"", "--unit", true, kSearchModes, SetUnit},
    {"", "--ext", true, kSearchModes,
     [](std::string_view value, CommandLine* line) {
       // A second --ext replaces the list rather than adding to it.
       line->extensions = ParseExtensionOption(value);
       return true;
     }},
    {"", "--images", false, kSearchModes,
     [](std::string_view, CommandLine* line) { return line->images = true; }},
    {"", "--music", false, kSearchModes,
     [](std::string_view, CommandLine* line) { return line->music = true; }},
    {"", "--videos", false, kSearchModes,
     [](std::string_view, CommandLine* line) { return line->videos = true; }},
    {"", "--settings", true, kSearchModes,
     [](std::string_view value, CommandLine* line) {
       line->settings_file = std::string(value);
       return true;
     }},
    {"-y", "--yes", false, kDeleteMode,
     [](std::string_view, CommandLine* line) { return line->yes = true; }},
    {"", "--remove-empty-folders", false, kDeleteMode,
     [](std::string_view, CommandLine* line) { return line->remove_empty_folders = true; }},
    {"", "--no-preserve-root", false, kDeleteMode,
     [](std::string_view, CommandLine* line) { return line->no_preserve_root = true; }},
};

// The option `argument` names ("--name" or "--name=value"), and its value
// when written after "=".
const Option* FindOption(std::string_view argument, std::optional<std::string_view>* value) {
  // Splits at the first '=', so "--ext=a=b" looks up "--ext" with the value "a=b".
  const std::size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  for (const Option& option : kOptions) {
    if (name == option.long_name || (!option.short_name.empty() && name == option.short_name)) {
      if (equals != std::string_view::npos) {
        // A value after '=' is taken only with the long name of an option that takes a value. So
        // "-r=1" and "--subfolders=x" return nullptr and read as unknown options. "--ext=" gives
        // an empty value that is present, so no next argument is taken.
        if (!option.takes_value || name != option.long_name) return nullptr;
        *value = argument.substr(equals + 1);
      }
      return &option;
    }
  }
  return nullptr;
}

// The toolkit's own options that take a value, left to it with their value
// when the window starts.
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin",     "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-style",         "-stylesheet", "-session",
    "-display",     "-geometry",           "-title",         "-name",       "-qmljsdebugger"};

// Used only without a mode: the option's value is skipped so that in "-style fusion DIR" the word
// "fusion" is not taken for the folder.
bool IsToolkitOptionWithValue(std::string_view argument) {
  for (const std::string_view option : kToolkitOptionsWithValue) {
    if (argument == option) return true;
  }
  return false;
}

// Whether the argument after an option that takes a value is another option
// rather than the value: "--settings --delete" is never a file "--delete".
bool IsOptionLike(std::string_view argument) {
  // A lone "-" is not option-like, so it can be a value; "-x" and "--delete" are option-like.
  return argument.size() > 1 && argument.front() == '-';
}

// Takes the line by value, so the fields parsed so far stay in the returned copy, with the action
// set to kBadUsage and problem.next left empty.
CommandLine BadUsage(CommandLine line, UsageProblem::Kind kind, std::string_view argument) {
  line.action = CommandLineAction::kBadUsage;
  line.problem = {kind, std::string(argument), {}};
  return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // --help and --version answer whatever else is given; they are read
  // before the options, which may take values.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Arguments after "--" are names, so "-- --help" asks for no help.
    if (argument == "--") break;
    if (argument == "--help") {
      line.action = CommandLineAction::kHelp;
      return line;
    }
    if (argument == "--version") {
      line.action = CommandLineAction::kVersion;
      return line;
    }
  }
  // The mode, then every argument against it.
  CommandLineAction mode = CommandLineAction::kRun;
  // The mode is fixed before any option is read, so an option placed before the mode, as in "-0
  // DIR --list", is checked against it.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    const Mode* m = FindMode(argument);
    if (m == nullptr) continue;
    // Repeating the same mode is accepted; a second, different mode gives kTwoModes naming it.
    if (mode != CommandLineAction::kRun && mode != m->action)
      return BadUsage(line, UsageProblem::Kind::kTwoModes, argument);
    mode = m->action;
    // Skips the separate value of a value-taking mode so it is not read as a mode.
    if (m->takes_value && argument == m->name) ++i;
  }

  // Window start: the only check here is refusing the search options, and the toolkit's own
  // options pass through untouched.
  if (mode == CommandLineAction::kRun) {
    for (int i = 1; i < argc; ++i) {
      const std::string_view argument = argv[i];
      std::optional<std::string_view> value;
      if (argument == "--") {
        // Only the argument right after "--" can be the folder, and only when no folder was found
        // before it.
        if (i + 1 < argc && line.folder.empty()) line.folder = argv[i + 1];
        break;
      }
      // A search option without a mode, as in "-r DIR", is bad usage (kNoMode) rather than
      // ignored.
      if (FindOption(argument, &value) != nullptr)
        return BadUsage(line, UsageProblem::Kind::kNoMode, argument);
      // Any other dash argument is left to the toolkit.
      if (argument.starts_with("-")) {
        if (IsToolkitOptionWithValue(argument)) ++i;
        continue;
      }
      // The first plain argument is the folder. Later ones are ignored here, whereas the full pass
      // refuses them.
      if (line.folder.empty()) line.folder = std::string(argument);
    }
    return line;
  }

  bool options_ended = false;
  bool has_folder = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!options_ended && argument == "--") {
      options_ended = true;
      continue;
    }
    // After "--", and otherwise for any argument not starting with '-' or a lone "-", the argument
    // is the folder; a second one gives kTwoFolders.
    if (options_ended || !argument.starts_with("-") || argument == "-") {
      if (has_folder) return BadUsage(line, UsageProblem::Kind::kTwoFolders, argument);
      line.folder = std::string(argument);
      has_folder = true;
      continue;
    }
    if (const Mode* m = FindMode(argument); m != nullptr) {
      // The mode pass has already judged mode arguments, so only a mode's value is read here.
      if (!m->takes_value) continue;
      if (argument != m->name) {
        // The value is what follows the name and its '='.
        line.mode_value = std::string(argument.substr(m->name.size() + 1));
      } else if (i + 1 >= argc) {
        return BadUsage(line, UsageProblem::Kind::kMissingValue, argument);
      } else if (IsOptionLike(argv[i + 1])) {
        CommandLine bad = BadUsage(line, UsageProblem::Kind::kOptionAsValue, argument);
        bad.problem.next = argv[i + 1];
        return bad;
      } else {
        line.mode_value = argv[++i];
      }
      continue;
    }
    std::optional<std::string_view> value;
    const Option* option = FindOption(argument, &value);
    // Unknown dash arguments are refused here, unlike at the window start, which leaves them to
    // the toolkit.
    if (option == nullptr) return BadUsage(line, UsageProblem::Kind::kUnknownOption, argument);
    // An option outside the mode's bits, such as --csv with --delete, gives kNotForMode.
    if ((option->modes & ModeBit(mode)) == 0)
      return BadUsage(line, UsageProblem::Kind::kNotForMode, argument);
    // A value given after '=' is used as it is, even one starting with '-'; only a separate value
    // must not look like an option.
    if (option->takes_value && !value) {
      if (i + 1 >= argc) return BadUsage(line, UsageProblem::Kind::kMissingValue, argument);
      if (IsOptionLike(argv[i + 1])) {
        CommandLine bad = BadUsage(line, UsageProblem::Kind::kOptionAsValue, argument);
        bad.problem.next = argv[i + 1];
        return bad;
      }
      // Consumes the value's argument so the loop does not see it again.
      value = argv[++i];
    }
    // A flag gets an empty value. On a refusal the apply function has already set problem, so only
    // the action changes.
    if (!option->apply(value.value_or(std::string_view()), &line)) {
      line.action = CommandLineAction::kBadUsage;
      return line;
    }
  }
  // Checked after the loop, so "--list -r" without a folder gives kNoFolder with an empty
  // argument.
  if (!has_folder) return BadUsage(line, UsageProblem::Kind::kNoFolder, {});
  // Checked after the loop so that both orders, "--encoding utf-8 --csv" and "--csv --encoding
  // utf-8", are caught. The message names the format option.
  if (line.encoding && line.format != CommandLine::Format::kLines) {
    return BadUsage(line, UsageProblem::Kind::kEncodingWithFormat,
                    line.format == CommandLine::Format::kCsv ? "--csv" : "-0");
  }
  line.action = mode;
  return line;
}

// Splits at ';', skips empty pieces and adds a leading '.' when one is missing. Each piece then
// goes through SplitExtensionList, the splitter for the settings file's joined form. "jpg;;.png"
// gives the pieces ".jpg" and ".png".
std::vector<std::string> ParseExtensionOption(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    const std::string_view piece = list.substr(0, end);
    // The last piece has no ';' after it, so the list becomes empty and the loop ends.
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (piece.empty()) continue;
    std::string text = piece.front() == '.' ? std::string() : std::string(".");
    text.append(piece);
    for (std::string& item : SplitExtensionList(text)) items.push_back(std::move(item));
  }
  return items;
}

// Quotes argument in every kind except kNone, kNoFolder, kTwoModes and kTwoFormats; next appears
// only in kOptionAsValue.
std::string UsageProblemText(const UsageProblem& problem, bool japanese) {
  const std::string& a = problem.argument;
  using Kind = UsageProblem::Kind;
  switch (problem.kind) {
    case Kind::kNone:
      return {};
    case Kind::kUnknownOption:
      return japanese ? "不明なオプションです: " + a : "unknown option: " + a;
    case Kind::kMissingValue:
      return japanese ? a + " には値が必要です" : a + " needs a value";
    // a is the option that lacks its value, and next is the option that followed it; the text
    // shows the =VALUE form for values starting with '-'.
    case Kind::kOptionAsValue:
      return japanese ? a + " には値が必要です（続く " + problem.next +
                            " はオプションです。- で始まる値は " + a + "=値 と書きます）"
                      : a + " needs a value, but is followed by the option " + problem.next +
                            " (write " + a + "=VALUE for a value that begins with -)";
    case Kind::kBadNumber:
      return japanese ? "--min-length の値が 0 以上の整数ではありません: " + a
                      : "--min-length needs a whole number of 0 or more, not: " + a;
    case Kind::kBadUnit:
      return japanese ? "--unit の値は bytes か chars です: " + a
                      : "--unit takes bytes or chars, not: " + a;
    case Kind::kNoFolder:
      return japanese ? "フォルダを指定してください" : "no folder given";
    case Kind::kTwoFolders:
      return japanese ? "フォルダは 1 つだけ指定できます: " + a
                      : "only one folder may be given: " + a;
    case Kind::kTwoModes:
      return japanese ? "--list と --delete は同時に指定できません"
                      : "--list and --delete cannot be given together";
    case Kind::kNoMode:
      return japanese ? a + " は --list か --delete と共に指定します"
                      : a + " needs --list or --delete";
    case Kind::kNotForMode:
      return japanese ? a + " はこのモードでは使えません" : a + " is not an option of this mode";
    case Kind::kTwoFormats:
      return japanese ? "-0 と --csv は同時に指定できません"
                      : "-0 and --csv cannot be given together";
    case Kind::kBadEncoding:
      return japanese ? "--encoding の値は console、utf-8、utf-8-bom か utf-16 です: " + a
                      : "--encoding takes console, utf-8, utf-8-bom or utf-16, not: " + a;
    case Kind::kEncodingWithFormat:
      return japanese ? "--encoding は " + a + " と同時に指定できません（" + a +
                            " の形はいつも同じです）"
                      : "--encoding cannot be given with " + a + " (whose form is fixed)";
    case Kind::kSettingsMissing:
      return japanese ? "--settings のファイルがありません: " + a
                      : "--settings names no file: " + a;
    case Kind::kSettingsUnreadable:
      return japanese ? "--settings のファイルを読み込めません: " + a
                      : "--settings names a file that cannot be read: " + a;
    case Kind::kSettingsNotAFile:
      return japanese ? "--settings のファイルは設定ファイルではありません: " + a
                      : "--settings names no settings file: " + a;
  }
  // Reached only for a kind the switch does not name.
  return {};
}

namespace {

// Describes kModes and kOptions, so an option added there needs a line here and in kJapaneseUsage.
constexpr std::string_view kEnglishUsage =
    "Usage: zorvel [FOLDER]\n"
    "       zorvel --list [OPTIONS] FOLDER\n"
    "       zorvel --delete [OPTIONS] FOLDER\n"
    "       zorvel --help | --version\n"
    "\n"
    "Lists the files under a folder, selects them by rule and deletes the selected\n"
    "ones, even files whose path is too long for ordinary tools. Without --list or\n"
    "--delete the window opens; with FOLDER, FOLDER is put in 検索フォルダ and\n"
    "nothing is searched until ファイル検索 is pressed. Settings are saved when\n"
    "the main window closes. --list and --delete need no window and no display;\n"
    "they use the same search, rules and deletion as the window.\n"
    "\n"
    "Modes:\n"
    "  --list     print the full path of every file the search finds in FOLDER\n"
    "             that passes the rules, sorted as the file list sorts, one a line\n"
    "  --delete   print those paths and their count, ask once on the terminal,\n"
    "             then delete each file as the window does (renamed in its own\n"
    "             folder to a free one-character name, then deleted under it)\n"
    "\n"
    "Search:\n"
    "  -r, --subfolders   search every folder below FOLDER too\n"
    "  -x, --one-file-system\n"
    "                     enter no folder on another file system than FOLDER\n"
    "                     (a mount point below it): its files are neither listed\n"
    "                     nor deleted. Without it every file system mounted below\n"
    "                     FOLDER is searched on Linux; on Windows a mounted volume\n"
    "                     (a reparse point) is never entered\n"
    "A relative FOLDER is made a full path, as the window makes it.\n"
    "\n"
    "Rules (an entry is taken when it passes EACH rule given; none: every file):\n"
    "  --min-length N     the path is at least N long (the long-name rule)\n"
    "  --unit bytes|chars how --min-length counts: bytes (the default; on Windows\n"
    "                     the bytes of the ANSI code page) or characters (UTF-16\n"
    "                     units, as Windows counts its 260-character limit)\n"
    "  --ext LIST         the extension is in LIST: items separated by \";\"\n"
    "                     (\".jpg;.png\"), or as the settings file writes a list\n"
    "                     (\".jpg.png\"); a missing leading \".\" is added; letters\n"
    "                     match in either case\n"
    "  --images           the extension is in the image list of the settings\n"
    "  --music            ... in the music list\n"
    "  --videos           ... in the video list\n"
    "  --settings FILE    read those lists from FILE instead of the settings\n"
    "                     file the window uses; a list the file lacks is the\n"
    "                     default list. A FILE that is missing or cannot be read\n"
    "                     is bad usage\n"
    "An option's value is never the next option: write --settings=-FILE (or\n"
    "./-FILE) for a value that begins with \"-\".\n"
    "\n"
    "Output of --list:\n"
    "  -0, --null         end each path with a NUL byte instead of a line feed\n"
    "  --csv              the list as CSV (UTF-8 with a byte order mark, CR LF):\n"
    "                     path, length in characters, length in bytes, size,\n"
    "                     time of last change\n"
    "  --encoding console|utf-8|utf-8-bom|utf-16\n"
    "                     how the lines are written to a file or a pipe (not\n"
    "                     with -0 or --csv). console, the default: on Windows\n"
    "                     the console's code page (what cmd, type, for /f and\n"
    "                     findstr read), and a path with a character it lacks\n"
    "                     is an error (exit status 1, nothing listed); on\n"
    "                     Linux the bytes as the file system names them.\n"
    "                     utf-8: UTF-8; utf-8-bom: UTF-8 after a byte order\n"
    "                     mark; utf-16: UTF-16 LE after a byte order mark (a\n"
    "                     Linux name that is not UTF-8 is then an error)\n"
    "To a file or a pipe, a line feed in a name splits its line (-0 and --csv\n"
    "are exact forms, --csv UTF-8 wherever it runs). On a terminal (a console)\n"
    "every control character is shown escaped: \\t, \\n, \\r, \\xHH for the\n"
    "others of C0 and DEL, \\uHHHH for C1 (U+0080-U+009F) and U+2028, U+2029,\n"
    "\\xHH for a byte that is not UTF-8, and on Linux \\\\ for a backslash.\n"
    "\n"
    "Deletion:\n"
    "  -y, --yes          delete without asking (for scripts). Without --yes the\n"
    "                     question is asked on the terminal; when there is none\n"
    "                     (the standard input is not a terminal or console),\n"
    "                     nothing is deleted and the exit status is 1\n"
    "  --remove-empty-folders\n"
    "                     remove the folders the deletion emptied, up to but never\n"
    "                     including FOLDER\n"
    "  --no-preserve-root delete under the root folder (\"/\", or a path that is\n"
    "                     it) without a rule; refused otherwise (exit status 1)\n"
    "Each failure is reported on standard error with the path and the reason;\n"
    "a summary line (deleted, failed, folders removed) ends the run.\n"
    "\n"
    "Ctrl+C, SIGTERM or SIGHUP (on Windows the console's Ctrl+C or close) stops\n"
    "before the next file and prints what was done; a second request ends the\n"
    "program at once. Folders that cannot be read are reported on standard error\n"
    "with their path and the system's text, and the search goes on.\n"
    "Messages are in Japanese when the locale is Japanese (LC_ALL, LC_MESSAGES or\n"
    "LANG starting with \"ja\"; on Windows the user's display language).\n"
    "\n"
    "Exit status:\n"
    "  0  everything was done\n"
    "  1  a folder could not be read, a file could not be deleted, the run was\n"
    "     stopped, the output could not be written (reported on standard error;\n"
    "     a pipe whose reader is gone ends the run quietly, deleting nothing\n"
    "     more), --list found a path it cannot write in its encoding, --delete\n"
    "     refused the root folder, or deleted nothing because the question was\n"
    "     declined or could not be asked\n"
    "  2  bad usage (this text on standard error)\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

// The same help in Japanese, chosen by UsageText(true); both texts must say the same.
constexpr std::string_view kJapaneseUsage =
    "使い方: zorvel [フォルダ]\n"
    "        zorvel --list [オプション] フォルダ\n"
    "        zorvel --delete [オプション] フォルダ\n"
    "        zorvel --help | --version\n"
    "\n"
    "フォルダの下のファイルを一覧にし、規則で選び、選んだファイルを削除します。\n"
    "パスが長すぎて普通のツールでは扱えないファイルも扱えます。--list も --delete\n"
    "もなければウィンドウが開きます。フォルダを指定すると、それが検索フォルダに\n"
    "入り、ファイル検索を押すまでは何も検索しません。設定はメイン ウィンドウを\n"
    "閉じるときに保存されます。--list と --delete はウィンドウもディスプレイも\n"
    "使わず、ウィンドウと同じ検索、規則、削除を行います。\n"
    "\n"
    "モード:\n"
    "  --list     フォルダで検索して見つかり、規則に合うファイルのフル パスを、\n"
    "             ファイル一覧と同じ順に 1 行に 1 つずつ出力します\n"
    "  --delete   それらのパスと数を出力し、端末で 1 度だけ確認してから、\n"
    "             ウィンドウと同じ方法で各ファイルを削除します（同じフォルダで\n"
    "             空いている 1 文字の名前に変えてから、その名前で削除します）\n"
    "\n"
    "検索:\n"
    "  -r, --subfolders   フォルダの下のすべてのフォルダも検索します\n"
    "  -x, --one-file-system\n"
    "                     フォルダと別のファイル システムのフォルダ（その下の\n"
    "                     マウント ポイント）には入りません。そのファイルは一覧にも\n"
    "                     削除の対象にもなりません。指定しなければ、Linux では\n"
    "                     フォルダの下にマウントされたすべてのファイル システムを\n"
    "                     検索します。Windows ではマウントされたボリューム（再解析\n"
    "                     ポイント）には指定がなくても入りません\n"
    "相対パスのフォルダは、ウィンドウと同じくフル パスにします。\n"
    "\n"
    "規則（指定したすべての規則に合うものを選びます。指定がなければすべての\n"
    "ファイル）:\n"
    "  --min-length N     パスの長さが N 以上（長いファイル名の規則）\n"
    "  --unit bytes|chars --min-length の数え方: bytes（既定。Windows では ANSI\n"
    "                     コード ページでのバイト数）か chars（文字数。Windows が\n"
    "                     260 文字の制限を数えるのと同じ UTF-16 の単位）\n"
    "  --ext LIST         拡張子が LIST にある: \";\" で区切った項目（\".jpg;.png\"）\n"
    "                     か、設定ファイルと同じ書き方（\".jpg.png\"）。先頭の \".\"\n"
    "                     がなければ補います。英字の大文字と小文字は区別しません\n"
    "  --images           拡張子が設定の画像の一覧にある\n"
    "  --music            ... 音楽の一覧にある\n"
    "  --videos           ... 動画の一覧にある\n"
    "  --settings FILE    それらの一覧を、ウィンドウが使う設定ファイルではなく\n"
    "                     FILE から読み込みます。FILE にない一覧は既定の一覧です。\n"
    "                     FILE がないか読み込めないときは使い方の誤りです\n"
    "オプションの値に次のオプションは取りません。\"-\" で始まる値は\n"
    "--settings=-FILE（または ./-FILE）と書きます。\n"
    "\n"
    "--list の出力:\n"
    "  -0, --null         各パスを改行ではなく NUL バイトで終えます\n"
    "  --csv              一覧を CSV で出力します（バイト順マーク付きの UTF-8、\n"
    "                     CR LF）: パス、文字数での長さ、バイト数での長さ、\n"
    "                     サイズ、最終更新日時\n"
    "  --encoding console|utf-8|utf-8-bom|utf-16\n"
    "                     ファイルやパイプへの行の書き方（-0、--csv とは\n"
    "                     指定できません）。console（既定）: Windows ではコンソールの\n"
    "                     コード ページ（cmd、type、for /f、findstr が読む形）で、\n"
    "                     それにない文字を含むパスがあれば誤りです（終了状態 1、\n"
    "                     何も出力しません）。Linux ではファイル システムのバイトの\n"
    "                     まま。utf-8: UTF-8。utf-8-bom: バイト順マーク付きの\n"
    "                     UTF-8。utf-16: バイト順マーク付きの UTF-16 LE（Linux で\n"
    "                     UTF-8 でない名前は誤りです）\n"
    "ファイルやパイプへは、名前の中の改行で行が分かれます（-0 と --csv は正確な形\n"
    "で、--csv はどこでも UTF-8 です）。端末（コンソール）では制御文字をすべて\n"
    "エスケープして表示します: \\t、\\n、\\r、C0 のその他と DEL は \\xHH、C1\n"
    "（U+0080-U+009F）と U+2028、U+2029 は \\uHHHH、UTF-8 でないバイトは \\xHH、\n"
    "Linux ではバックスラッシュを \\\\ と表示します。\n"
    "\n"
    "削除:\n"
    "  -y, --yes          確認せずに削除します（スクリプト用）。--yes がなければ\n"
    "                     端末で確認します。端末がない（標準入力が端末やコンソール\n"
    "                     でない）ときは何も削除せず、終了状態は 1 です\n"
    "  --remove-empty-folders\n"
    "                     削除で空になったフォルダを削除します。フォルダそのものは\n"
    "                     削除しません\n"
    "  --no-preserve-root ルート フォルダ（\"/\" やそれを指すパス）の下を規則なしで\n"
    "                     削除します。指定がなければ拒みます（終了状態 1）\n"
    "失敗はそれぞれパスと理由を添えて標準エラー出力に書きます。最後に集計の行\n"
    "（削除、失敗、削除した空のフォルダ）を出力します。\n"
    "\n"
    "Ctrl+C、SIGTERM、SIGHUP（Windows ではコンソールの Ctrl+C や閉じる操作）で\n"
    "次のファイルの前で止まり、行ったことを出力します。もう 1 度の要求で\n"
    "すぐに終了します。読み込めないフォルダはパスとシステムの説明を添えて標準\n"
    "エラー出力に書き、検索を続けます。\n"
    "ロケールが日本語のとき（LC_ALL、LC_MESSAGES、LANG が \"ja\" で始まるとき。\n"
    "Windows ではユーザーの表示言語が日本語のとき）、メッセージは日本語です。\n"
    "\n"
    "終了状態:\n"
    "  0  すべて行いました\n"
    "  1  読み込めないフォルダや削除できないファイルがあった、中断された、出力\n"
    "     を書き込めなかった（標準エラー出力に書きます。読み手のいなくなった\n"
    "     パイプでは何も言わずに終わり、それ以上は削除しません）、--list が\n"
    "     その書き方で書けないパスを見つけた、--delete がルート フォルダを拒んだ、\n"
    "     確認が断られたか確認できずに何も削除しなかった\n"
    "  2  使い方の誤り（標準エラー出力にこの説明を書きます）\n"
    "\n"
    "  --help     この説明を出力して終了します\n"
    "  --version  バージョンを出力して終了します\n";
}  // namespace

// Copies the chosen constant into a new string.
std::string UsageText(bool japanese) {
  return std::string(japanese ? kJapaneseUsage : kEnglishUsage);
}

// The program name, a space, the version and a line feed.
std::string VersionLine() { return std::string(kProgramName) + " " + std::string(kVersion) + "\n"; }

}  // namespace zorvel
