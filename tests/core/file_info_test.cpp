// The file details' cases that hold on every platform.
#include "core/file_info.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::TempDir;
using test::WriteFile;

// Sizes up to 1000 give an empty text. Above that, each unit starts only when the size is strictly
// above the next power of 1000, so 1000000 stays "1000 KB" and 1000001 becomes "1.000001 MB".
// Trailing zeros are dropped ("2 KB"), GB is the largest unit ("5000 GB"), and the decimal
// separator is passed in.
TEST(FormatFileSize, StepsOfAThousandWithStrictComparisons) {
  static const struct {
    std::uint64_t size;
    const char* text;
  } cases[] = {
      {0, ""},
      {1000, ""},
      {1001, "1.001 KB"},
      {1500, "1.5 KB"},
      {2000, "2 KB"},
      {1000000, "1000 KB"},
      {1000001, "1.000001 MB"},
      {1048576, "1.048576 MB"},
      {1000000000, "1000 MB"},
      {1000000001, "1.000000001 GB"},
      {4294967296, "4.294967296 GB"},
      {5000000000, "5 GB"},
      {5000000000000, "5000 GB"},
      {18446744073709551615ull, "18446744073.7096 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.size, "."), c.text) << c.size;
  // The given separator replaces "."; a whole number has none.
  EXPECT_EQ(FormatFileSize(1500, ","), "1,5 KB");
  EXPECT_EQ(FormatFileSize(2000, ","), "2 KB");
}

class FileInfoTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(FileInfoTest, SizeAndModificationTimeOfAFile) {
  WriteFile(dir.Join("f"), std::string(1234, 'x'));
  // 2021-03-04 05:06:07.5 UTC: a fraction both kinds of file system keep.
  test::SetModifiedTime(dir.Join("f"), 1614834367, 500000000);
  FileDetails details;
  ASSERT_TRUE(LookUpFileDetails(dir.Join("f"), &details).ok());
  EXPECT_EQ(details.size, 1234u);
  EXPECT_EQ(details.modified.seconds, 1614834367);
  // The half second is kept to the nanosecond.
  EXPECT_EQ(details.modified.nanoseconds, 500000000u);

  WriteFile(dir.Join("empty"));
  ASSERT_TRUE(LookUpFileDetails(dir.Join("empty"), &details).ok());
  EXPECT_EQ(details.size, 0u);

  const SysResult missing = LookUpFileDetails(dir.Join("gone"), &details);
  EXPECT_EQ(missing.error, ENOENT);
  // The failure carries the path that was looked up.
  EXPECT_EQ(missing.path, dir.Join("gone"));
  EXPECT_EQ(LookUpFileDetails("", &details).error, EINVAL);
}

TEST_F(FileInfoTest, SampleHoldsTheFirstBytesZeroFilled) {
  std::string content(300, '\0');
  // The bytes run 0 to 255 and then wrap to 0, because the cast to char takes the value modulo
  // 256.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i);
  WriteFile(dir.Join("long"), content);
  WriteFile(dir.Join("short"), "abc");
  WriteFile(dir.Join("empty"));
  std::array<char, kSampleSize> sample;
  ASSERT_TRUE(ReadFileSample(dir.Join("long"), &sample).ok());
  EXPECT_EQ(std::string(sample.data(), sample.size()), content.substr(0, kSampleSize));
  ASSERT_TRUE(ReadFileSample(dir.Join("short"), &sample).ok());
  // A file shorter than the sample is padded with zero bytes.
  EXPECT_EQ(std::string(sample.data(), sample.size()), "abc" + std::string(kSampleSize - 3, '\0'));
  ASSERT_TRUE(ReadFileSample(dir.Join("empty"), &sample).ok());
  EXPECT_EQ(std::string(sample.data(), sample.size()), std::string(kSampleSize, '\0'));
}

TEST_F(FileInfoTest, AFolderIsNeverOpenedForTheSample) {
  test::MakeDirs(dir.Join("folder"));
  std::array<char, kSampleSize> sample;
  // Filled with 'x' so that the next check proves a refused folder still leaves the sample zeroed.
  sample.fill('x');
  EXPECT_EQ(ReadFileSample(dir.Join("folder"), &sample).error, EINVAL);
  EXPECT_EQ(std::string(sample.data(), sample.size()), std::string(kSampleSize, '\0'));
  // A missing path fails with ENOENT, not EINVAL.
  EXPECT_EQ(ReadFileSample(dir.Join("gone"), &sample).error, ENOENT);
}

}  // namespace
}  // namespace zorvel
