// The program's few command-line arguments: the window is the interface, so
// only a request for the usage text or the version is read, and both are
// answered without a window or a display.
#pragma once

#include <string>

namespace zorvel {

enum class CommandLineAction { kRun, kHelp, kVersion };

// What the arguments ask: "--help" or "--version" (the first of them wins).
// Any other argument is ignored, and the program runs.
CommandLineAction ReadCommandLine(int argc, const char* const* argv);

// The usage text and the version line, each ending in a line feed.
std::string UsageText();
std::string VersionLine();

}  // namespace zorvel
