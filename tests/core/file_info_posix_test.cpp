// The file details' cases of POSIX file systems: symbolic links, FIFOs,
// sockets, paths beyond PATH_MAX.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_info.h"
#include "tests/support/fixture_tree.h"

namespace zorvel {
namespace {

using test::TempDir;
using test::WriteFile;

// Gives each test its own temporary folder.
class FileInfoPosixTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(FileInfoPosixTest, DetailsOfAFileAndOfALinkItself) {
  WriteFile(dir.Join("f"), std::string(1234, 'x'));
  // The link's text is the one-byte relative name "f".
  ASSERT_EQ(::symlink("f", dir.Join("link").c_str()), 0);
  FileDetails details;
  ASSERT_TRUE(LookUpFileDetails(dir.Join("f"), &details).ok());
  EXPECT_EQ(details.size, 1234u);
  struct stat st {};
  ASSERT_EQ(::stat(dir.Join("f").c_str(), &st), 0);
  // The modification seconds must match what stat reports for the same file.
  EXPECT_EQ(details.modified.seconds, st.st_mtim.tv_sec);
  // The creation time is optional. When it is present, it is never later than the modification
  // time.
  if (details.created) {
    EXPECT_LE(details.created->seconds, details.modified.seconds);
  }

  // Looking up the link reports the link itself and does not follow it to the 1234-byte file.
  ASSERT_TRUE(LookUpFileDetails(dir.Join("link"), &details).ok());
  EXPECT_EQ(details.size, 1u);  // the link's own size: its text "f"

  const SysResult missing = LookUpFileDetails(dir.Join("gone"), &details);
  EXPECT_EQ(missing.error, ENOENT);
  // A missing path fails with ENOENT, and an empty path fails with EINVAL.
  EXPECT_EQ(LookUpFileDetails("", &details).error, EINVAL);
}

TEST_F(FileInfoPosixTest, OnlyRegularFilesAreOpenedForTheSample) {
  // A FIFO, a socket and links (dangling or not) are never opened; their
  // details are still there.
  ASSERT_EQ(::mkfifo(dir.Join("fifo").c_str(), 0644), 0);
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir.Join("sock");
  // The address is zero-filled and the path is strictly shorter than sun_path, so the copied name
  // stays terminated.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  // Binding creates a socket file at that path.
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

TEST_F(FileInfoPosixTest, FilesBeyondPathMaxAreReached) {
  const std::string deep = test::MakeDeepChain(dir.path(), 25, std::string(250, 'p'), "deep");
  ASSERT_GT(deep.size(), static_cast<std::size_t>(PATH_MAX));
  FileDetails details;
  EXPECT_TRUE(LookUpFileDetails(deep, &details).ok());
  std::array<char, kSampleSize> sample;
  EXPECT_TRUE(ReadFileSample(deep, &sample).ok());
}

}  // namespace
}  // namespace zorvel
