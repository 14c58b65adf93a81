// Where the settings file lives, asked of a copy of a Qt program in a folder
// whose name is not valid text. The settings file's other cases run on every
// toolkit (tests/forms/settings_file_test.cpp, settings_file_posix_test.cpp,
// and a close during a search in search_while_running_test.cpp).
#include <stdio.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/fixture_tree.h"

namespace zorvel::ui {
namespace {

TEST(SettingsFilePlace, BesideAnExecutableWhoseFolderNameIsNotValidText) {
  test::TempDir dir;
  const std::string folder = dir.Join("\xFF\xFE folder");
  test::MakeDirs(folder);
  const std::string copy = folder + "/probe";
  ASSERT_EQ(std::system(("cp '" ZORVEL_SETTINGS_PATH_PROBE "' '" + copy + "'").c_str()), 0);
  FILE* output = ::popen(("'" + copy + "'").c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::string printed;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, output)) > 0;)
    printed.append(buffer, n);
  EXPECT_EQ(::pclose(output), 0);
  EXPECT_EQ(printed, folder + "/probe.ini");
}

}  // namespace
}  // namespace zorvel::ui
