#include "core/file_info.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::TempDir;
using test::WriteFile;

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
  EXPECT_EQ(FormatFileSize(1500, ","), "1,5 KB");
  EXPECT_EQ(FormatFileSize(2000, ","), "2 KB");
}

class FileInfoTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(FileInfoTest, DetailsOfAFileAndOfALinkItself) {
  WriteFile(dir.Join("f"), std::string(1234, 'x'));
  ASSERT_EQ(::symlink("f", dir.Join("link").c_str()), 0);
  FileDetails details;
  ASSERT_TRUE(LookUpFileDetails(dir.Join("f"), &details).ok());
  EXPECT_EQ(details.size, 1234u);
  struct stat st {};
  ASSERT_EQ(::stat(dir.Join("f").c_str(), &st), 0);
  EXPECT_EQ(details.modified.seconds, st.st_mtim.tv_sec);
  if (details.created) {
    EXPECT_LE(details.created->seconds, details.modified.seconds);
  }

  ASSERT_TRUE(LookUpFileDetails(dir.Join("link"), &details).ok());
  EXPECT_EQ(details.size, 1u);  // the link's own size: its text "f"

  const SysResult missing = LookUpFileDetails(dir.Join("gone"), &details);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(LookUpFileDetails("", &details).error, EINVAL);
}

TEST_F(FileInfoTest, SampleHoldsTheFirstBytesZeroFilled) {
  std::string content(300, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i);
  WriteFile(dir.Join("long"), content);
  WriteFile(dir.Join("short"), "abc");
  WriteFile(dir.Join("empty"));
  std::array<char, kSampleSize> sample;
  ASSERT_TRUE(ReadFileSample(dir.Join("long"), &sample).ok());
  EXPECT_EQ(std::string(sample.data(), sample.size()), content.substr(0, kSampleSize));
  ASSERT_TRUE(ReadFileSample(dir.Join("short"), &sample).ok());
  EXPECT_EQ(std::string(sample.data(), sample.size()), "abc" + std::string(kSampleSize - 3, '\0'));
  ASSERT_TRUE(ReadFileSample(dir.Join("empty"), &sample).ok());
  EXPECT_EQ(std::string(sample.data(), sample.size()), std::string(kSampleSize, '\0'));
}

TEST_F(FileInfoTest, OnlyRegularFilesAreOpenedForTheSample) {
  // A FIFO, a socket and links (dangling or not) are never opened; their
  // details are still there.
  ASSERT_EQ(::mkfifo(dir.Join("fifo").c_str(), 0644), 0);
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir.Join("sock");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  test::WriteFile(dir.Join("plain"), "text");
  ASSERT_EQ(::symlink("nowhere", dir.Join("dangling").c_str()), 0);
  ASSERT_EQ(::symlink("plain", dir.Join("link-to-plain").c_str()), 0);
  for (const char* name : {"fifo", "sock", "dangling", "link-to-plain"}) {
    std::array<char, kSampleSize> sample;
    sample.fill('x');
    EXPECT_EQ(ReadFileSample(dir.Join(name), &sample).error, EINVAL) << name;
    EXPECT_EQ(std::string(sample.data(), sample.size()), std::string(kSampleSize, '\0')) << name;
    FileDetails details;
    EXPECT_TRUE(LookUpFileDetails(dir.Join(name), &details).ok()) << name;
  }
  ::close(s);
}

TEST_F(FileInfoTest, FilesBeyondPathMaxAreReached) {
  const std::string deep = test::MakeDeepChain(dir.path(), 25, std::string(250, 'p'), "deep");
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  FileDetails details;
  EXPECT_TRUE(LookUpFileDetails(deep, &details).ok());
  std::array<char, kSampleSize> sample;
  EXPECT_TRUE(ReadFileSample(deep, &sample).ok());
}

}  // namespace
}  // namespace zorvel
