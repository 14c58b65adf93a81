// The Linux implementation of platform.h.
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/platform.h"
#include "core/text.h"

namespace zorvel {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::string SystemErrorText(int error) {
  // The message locale is read once; "" takes it from the environment.
  static const locale_t messages = [] {
    locale_t l = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    return l != static_cast<locale_t>(0) ? l
                                         : ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  }();
  return TrimSystemErrorText(::strerror_l(error, messages));
}

void RaiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

namespace {

// Opens `path` with `flags`, walking it a component at a time when it is too
// long for one call.
SysResult OpenFolderChain(std::string_view path, int flags, UniqueFd* out) {
  const std::string text(path);
  if (text.find('\0') != std::string::npos) return SysResult::Failure(EINVAL, "open", text);
  if (text.empty()) return SysResult::Failure(ENOENT, "open", text);
  if (text.size() < PATH_MAX) {
    const int fd = ::open(text.c_str(), flags);
    if (fd < 0) return SysResult::Failure(errno, "open", text);
    *out = UniqueFd(fd);
    return SysResult::Ok();
  }
  // Too long for one call: walk it a component at a time. Only the last
  // component is opened with `flags`; the ones above it need only be searched.
  std::vector<std::string> components;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('/', pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) components.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  constexpr int kSearchFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  UniqueFd current(
      ::open(text.front() == '/' ? "/" : ".", components.empty() ? flags : kSearchFlags));
  if (!current.valid()) return SysResult::Failure(errno, "open", text);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const int fd = ::openat(current.get(), components[i].c_str(),
                            i + 1 == components.size() ? flags : kSearchFlags);
    if (fd < 0) return SysResult::Failure(errno, "openat", text);
    current = UniqueFd(fd);
  }
  *out = std::move(current);
  return SysResult::Ok();
}

}  // namespace

SysResult OpenDirectory(std::string_view path, UniqueFd* out) {
  return OpenFolderChain(path, kDirectoryFlags, out);
}

SysResult OpenFolderForCalls(std::string_view path, UniqueFd* out) {
  return OpenFolderChain(path, O_PATH | O_DIRECTORY | O_CLOEXEC, out);
}

SysResult OpenFolderBelow(int parent, std::string_view below, UniqueFd* out) {
  UniqueFd current(::fcntl(parent, F_DUPFD_CLOEXEC, 0));
  if (!current.valid()) return SysResult::Failure(errno, "fcntl", std::string(below));
  std::size_t pos = 0;
  while (pos < below.size()) {
    std::size_t end = below.find('/', pos);
    if (end == std::string_view::npos) end = below.size();
    const std::string component(below.substr(pos, end - pos));
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == ".." || component.find('\0') != std::string::npos) {
      return SysResult::Failure(EINVAL, "openat", std::string(below));
    }
    // O_PATH with O_NOFOLLOW opens a link itself, which O_DIRECTORY refuses.
    const int fd =
        ::openat(current.get(), component.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return SysResult::Failure(errno, "openat", std::string(below));
    current = UniqueFd(fd);
  }
  *out = std::move(current);
  return SysResult::Ok();
}

SysResult LookUp(int folder, const char* name, bool* is_folder, FileId* id) {
  struct stat st {};
  if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return SysResult::Failure(errno, "fstatat", name);
  *is_folder = S_ISDIR(st.st_mode);
  *id = FileId{static_cast<unsigned long long>(st.st_dev),
               static_cast<unsigned long long>(st.st_ino)};
  return SysResult::Ok();
}

SysResult RenameNoReplace(int folder, const char* from, const char* to) {
  if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return SysResult::Ok();
  if (errno != EINVAL && errno != ENOSYS) return SysResult::Failure(errno, "renameat2", from);
  // The file system does not know the flag: a hard link fails as well when
  // the target exists, and the old name goes only once the new one holds.
  if (::linkat(folder, from, folder, to, 0) != 0) return SysResult::Failure(errno, "linkat", from);
  if (::unlinkat(folder, from, 0) != 0) {
    const int error = errno;
    ::unlinkat(folder, to, 0);  // back to one name, the original
    return SysResult::Failure(error, "unlinkat", from);
  }
  return SysResult::Ok();
}

SysResult StatusOf(int folder, const char* name, FileStatus* status) {
  struct statx st {};
  if (::statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_SIZE | STATX_MTIME | STATX_BTIME, &st) !=
      0) {
    return SysResult::Failure(errno, "statx", name);
  }
  status->size = st.stx_size;
  status->modified_seconds = st.stx_mtime.tv_sec;
  status->modified_nanoseconds = st.stx_mtime.tv_nsec;
  status->has_birth = (st.stx_mask & STATX_BTIME) != 0;
  status->birth_seconds = status->has_birth ? st.stx_btime.tv_sec : 0;
  status->birth_nanoseconds = status->has_birth ? st.stx_btime.tv_nsec : 0;
  return SysResult::Ok();
}

SysResult OpenForReading(int folder, const char* name, UniqueFd* out) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SysResult::Failure(errno, "openat", name);
  *out = UniqueFd(fd);
  return SysResult::Ok();
}

std::size_t ReadAtMost(int fd, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

SysResult ReadFileBytes(const std::string& path, std::string* content) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SysResult::Failure(errno, "open", path);
  UniqueFd file(fd);
  content->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SysResult::Failure(errno, "read", path);
    if (n == 0) break;
    content->append(buffer, static_cast<std::size_t>(n));
  }
  return SysResult::Ok();
}

SysResult CanWriteFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SysResult::Failure(errno, "open", path);
  ::close(fd);
  return SysResult::Ok();
}

SysResult ReplaceFileAtomically(const std::string& path, std::string_view content) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return SysResult::Failure(errno, "mkostemp", path);
  UniqueFd file(fd);
  auto fail = [&](const char* call) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return SysResult::Failure(error, call, path);
  };
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  if (::fchmod(fd, mode) != 0) return fail("fchmod");
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail("fsync");
  if (::close(file.release()) != 0) return fail("close");
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("rename");
  return SysResult::Ok();
}

SysResult RemoveFile(int folder, const char* name) {
  if (::unlinkat(folder, name, 0) != 0) return SysResult::Failure(errno, "unlinkat", name);
  return SysResult::Ok();
}

SysResult OpenSubdirectory(int parent, const char* name, UniqueFd* out) {
  const int fd = ::openat(parent, name, kDirectoryFlags | O_NOFOLLOW);
  if (fd < 0) return SysResult::Failure(errno, "openat", name);
  *out = UniqueFd(fd);
  return SysResult::Ok();
}

DirectoryListing::DirectoryListing(UniqueFd fd) {
  dir_ = ::fdopendir(fd.get());
  if (dir_ != nullptr) fd.release();
}

DirectoryListing::~DirectoryListing() {
  if (dir_ != nullptr) ::closedir(dir_);
}

int DirectoryListing::fd() const { return ::dirfd(dir_); }

bool DirectoryListing::Next(std::string_view* name, bool* is_directory) {
  const dirent* entry = ::readdir(dir_);
  if (entry == nullptr) return false;
  *name = entry->d_name;
  if (entry->d_type == DT_UNKNOWN) {
    struct stat st {};
    *is_directory = ::fstatat(::dirfd(dir_), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(st.st_mode);
  } else {
    *is_directory = entry->d_type == DT_DIR;
  }
  return true;
}

}  // namespace zorvel
