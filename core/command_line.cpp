#include "core/command_line.h"

#include <string_view>

#include "core/version.h"

namespace zorvel {

CommandLineAction ReadCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") return CommandLineAction::kHelp;
    if (argument == "--version") return CommandLineAction::kVersion;
  }
  return CommandLineAction::kRun;
}

std::string UsageText() {
  return "Usage: zorvel [--help | --version]\n"
         "\n"
         "Lists the files under a folder, selects them by rule and deletes the selected\n"
         "ones, even files whose path is too long for ordinary tools. Everything is done\n"
         "in its window; settings are saved when the main window closes.\n"
         "\n"
         "  --help     print this text and exit\n"
         "  --version  print the version and exit\n";
}

std::string VersionLine() { return std::string(kProgramName) + " " + std::string(kVersion) + "\n"; }

}  // namespace zorvel
