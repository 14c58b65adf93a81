// The program's command line. Without a mode it starts the window (with the
// folder it names, if any); a mode (--list, --delete) does the search, the
// rules and the deletion on the terminal, with no window and no display.
//
// A mode is one row of a table in command_line.cpp (its option, its action,
// whether it takes a value, as "--move-to DEST" would), and each option names
// the modes it belongs to: a new mode is a row there, a bit of ModeSet for
// the options it takes, its action here, and its run in console_run.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/path_length.h"

namespace zorvel {

enum class CommandLineAction {
  kRun,       // start the window
  kHelp,      // print the usage text
  kVersion,   // print the version line
  kList,      // --list: print the paths the search would list
  kDelete,    // --delete: print them, ask once, delete them
  kBadUsage,  // the arguments cannot be run: `problem` says why
};

// Why the arguments cannot be run, and the argument concerned.
struct UsageProblem {
  enum class Kind {
    kNone,
    kUnknownOption,       // an option no mode has
    kMissingValue,        // an option that takes a value came last
    kOptionAsValue,       // ... or was followed by another option (`next`)
    kBadNumber,           // --min-length's value is not a whole number >= 0
    kBadUnit,             // --unit's value is neither "bytes" nor "chars"
    kNoFolder,            // a mode without its folder
    kTwoFolders,          // a second folder
    kTwoModes,            // two modes
    kNoMode,              // an option of a mode, but no mode
    kNotForMode,          // an option the mode does not take
    kTwoFormats,          // both -0 and --csv
    kBadEncoding,         // --encoding's value is none of its names
    kEncodingWithFormat,  // --encoding with -0 or --csv (exact forms)
    // --settings FILE names no file, one that cannot be read, or one that
    // is no settings file (a folder, a device, a file beyond the size a
    // settings file has).
    kSettingsMissing,
    kSettingsUnreadable,
    kSettingsNotAFile,
  };
  Kind kind = Kind::kNone;
  std::string argument;
  std::string next;  // for kOptionAsValue: the option that followed
};

// What the arguments ask, with every option of a mode.
struct CommandLine {
  CommandLineAction action = CommandLineAction::kRun;
  // The value of a mode whose option takes one.
  std::string mode_value;
  // The folder of a mode; for kRun, the folder the window starts with (empty
  // when none is given). The file system's bytes, as given.
  std::string folder;
  bool subfolders = false;  // -r, --subfolders
  // -x, --one-file-system: a folder below on another file system (a mount
  // point) is neither entered nor deleted.
  bool one_file_system = false;

  enum class Format { kLines, kNulSeparated, kCsv };
  Format format = Format::kLines;  // -0 / --csv (--list only)

  // --encoding (--list's lines to a file or a pipe; not with -0 or --csv):
  // how the paths are written there. Not given: kConsole.
  enum class Encoding {
    // On Windows the console's code page, a path that has no form in it
    // refused; elsewhere the file system's bytes as they are.
    kConsole,
    kUtf8,     // UTF-8 without a byte order mark
    kUtf8Bom,  // UTF-8 after a byte order mark
    kUtf16,    // UTF-16 little-endian after a byte order mark
  };
  std::optional<Encoding> encoding;

  // The rules; an entry passes when it passes each rule given.
  std::optional<std::size_t> min_length;  // --min-length N
  LengthUnit unit = LengthUnit::kBytes;   // --unit bytes|chars
  // --ext LIST: the items, each beginning with "."; nothing when not given.
  std::optional<std::vector<std::string>> extensions;
  bool images = false;  // --images: the image list of the settings
  bool music = false;   // --music
  bool videos = false;  // --videos
  // --settings FILE: where the lists are read; empty for the window's file.
  std::string settings_file;

  bool yes = false;                   // --yes (--delete only)
  bool remove_empty_folders = false;  // --remove-empty-folders (--delete only)
  // --no-preserve-root (--delete only): the root folder may be deleted
  // without a rule.
  bool no_preserve_root = false;

  UsageProblem problem;  // for kBadUsage
};

// Reads the arguments (argv[0] is the program). "--help" or "--version"
// anywhere answers with that (the first of them wins). Otherwise, an argument
// of a mode makes the run that mode's: every argument must then be one of its
// options, and exactly one folder is given ("--" ends the options). An
// option's value is the next argument unless that begins with "-" (another
// option, read as one: a value beginning with "-" is written
// "--option=VALUE"). Without
// a mode, the first plain argument is the window's start folder, and other
// options are left to the toolkit (with the value of those of its options
// that take one).
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The items of --ext's LIST: separated by ";" (".jpg;.png"), or written as
// the settings file writes a list (".jpg.png"); a "." is put before an item
// without one, as the settings window does. Empty pieces are dropped.
std::vector<std::string> ParseExtensionOption(std::string_view list);

// The problem as one line without its end, in Japanese or in English.
std::string UsageProblemText(const UsageProblem& problem, bool japanese);

// The usage text, in Japanese or in English, and the version line, each
// ending in a line feed.
std::string UsageText(bool japanese);
std::string VersionLine();

}  // namespace zorvel
