// The search of the main window on POSIX file systems: folders the user may
// not read, names that are not UTF-8, paths beyond PATH_MAX. Driven through
// the control layer alone.
#include <limits.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/platform.h"
#include "tests/support/capabilities.h"
#include "tests/support/windows_fixture.h"

namespace zorvel::ui {
namespace {

using test::WriteFile;

class SearchPosixTest : public test::WindowsTest {
 protected:
  test::TempDir dir;
};

TEST_F(SearchPosixTest, UnreadableSubfoldersGiveOneReportEachWhileTheSearchRuns) {
  for (const char* f : {"ok/1", "bad1/2", "bad2/3", "4"}) WriteFile(dir.Join(f));
  ::chmod(dir.Join("bad1").c_str(), 0);
  ::chmod(dir.Join("bad2").c_str(), 0);
  bool busy_during_report = true;
  dialogs.OnShow(
      [&](const vcl::MessageRequest&) { busy_during_report &= !Form1->Button2->Enabled(); });
  {
    test::DropDacCapabilities unprivileged;
    Search(dir.path(), true);
  }
  // Each report names its folder below the system's text.
  const std::string denied = SystemErrorText(EACCES);
  EXPECT_EQ(dialogs.Texts(), (Texts{denied + "\n" + vcl::FileNameText(dir.Join("bad1")),
                                    denied + "\n" + vcl::FileNameText(dir.Join("bad2"))}));
  EXPECT_TRUE(busy_during_report);
  EXPECT_EQ(Listed(), (Paths{dir.Join("4"), dir.Join("ok/1")}));
  EXPECT_EQ(Form1->Edit2->Text(), "全 2 ファイル");
}

TEST_F(SearchPosixTest, EntriesKeepTheirBytesAndReachBeyondPathMax) {
  const std::string odd = dir.Join("\xFF\xFE-not-utf8");
  WriteFile(odd);
  const std::string deep = test::MakeDeepChain(dir.path(), 25, std::string(250, 'x'), "deep.txt");
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  Search(dir.path(), true);
  EXPECT_EQ(Listed(), (Paths{deep, odd}));
  EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace
}  // namespace zorvel::ui
