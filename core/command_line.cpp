#include "core/command_line.h"

#include <charconv>
#include <string_view>

#include "core/extension_list.h"
#include "core/version.h"

namespace zorvel {

namespace {

// The modes, by their option. A mode whose option takes a value ("--mode
// VALUE" or "--mode=VALUE") gives it in CommandLine::mode_value.
struct Mode {
  std::string_view name;
  CommandLineAction action;
  bool takes_value;
};
constexpr Mode kModes[] = {
    {"--list", CommandLineAction::kList, false},
    {"--delete", CommandLineAction::kDelete, false},
};

// The mode `argument` names, alone or with "=value".
const Mode* FindMode(std::string_view argument) {
  for (const Mode& m : kModes) {
    if (argument == m.name) return &m;
    if (m.takes_value && argument.starts_with(m.name) && argument.size() > m.name.size() &&
        argument[m.name.size()] == '=') {
      return &m;
    }
  }
  return nullptr;
}

// Which modes an option belongs to.
enum ModeSet : unsigned {
  kListMode = 1u << 0,
  kDeleteMode = 1u << 1,
  kSearchModes = kListMode | kDeleteMode,
};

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

struct Option {
  std::string_view short_name;  // may be empty
  std::string_view long_name;
  bool takes_value;
  unsigned modes;
  Apply apply;
};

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

bool SetUnit(std::string_view value, CommandLine* line) {
  const std::optional<LengthUnit> unit = ParseLengthUnit(value);
  if (!unit) {
    line->problem = {UsageProblem::Kind::kBadUnit, std::string(value), {}};
    return false;
  }
  line->unit = *unit;
  return true;
}

bool SetFormat(CommandLine::Format format, std::string_view option, CommandLine* line) {
  if (line->format != CommandLine::Format::kLines && line->format != format) {
    line->problem = {UsageProblem::Kind::kTwoFormats, std::string(option), {}};
    return false;
  }
  line->format = format;
  return true;
}

constexpr Option kOptions[] = {
    {"-r", "--subfolders", false, kSearchModes,
     [](std::string_view, CommandLine* line) { return line->subfolders = true; }},
    {"-x", "--one-file-system", false, kSearchModes,
     [](std::string_view, CommandLine* line) { return line->one_file_system = true; }},
    {"-0", "--null", false, kListMode,
     [](std::string_view, CommandLine* line) {
       return SetFormat(CommandLine::Format::kNulSeparated, "-0", line);
     }},
    {"", "--csv", false, kListMode,
     [](std::string_view, CommandLine* line) {
       return SetFormat(CommandLine::Format::kCsv, "--csv", line);
     }},
    {"", "--min-length", true, kSearchModes, SetMinLength},
    {"", "--unit", true, kSearchModes, SetUnit},
    {"", "--ext", true, kSearchModes,
     [](std::string_view value, CommandLine* line) {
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
  const std::size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  for (const Option& option : kOptions) {
    if (name == option.long_name || (!option.short_name.empty() && name == option.short_name)) {
      if (equals != std::string_view::npos) {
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

bool IsToolkitOptionWithValue(std::string_view argument) {
  for (const std::string_view option : kToolkitOptionsWithValue) {
    if (argument == option) return true;
  }
  return false;
}

// Whether the argument after an option that takes a value is another option
// rather than the value: "--settings --delete" is never a file "--delete".
bool IsOptionLike(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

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
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    const Mode* m = FindMode(argument);
    if (m == nullptr) continue;
    if (mode != CommandLineAction::kRun && mode != m->action)
      return BadUsage(line, UsageProblem::Kind::kTwoModes, argument);
    mode = m->action;
    if (m->takes_value && argument == m->name) ++i;
  }

  if (mode == CommandLineAction::kRun) {
    for (int i = 1; i < argc; ++i) {
      const std::string_view argument = argv[i];
      std::optional<std::string_view> value;
      if (argument == "--") {
        if (i + 1 < argc && line.folder.empty()) line.folder = argv[i + 1];
        break;
      }
      if (FindOption(argument, &value) != nullptr)
        return BadUsage(line, UsageProblem::Kind::kNoMode, argument);
      if (argument.starts_with("-")) {
        if (IsToolkitOptionWithValue(argument)) ++i;
        continue;
      }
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
    if (options_ended || !argument.starts_with("-") || argument == "-") {
      if (has_folder) return BadUsage(line, UsageProblem::Kind::kTwoFolders, argument);
      line.folder = std::string(argument);
      has_folder = true;
      continue;
    }
    if (const Mode* m = FindMode(argument); m != nullptr) {
      if (!m->takes_value) continue;
      if (argument != m->name) {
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
    if (option == nullptr) return BadUsage(line, UsageProblem::Kind::kUnknownOption, argument);
    if ((option->modes & ModeBit(mode)) == 0)
      return BadUsage(line, UsageProblem::Kind::kNotForMode, argument);
    if (option->takes_value && !value) {
      if (i + 1 >= argc) return BadUsage(line, UsageProblem::Kind::kMissingValue, argument);
      if (IsOptionLike(argv[i + 1])) {
        CommandLine bad = BadUsage(line, UsageProblem::Kind::kOptionAsValue, argument);
        bad.problem.next = argv[i + 1];
        return bad;
      }
      value = argv[++i];
    }
    if (!option->apply(value.value_or(std::string_view()), &line)) {
      line.action = CommandLineAction::kBadUsage;
      return line;
    }
  }
  if (!has_folder) return BadUsage(line, UsageProblem::Kind::kNoFolder, {});
  line.action = mode;
  return line;
}

std::vector<std::string> ParseExtensionOption(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    const std::size_t end = list.find(';');
    const std::string_view piece = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (piece.empty()) continue;
    std::string text = piece.front() == '.' ? std::string() : std::string(".");
    text.append(piece);
    for (std::string& item : SplitExtensionList(text)) items.push_back(std::move(item));
  }
  return items;
}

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
  return {};
}

std::string UsageText() {
  return "Usage: zorvel [FOLDER]\n"
         "       zorvel --list [OPTIONS] FOLDER\n"
         "       zorvel --delete [OPTIONS] FOLDER\n"
         "       zorvel --help | --version\n"
         "\n"
         "Lists the files under a folder, selects them by rule and deletes the selected\n"
         "ones, even files whose path is too long for ordinary tools. Without --list or\n"
         "--delete the window opens, searching FOLDER when one is given; settings are\n"
         "saved when the main window closes. --list and --delete need no window and no\n"
         "display; they use the same search, rules and deletion as the window.\n"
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
         "To a file or a pipe, paths are written as the file system names them (a line\n"
         "feed in a name then splits its line; -0 and --csv are exact). On a terminal\n"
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
         "     more), --delete refused the root folder, or deleted nothing because the\n"
         "     question was declined or could not be asked\n"
         "  2  bad usage (this text on standard error)\n"
         "\n"
         "  --help     print this text and exit\n"
         "  --version  print the version and exit\n";
}

std::string VersionLine() { return std::string(kProgramName) + " " + std::string(kVersion) + "\n"; }

}  // namespace zorvel
