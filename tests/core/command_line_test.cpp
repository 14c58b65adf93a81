#include "core/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorvel {
namespace {

TEST(CommandLine, OnlyHelpAndVersionAreReadAndTheFirstWins) {
  static const struct {
    std::vector<const char*> arguments;
    CommandLineAction expected;
  } cases[] = {
      {{"zorvel"}, CommandLineAction::kRun},
      {{"zorvel", "/some/folder", "-x"}, CommandLineAction::kRun},
      {{"zorvel", "--help"}, CommandLineAction::kHelp},
      {{"zorvel", "--version"}, CommandLineAction::kVersion},
      {{"zorvel", "other", "--version", "--help"}, CommandLineAction::kVersion},
      {{"zorvel", "-h", "--HELP", "--versions"}, CommandLineAction::kRun},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const char* a : c.arguments) line += std::string(a) + " ";
    EXPECT_EQ(ReadCommandLine(static_cast<int>(c.arguments.size()), c.arguments.data()), c.expected)
        << line;
  }
  EXPECT_EQ(VersionLine(), "Zorvel " ZORVEL_VERSION "\n");
  EXPECT_EQ(UsageText().substr(0, 35), "Usage: zorvel [--help | --version]\n");
}

}  // namespace
}  // namespace zorvel
