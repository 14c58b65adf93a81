// The file details on Windows: the creation time, names in UTF-8, paths
// longer than the ordinary calls take.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <string>

#include "core/file_info.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::TempDir;
using test::WriteFile;

TEST(FileInfoWindows, TheCreationTimeIsWhenTheFileWasMade) {
  // Under Wine, setting the modification time also moves the creation time, so the test is
  // skipped.
  if (test::IsWine()) {
    GTEST_SKIP() << "under Wine the creation time is not the file's birth time: a "
                    "modification time set before it moves it there too";
  }
  TempDir dir;
  // The creation time must fall within two seconds either side of the moment the file was written.
  const std::int64_t before = std::time(nullptr);
  WriteFile(dir.Join("f"), "x");
  const std::int64_t after = std::time(nullptr);
  // Sets the modification time after creation, to check that the creation time stays where it was.
  test::SetModifiedTime(dir.Join("f"), 1614834367, 0);
  FileDetails details;
  ASSERT_TRUE(LookUpFileDetails(dir.Join("f"), &details).ok());
  ASSERT_TRUE(details.created.has_value());
  EXPECT_GE(details.created->seconds, before - 2);
  EXPECT_LE(details.created->seconds, after + 2);
  EXPECT_EQ(details.modified.seconds, 1614834367);
}

TEST(FileInfoWindows, DetailsAndSampleOfNamesOutsideTheCodePageAndOfLongPaths) {
  TempDir dir;
  const std::string name(100, 'p');
  // The number of 101-byte levels (a name plus a separator) that fit below the longest path the
  // helper allows.
  const int depth = static_cast<int>((test::LongestPathBelow(dir.path()) - dir.path().size()) /
                                     (name.size() + 1));
  const std::string paths[] = {
      dir.Join("表示.txt"),
      dir.Join("café \xF0\x9F\x98\x80.txt"),
      test::MakeDeepChain(dir.path(), 3, name, "long.bin"),
      test::MakeDeepChain(dir.path(), depth, name, "longest.bin"),
  };
  ASSERT_GT(paths[2].size(), static_cast<std::size_t>(MAX_PATH));
  std::string content(300, '\0');
  // The bytes run 255 downward and wrap through the cast for i above 255.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(255 - i);
  for (const std::string& path : paths) {
    // Long paths are traced by their length instead of their text.
    SCOPED_TRACE(path.size() < 300 ? path : std::to_string(path.size()) + " characters");
    WriteFile(path, content);
    // 123456700 ns is a whole number of 100 ns steps, the unit of Windows file times, so it
    // survives the round trip exactly.
    test::SetModifiedTime(path, 1000000000, 123456700);
    FileDetails details;
    ASSERT_TRUE(LookUpFileDetails(path, &details).ok());
    EXPECT_EQ(details.size, 300u);
    EXPECT_EQ(details.modified.seconds, 1000000000);
    EXPECT_EQ(details.modified.nanoseconds, 123456700u);
    std::array<char, kSampleSize> sample;
    ASSERT_TRUE(ReadFileSample(path, &sample).ok());
    EXPECT_EQ(std::string(sample.data(), sample.size()), content.substr(0, kSampleSize));
  }
}

TEST(FileInfoWindows, AReparsePointIsNeverOpenedForTheSample) {
  TempDir dir;
  WriteFile(dir.Join("target/inside"), "x");
  // An empty reason means the link was made. Otherwise the test is skipped.
  const std::string why_not = test::MakeFolderLink(dir.Join("link"), dir.Join("target"));
  if (!why_not.empty()) GTEST_SKIP() << "no reparse point can be made here: " << why_not;
  std::array<char, kSampleSize> sample;
  EXPECT_EQ(ReadFileSample(dir.Join("link"), &sample).error, EINVAL);
  FileDetails details;
  EXPECT_TRUE(LookUpFileDetails(dir.Join("link"), &details).ok());
}

}  // namespace
}  // namespace zorvel
