/*
 * Builds and inspects real trees for the Linux tests with POSIX calls, throwing std::runtime_error
 * with errno on failure. TempDir makes a unique folder under TMPDIR or /tmp, and its destructor
 * hands it to RemoveTree. RemoveTree and EmptyFolder descend through directory descriptors,
 * removing links rather than following them. MakeDeepChain also walks by descriptor, so the path
 * it returns may exceed PATH_MAX.
 */
#include "tests/support/fixture_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace zorvel::test {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::to_string(errno));
}

// Removes everything inside the open folder `fd`, then closes it.
void EmptyFolder(int fd) {
  // On success fdopendir owns fd and the closedir below closes it, so fd is closed here only when
  // fdopendir fails.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  // Names are gathered before anything is removed, so unlinking entries does not disturb the
  // readdir walk.
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  for (const std::string& name : names) {
    struct stat st {};
    // Because links are not followed, a link to a folder is unlinked like a file and never
    // entered.
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ::fchmodat(fd, name.c_str(), 0700, 0);
      const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) EmptyFolder(child);
      ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    } else {
      ::unlinkat(fd, name.c_str(), 0);
    }
  }
  ::closedir(dir);
}

}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zorvel-test-XXXXXX";
  // mkdtemp rewrites the XXXXXX inside the buffer, so pattern then holds the created path.
  if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::Join(std::string_view relative) const {
  return path_ + kSeparator + std::string(relative);
}

void MakeDirs(const std::string& path) {
  // Starting at 1 skips the root slash. For "/a/b" it makes "/a" at pos 2 and "/a/b" at pos 4, and
  // treats folders that already exist as success.
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') {
      const std::string prefix = path.substr(0, pos);
      if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdir " + prefix);
    }
  }
}

void WriteFile(const std::string& path, std::string_view content) {
  const auto slash = path.rfind('/');
  // The check slash > 0 keeps a file directly under "/" from calling MakeDirs with an empty path.
  if (slash != std::string::npos && slash > 0) MakeDirs(path.substr(0, slash));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("open " + path);
  if (!content.empty() &&
      ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
    ::close(fd);
    Fail("write " + path);
  }
  ::close(fd);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string Contents(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  std::string content;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    content.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  return content;
}

std::vector<std::string> ListNames(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) Fail("opendir " + path);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

void MovePath(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    Fail("rename " + from);
}

void SetModifiedTime(const std::string& path, std::int64_t seconds, std::uint32_t nanoseconds) {
  // UTIME_OMIT leaves the access time as it is, so only the second entry, the modification time,
  // changes.
  const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), nanoseconds}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) Fail("utimensat");
}

std::string MakeDeepChain(const std::string& root, int depth, const std::string& name,
                          const std::string& leaf) {
  // Each level is opened relative to the previous descriptor, which is closed at once. Only one
  // folder descriptor is open at a time, and the growing path is never passed to the kernel.
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail("open " + root);
  std::string path = root;
  for (int i = 0; i < depth; ++i) {
    if (::mkdirat(fd, name.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdirat");
    const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    if (child < 0) Fail("openat");
    fd = child;
    path += "/" + name;
  }
  const int file = ::openat(fd, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ::close(fd);
  if (file < 0) Fail("openat leaf");
  ::close(file);
  return path + "/" + leaf;
}

void RemoveTree(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Open fails for a file, for a link (because of O_NOFOLLOW) or for a missing path. Each is then
  // just unlinked, which does nothing when the path is missing.
  if (fd < 0) {
    ::unlink(path.c_str());
    return;
  }
  EmptyFolder(fd);
  ::rmdir(path.c_str());
}

std::string CurrentFolder() {
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) Fail("getcwd");
  return cwd;
}

void ChangeFolder(const std::string& path) {
  if (::chdir(path.c_str()) != 0) Fail("chdir " + path);
}

int OpenDescriptorCount() {
  int count = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count - 1;  // the listing's own descriptor
}

}  // namespace zorvel::test
