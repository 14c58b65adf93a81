// The Linux implementation of platform.h.
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    return l != static_cast<locale_t>(0) ? l : ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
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

SysResult OpenDirectory(std::string_view path, UniqueFd* out) {
  const std::string text(path);
  if (text.find('\0') != std::string::npos) return SysResult::Failure(EINVAL, "open", text);
  if (text.size() < PATH_MAX) {
    const int fd = ::open(text.c_str(), kDirectoryFlags);
    if (fd < 0) return SysResult::Failure(errno, "open", text);
    *out = UniqueFd(fd);
    return SysResult::Ok();
  }
  // Too long for one call: walk it a component at a time.
  UniqueFd current(::open(text.front() == '/' ? "/" : ".", kDirectoryFlags));
  if (!current.valid()) return SysResult::Failure(errno, "open", text);
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('/', pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) {
      const std::string component = text.substr(pos, end - pos);
      const int fd = ::openat(current.get(), component.c_str(), kDirectoryFlags);
      if (fd < 0) return SysResult::Failure(errno, "openat", text);
      current = UniqueFd(fd);
    }
    pos = end + 1;
  }
  *out = std::move(current);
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
    struct stat st{};
    *is_directory = ::fstatat(::dirfd(dir_), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISDIR(st.st_mode);
  } else {
    *is_directory = entry->d_type == DT_DIR;
  }
  return true;
}

}  // namespace zorvel
