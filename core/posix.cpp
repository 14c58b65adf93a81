// The Linux implementation of platform.h.
#include <fcntl.h>
#include <limits.h>
#include <locale.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <dirent.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "core/text.h"

namespace zorvel {

void UniqueHandle::reset(NativeHandle handle) {
  if (handle_ >= 0) ::close(handle_);
  handle_ = handle;
}

long NativeErrorOf(int error) { return error; }

std::string SystemErrorText(long native) {
  const int error = static_cast<int>(native);
  // The message locale is read once; "" takes it from the environment.
  static const locale_t messages = [] {
    locale_t l = ::newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    return l != static_cast<locale_t>(0) ? l
                                         : ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  }();
  return TrimSystemErrorText(::strerror_l(error, messages));
}

SysResult CheckPathForCalls(std::string_view) { return SysResult::Ok(); }

void RaiseDescriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

bool ToLocalTime(std::int64_t seconds, LocalTime* out) {
  const auto moment = static_cast<std::time_t>(seconds);
  std::tm fields{};
  if (::localtime_r(&moment, &fields) == nullptr) return false;
  *out = {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
          fields.tm_hour,        fields.tm_min,     fields.tm_sec};
  return true;
}

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

ChangeTime NanosecondsOf(const timespec& time) {
  return static_cast<ChangeTime>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

}  // namespace

namespace {

// Opens `path` with `flags`, walking it a component at a time when it is too
// long for one call.
SysResult OpenFolderChain(std::string_view path, int flags, UniqueHandle* out) {
  const std::string text(path);
  if (text.find('\0') != std::string::npos) return SysResult::Failure(EINVAL, "open", text);
  if (text.empty()) return SysResult::Failure(ENOENT, "open", text);
  if (text.size() < PATH_MAX) {
    const int fd = ::open(text.c_str(), flags);
    if (fd < 0) return SysResult::Failure(errno, "open", text);
    *out = UniqueHandle(fd);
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
  UniqueHandle current(
      ::open(text.front() == '/' ? "/" : ".", components.empty() ? flags : kSearchFlags));
  if (!current.valid()) return SysResult::Failure(errno, "open", text);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const int fd = ::openat(current.get(), components[i].c_str(),
                            i + 1 == components.size() ? flags : kSearchFlags);
    if (fd < 0) return SysResult::Failure(errno, "openat", text);
    current = UniqueHandle(fd);
  }
  *out = std::move(current);
  return SysResult::Ok();
}

}  // namespace

SysResult OpenDirectory(std::string_view path, UniqueHandle* out) {
  return OpenFolderChain(path, kDirectoryFlags, out);
}

SysResult OpenFolderForCalls(std::string_view path, UniqueHandle* out) {
  return OpenFolderChain(path, O_PATH | O_DIRECTORY | O_CLOEXEC, out);
}

SysResult OpenFolderBelow(int parent, std::string_view below, UniqueHandle* out) {
  UniqueHandle current(::fcntl(parent, F_DUPFD_CLOEXEC, 0));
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
    current = UniqueHandle(fd);
  }
  *out = std::move(current);
  return SysResult::Ok();
}

SysResult LookUp(int folder, const char* name, bool* is_folder, FileId* id, ChangeTime* changed) {
  struct stat st {};
  if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return SysResult::Failure(errno, "fstatat", name);
  *is_folder = S_ISDIR(st.st_mode);
  *id = FileId{static_cast<unsigned long long>(st.st_dev),
               static_cast<unsigned long long>(st.st_ino)};
  if (changed != nullptr) *changed = NanosecondsOf(st.st_ctim);
  return SysResult::Ok();
}

ChangeTime MarkChangeClock() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const ChangeTime mark = NanosecondsOf(now);
  // The kernel stamps a change with its coarse clock, which may lag the
  // precise one by a tick: once the coarse clock has passed the mark, every
  // later change is stamped after it. Bounded, for a clock set back meanwhile.
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec coarse{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
    if (NanosecondsOf(coarse) > mark) return mark;
    timespec elapsed{};
    ::clock_gettime(CLOCK_MONOTONIC, &elapsed);
    if (NanosecondsOf(elapsed) - NanosecondsOf(start) > 100000000LL) return mark;
    ::usleep(500);
  }
}

SysResult IdentityOf(int fd, FileId* id) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return SysResult::Failure(errno, "fstat", "");
  *id = FileId{static_cast<unsigned long long>(st.st_dev),
               static_cast<unsigned long long>(st.st_ino)};
  return SysResult::Ok();
}

SysResult CreateExclusive(int folder, const char* name, UniqueHandle* out, FileId* id) {
  const int fd =
      ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return SysResult::Failure(errno, "openat", name);
  UniqueHandle file(fd);
  if (SysResult found = IdentityOf(fd, id); !found.ok()) return found;
  *out = std::move(file);
  return SysResult::Ok();
}

SysResult RenameReplacing(int folder, const char* from, const char* to) {
  if (::renameat(folder, from, folder, to) != 0) return SysResult::Failure(errno, "renameat", from);
  return SysResult::Ok();
}

SysResult StatusOf(int folder, const char* name, FileStatus* status) {
  struct statx st {};
  if (::statx(folder, name, AT_SYMLINK_NOFOLLOW,
              STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &st) != 0) {
    return SysResult::Failure(errno, "statx", name);
  }
  status->is_regular = S_ISREG(st.stx_mode);
  status->size = st.stx_size;
  status->modified_seconds = st.stx_mtime.tv_sec;
  status->modified_nanoseconds = st.stx_mtime.tv_nsec;
  status->has_birth = (st.stx_mask & STATX_BTIME) != 0;
  status->birth_seconds = status->has_birth ? st.stx_btime.tv_sec : 0;
  status->birth_nanoseconds = status->has_birth ? st.stx_btime.tv_nsec : 0;
  return SysResult::Ok();
}

SysResult OpenRegularForReading(int folder, const char* name, UniqueHandle* out) {
  // An O_PATH descriptor names the file without opening it: a FIFO's writer
  // is not woken and a device does nothing. Only a regular file is then
  // opened for reading, through that very descriptor, so nothing put in its
  // place in between is opened instead.
  UniqueHandle path(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!path.valid()) return SysResult::Failure(errno, "openat", name);
  struct stat st {};
  if (::fstat(path.get(), &st) != 0) return SysResult::Failure(errno, "fstat", name);
  if (!S_ISREG(st.st_mode)) return SysResult::Failure(EINVAL, "openat", name);
  const std::string self = "/proc/self/fd/" + std::to_string(path.get());
  const int fd = ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SysResult::Failure(errno, "open", name);
  *out = UniqueHandle(fd);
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

namespace {

// Writes all of `content` at `offset` of `fd`.
bool WriteAllAt(int fd, std::string_view content, off_t offset) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::pwrite(fd, content.data() + done, content.size() - done,
                               offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The folder part of `path` ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The process's file-creation mask, which can only be read by setting it.
mode_t CurrentUmask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Whether `name` is that of a replacement's new file for the file `file_name`:
// "<file_name>.new-<digits>-<letters and digits>".
bool IsTemporaryOf(std::string_view name, std::string_view file_name) {
  if (!name.starts_with(file_name)) return false;
  name.remove_prefix(file_name.size());
  if (!name.starts_with(".new-")) return false;
  name.remove_prefix(5);
  const std::size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto alnum = [&](char c) {
    return digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dash), digit) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dash) + 1, name.end(), alnum);
}

// Removes the new files of replacements of `path` that a killed write left
// behind (see WriteFileKeepingItsKind). Best effort: a failure leaves them.
void RemoveStaleTemporaries(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    ::close(fd);
    return;
  }
  const time_t now = ::time(nullptr);
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(folder)) {
    if (!IsTemporaryOf(entry->d_name, name)) continue;
    struct stat st {};
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) continue;
    if (now - st.st_mtime <= kStaleTemporarySeconds) continue;
    stale.emplace_back(entry->d_name);
  }
  for (const std::string& leftover : stale) ::unlinkat(fd, leftover.c_str(), 0);
  ::closedir(folder);
}

SysResult ReplaceAtomically(const std::string& path, mode_t mode, std::string_view content) {
  std::string temporary = path + ".new-" + std::to_string(::getpid()) + "-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return SysResult::Failure(errno, "mkostemp", path);
  UniqueHandle file(fd);
  auto fail = [&](const char* call) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return SysResult::Failure(error, call, path);
  };
  if (::fchmod(fd, mode) != 0) return fail("fchmod");
  if (!WriteAllAt(fd, content, 0)) return fail("write");
  if (::fsync(fd) != 0) return fail("fsync");
  if (::close(file.release()) != 0) return fail("close");
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("rename");
  return SysResult::Ok();
}

// Writes `content` over the open regular file `fd`, which holds `old_content`.
SysResult WriteInPlace(int fd, const std::string& path, std::string_view old_content,
                       std::string_view content) {
  // Reserving the room first makes a full disk or a file-size limit fail
  // before any byte of the old content is overwritten.
  if (content.size() > old_content.size()) {
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(content.size()));
    if (error != 0) {
      // Whatever room was made goes again; should that fail, the old bytes
      // are still all there and only zeros follow them.
      [[maybe_unused]] const int trimmed = ::ftruncate(fd, static_cast<off_t>(old_content.size()));
      return SysResult::Failure(error, "posix_fallocate", path);
    }
  }
  if (!WriteAllAt(fd, content, 0) || ::ftruncate(fd, static_cast<off_t>(content.size())) != 0 ||
      ::fsync(fd) != 0) {
    const int error = errno;
    if (WriteAllAt(fd, old_content, 0) &&
        ::ftruncate(fd, static_cast<off_t>(old_content.size())) == 0) {
      ::fsync(fd);
    }
    return SysResult::Failure(error, "write", path);
  }
  return SysResult::Ok();
}

}  // namespace

SysResult ReadRegularFile(const std::string& path, std::size_t limit, std::string* content) {
  content->clear();
  // O_NONBLOCK: opening a FIFO never waits for a writer; nothing is read
  // from anything but a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SysResult::Failure(errno, "open", path);
  UniqueHandle file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return SysResult::Failure(errno, "fstat", path);
  if (!S_ISREG(st.st_mode)) return SysResult::Failure(EINVAL, "open", path);
  if (static_cast<unsigned long long>(st.st_size) > limit)
    return SysResult::Failure(EFBIG, "fstat", path);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SysResult::Failure(errno, "read", path);
    if (n == 0) break;
    // The file may grow while it is read.
    if (content->size() + static_cast<std::size_t>(n) > limit)
      return SysResult::Failure(EFBIG, "read", path);
    content->append(buffer, static_cast<std::size_t>(n));
  }
  return SysResult::Ok();
}

SysResult WriteFileKeepingItsKind(const std::string& path, std::string_view old_content,
                                  std::string_view content) {
  std::string target = path;
  bool dangling_link = false;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Written through the link: its target keeps the link pointing at it.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved != nullptr) {
      target = resolved;
      ::free(resolved);
    } else {
      dangling_link = errno == ENOENT;
    }
  }
  // A missing file is created by the atomic replacement; a link to nothing
  // gets its target created, in place.
  const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (dangling_link ? O_CREAT : 0);
  const int fd = ::open(target.c_str(), flags, 0666);
  if (fd < 0 && errno != ENOENT) return SysResult::Failure(errno, "open", path);
  // The new files of replacements stand beside the target.
  const auto done = [&](SysResult result) {
    if (result.ok()) RemoveStaleTemporaries(target);
    return result;
  };
  if (fd < 0) return done(ReplaceAtomically(target, 0666 & ~CurrentUmask(), content));
  UniqueHandle file(fd);
  if (::fstat(fd, &st) != 0) return SysResult::Failure(errno, "fstat", path);
  if (!S_ISREG(st.st_mode)) return SysResult::Failure(EINVAL, "open", path);
  const bool replaceable =
      st.st_nlink == 1 && st.st_uid == ::geteuid() && CanWriteFolder(FolderOf(target));
  if (replaceable) {
    SysResult replaced = ReplaceAtomically(target, st.st_mode & 07777, content);
    // A folder may refuse new files that access() allowed (a read-only
    // mount, a sticky folder's rules): the file itself can still be written.
    if (replaced.ok() ||
        (replaced.error != EACCES && replaced.error != EPERM && replaced.error != EROFS)) {
      return done(replaced);
    }
  }
  return done(WriteInPlace(fd, path, old_content, content));
}

SysResult RemoveFileByPath(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return SysResult::Failure(errno, "unlink", path);
  return SysResult::Ok();
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool CanWriteFolder(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

SysResult MakeFolders(const std::string& path) {
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos < path.size() && path[pos] != '/') continue;
    const std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return SysResult::Failure(errno, "mkdir", part);
  }
  return SysResult::Ok();
}

std::string RunningExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string UserConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir != nullptr)
    return std::string(user->pw_dir) + "/.config";
  return {};
}

namespace {

int termination_pipe[2] = {-1, -1};

// The first request is handed to the program, which stops what it does,
// saves its settings and ends; any further one ends the program as the
// system would, so a program that does not end can still be stopped.
void NoteTermination(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(termination_pipe[1], &byte, 1);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &standard, nullptr);
  errno = saved;
}

}  // namespace

int WatchTerminationRequests() {
  if (termination_pipe[0] >= 0) return termination_pipe[0];
  if (::pipe2(termination_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = NoteTermination;
  // Two requests arriving together are two: the second waits until the
  // first has made every request the system's end.
  ::sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
  return termination_pipe[0];
}

void TakeTerminationRequests(int fd) {
  char buffer[64];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

SysResult RemoveEmptyFolderThatIs(int folder, const char* name, const FileId& id) {
  struct stat st {};
  if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return SysResult::Failure(errno, "fstatat", name);
  if (!S_ISDIR(st.st_mode)) return SysResult::Failure(ENOTDIR, "fstatat", name);
  if (!(FileId{static_cast<unsigned long long>(st.st_dev),
               static_cast<unsigned long long>(st.st_ino)} == id)) {
    return SysResult::Failure(EEXIST, "fstatat", name);
  }
  if (::unlinkat(folder, name, AT_REMOVEDIR) != 0) {
    // Some file systems say EEXIST for a folder that holds something.
    return SysResult::Failure(errno == EEXIST ? ENOTEMPTY : errno, "unlinkat", name);
  }
  return SysResult::Ok();
}

SysResult RemoveFile(int folder, const char* name) {
  if (::unlinkat(folder, name, 0) != 0) return SysResult::Failure(errno, "unlinkat", name);
  return SysResult::Ok();
}

SysResult RemoveFileThatIs(int folder, const char* name, const FileId& id) {
  bool is_folder = false;
  FileId found;
  if (SysResult looked = LookUp(folder, name, &is_folder, &found); !looked.ok()) return looked;
  if (is_folder || !(found == id)) return SysResult::Failure(EEXIST, "fstatat", name);
  return RemoveFile(folder, name);
}

SysResult OpenSubdirectory(int parent, const char* name, UniqueHandle* out) {
  const int fd = ::openat(parent, name, kDirectoryFlags | O_NOFOLLOW);
  if (fd < 0) return SysResult::Failure(errno, "openat", name);
  *out = UniqueHandle(fd);
  return SysResult::Ok();
}

struct DirectoryListing::Stream {
  DIR* dir;
};

DirectoryListing::DirectoryListing(UniqueHandle folder) {
  if (DIR* dir = ::fdopendir(folder.get()); dir != nullptr) {
    folder.release();
    stream_ = new Stream{dir};
  } else {
    error_ = SysResult::Failure(errno, "fdopendir", "");
  }
}

DirectoryListing::~DirectoryListing() {
  if (stream_ != nullptr) {
    ::closedir(stream_->dir);
    delete stream_;
  }
}

NativeHandle DirectoryListing::handle() const { return ::dirfd(stream_->dir); }

bool DirectoryListing::Next(std::string_view* name, bool* is_directory) {
  DIR* const dir_ = stream_->dir;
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

// Starting with a folder.

SysResult FullPathOf(std::string_view path, std::string* out) {
  if (path.empty()) return SysResult::Failure(ENOENT, "getcwd", std::string(path));
  std::string joined;
  if (path.front() != '/') {
    std::string current(256, '\0');
    while (::getcwd(current.data(), current.size()) == nullptr) {
      if (errno != ERANGE) return SysResult::Failure(errno, "getcwd", std::string(path));
      current.resize(current.size() * 2);
    }
    current.resize(std::char_traits<char>::length(current.c_str()));
    joined = current + "/";
  }
  joined.append(path);
  std::string full = "/";
  for (std::size_t pos = 0; pos < joined.size();) {
    std::size_t end = joined.find('/', pos);
    if (end == std::string::npos) end = joined.size();
    const std::string_view component(joined.data() + pos, end - pos);
    if (!component.empty() && component != ".") {
      if (full.size() > 1) full.push_back('/');
      full.append(component);
    }
    pos = end + 1;
  }
  // A trailing separator says the name is a folder: it stays.
  if (full.size() > 1 && joined.back() == '/') full.push_back('/');
  *out = std::move(full);
  return SysResult::Ok();
}

// Saving a list.

SysResult WriteToFile(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return SysResult::Failure(n == 0 ? EIO : errno, "write", "");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return SysResult::Ok();
}

SysResult FlushFile(int fd) {
  if (::fsync(fd) != 0) return SysResult::Failure(errno, "fsync", "");
  return SysResult::Ok();
}

namespace {

// Copies the first `size` bytes of `from` to the start of `to`. False, with
// errno set, when a read or a write fails or `from` is shorter.
bool CopyStart(int from, int to, off_t size) {
  std::vector<char> buffer(std::size_t{1} << 20);
  for (off_t done = 0; done < size;) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<off_t>(size - done, static_cast<off_t>(buffer.size())));
    const ssize_t n = ::pread(from, buffer.data(), want, done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // shorter than it was
      return false;
    }
    if (!WriteAllAt(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)), done))
      return false;
    done += n;
  }
  return true;
}

// Makes `fd` hold the first `size` bytes of `from` and nothing else, on the
// disk when this returns.
bool CopyWhole(int from, int fd, off_t size) {
  return CopyStart(from, fd, size) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
}

// Writes the content of `source` (`size` bytes) over the regular file `name`
// of `folder`, which must still be the file `expected` is of; its old
// content is kept in a copy beside it until the write is done or undone.
SysResult WriteOverInPlace(int folder, int source, off_t size, const char* name,
                           const struct stat& expected) {
  const int fd = ::openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SysResult::Failure(errno, "openat", name);
  UniqueHandle file(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return SysResult::Failure(errno, "fstat", name);
  // Another file put there since it was looked at is not written.
  if (!S_ISREG(st.st_mode) || st.st_dev != expected.st_dev || st.st_ino != expected.st_ino)
    return SysResult::Failure(EEXIST, "openat", name);
  const off_t old_size = st.st_size;

  std::string backup_name;
  int backup = -1;
  for (int n = 0; backup < 0; ++n) {
    backup_name = "~zorvel-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".bak";
    backup = ::openat(folder, backup_name.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (backup < 0 && (errno != EEXIST || n >= 100))
      return SysResult::Failure(errno, "openat", name);
  }
  UniqueHandle backup_file(backup);
  const auto drop_backup = [&] {
    backup_file.reset();
    ::unlinkat(folder, backup_name.c_str(), 0);
  };
  if (!CopyWhole(fd, backup, old_size)) {
    const int error = errno;
    drop_backup();
    return SysResult::Failure(error, "write", name);
  }
  // Reserving the room first makes a full disk or a file-size limit fail
  // before any byte of the old content is overwritten.
  if (size > old_size) {
    if (const int error = ::posix_fallocate(fd, 0, size); error != 0) {
      [[maybe_unused]] const int trimmed = ::ftruncate(fd, old_size);
      drop_backup();
      return SysResult::Failure(error, "posix_fallocate", name);
    }
  }
  if (!CopyWhole(source, fd, size)) {
    const int error = errno;
    // The old content back; should that fail too, its copy stays.
    if (CopyWhole(backup, fd, old_size)) drop_backup();
    return SysResult::Failure(error, "write", name);
  }
  drop_backup();
  return SysResult::Ok();
}

}  // namespace

SysResult PutInPlaceOf(int folder, const char* temporary, UniqueHandle* file, const char* name) {
  const int fd = file->get();
  struct stat st {};
  if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return SysResult::Failure(errno, "fstatat", name);
    st.st_mode = 0;
  }
  if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
    // The new file is open for writing only: it is read through a name of
    // its own, checked to be that very file.
    struct stat own {};
    struct stat reread {};
    const int source = ::openat(folder, temporary, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (source < 0) return SysResult::Failure(errno, "openat", name);
    UniqueHandle source_file(source);
    if (::fstat(fd, &own) != 0 || ::fstat(source, &reread) != 0)
      return SysResult::Failure(errno, "fstat", name);
    if (own.st_dev != reread.st_dev || own.st_ino != reread.st_ino)
      return SysResult::Failure(EEXIST, "openat", name);
    if (SysResult written = WriteOverInPlace(folder, source, own.st_size, name, st); !written.ok())
      return written;
    file->reset();
    ::unlinkat(folder, temporary, 0);
    return SysResult::Ok();
  }
  if (S_ISREG(st.st_mode)) {
    // Where this user may not give the file away, its group may still be
    // kept; either refusal leaves the new file as the user's own.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd, st.st_uid, st.st_gid) != 0) {
      [[maybe_unused]] const int kept_group = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    // After the owner: a change of owner clears the set-user-ID bits.
    if (::fchmod(fd, st.st_mode & 07777) != 0) return SysResult::Failure(errno, "fchmod", name);
  } else if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
    return SysResult::Failure(errno, "fchmod", name);
  }
  if (::close(file->release()) != 0) return SysResult::Failure(errno, "close", name);
  return RenameReplacing(folder, temporary, name);
}

bool RemoveLeftover(int folder, const char* name, long long age_seconds) {
  struct stat st {};
  if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) return false;
  if (::time(nullptr) - st.st_mtime <= age_seconds) return false;
  return RemoveFileThatIs(folder, name,
                          FileId{static_cast<unsigned long long>(st.st_dev),
                                 static_cast<unsigned long long>(st.st_ino)})
      .ok();
}

// --- The command line's console ---

namespace {

volatile sig_atomic_t stop_requested = 0;
int stop_pipe[2] = {-1, -1};

// The first request is noted for the run to stop at its next step, and
// wakes a question waiting for its answer; any further one ends the program
// as the system would.
void NoteStopRequest(int) {
  const int saved = errno;
  stop_requested = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(stop_pipe[1], &byte, 1);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &standard, nullptr);
  errno = saved;
}

int StreamDescriptor(StandardStream stream) {
  switch (stream) {
    case StandardStream::kInput:
      return STDIN_FILENO;
    case StandardStream::kOutput:
      return STDOUT_FILENO;
    case StandardStream::kError:
      return STDERR_FILENO;
  }
  return -1;
}

}  // namespace

void OpenStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened against its use: reading the input or writing the outputs
    // fails, as it would have on the closed stream. The lowest free number
    // is taken, which is `fd`, the ones below it being open by now.
    const int null = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
}

SysResult WriteStandard(StandardStream stream, std::string_view text) {
  const int fd = StreamDescriptor(stream);
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return SysResult::Failure(n == 0 ? EIO : errno, "write", "");
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return SysResult::Ok();
}

SysResult CloseStandardOutput() {
  // After a failed close the number is free all the same (Linux): it is
  // never closed twice.
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR) return SysResult::Failure(errno, "close", "");
  return SysResult::Ok();
}

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }

bool StandardStreamIsTerminal(StandardStream stream) {
  return ::isatty(StreamDescriptor(stream)) == 1;
}

bool ReadStandardLine(std::string* line) {
  line->clear();
  for (;;) {
    if (stop_requested) return false;
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
    // Without a stop pipe the second entry is ignored (a negative fd).
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (stop_requested) return false;
    if (waits[0].revents == 0) continue;
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !line->empty();
    if (c == '\n') return true;
    line->push_back(c);
  }
}

unsigned RedirectedOutputCodePage() { return 0; }

bool EncodeInCodePage(std::string_view text, unsigned code_page, std::string* out) {
  if (code_page != 0) return false;
  out->assign(text);
  return true;
}

bool UserLanguageIsJapanese() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return std::string_view(value).starts_with("ja");
  }
  return false;
}

void WatchStopRequests() {
  if (stop_pipe[0] < 0 && ::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    stop_pipe[0] = stop_pipe[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = NoteStopRequest;
  ::sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool StopRequested() { return stop_requested != 0; }

// Moving files to another folder.

SysResult RenameNoReplaceBetween(int from_folder, const char* from, int to_folder, const char* to) {
  if (::renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE) != 0)
    return SysResult::Failure(errno, "renameat2", from);
  return SysResult::Ok();
}

SysResult LinkNoReplaceBetween(int from_folder, const char* from, int to_folder, const char* to) {
  if (::linkat(from_folder, from, to_folder, to, 0) != 0)
    return SysResult::Failure(errno, "linkat", from);
  return SysResult::Ok();
}

SysResult RenameReplacingBetween(int from_folder, const char* from, int to_folder, const char* to) {
  if (::renameat(from_folder, from, to_folder, to) != 0)
    return SysResult::Failure(errno, "renameat", from);
  return SysResult::Ok();
}

SysResult ReadSome(int fd, char* buffer, std::size_t size, std::size_t* got) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SysResult::Failure(errno, "read", "");
    *got = static_cast<std::size_t>(n);
    return SysResult::Ok();
  }
}

SysResult SizeOfOpen(int fd, unsigned long long* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return SysResult::Failure(errno, "fstat", "");
  *size = static_cast<unsigned long long>(st.st_size);
  return SysResult::Ok();
}

SysResult CopyTimes(int from, int to) {
  struct stat st {};
  if (::fstat(from, &st) != 0) return SysResult::Failure(errno, "fstat", "");
  const timespec times[2] = {st.st_atim, st.st_mtim};
  if (::futimens(to, times) != 0) return SysResult::Failure(errno, "futimens", "");
  if (::fchmod(to, st.st_mode & 0777) != 0) return SysResult::Failure(errno, "fchmod", "");
  return SysResult::Ok();
}

SysResult StateOfCopySource(int fd, CopySourceState* state) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return SysResult::Failure(errno, "fstat", "");
  state->size = static_cast<unsigned long long>(st.st_size);
  state->changed_seconds = st.st_ctim.tv_sec;
  state->changed_nanoseconds = static_cast<unsigned>(st.st_ctim.tv_nsec);
  state->modified_seconds = st.st_mtim.tv_sec;
  state->modified_nanoseconds = static_cast<unsigned>(st.st_mtim.tv_nsec);
  return SysResult::Ok();
}

SysResult DataOfCopySource(int fd, unsigned long long offset, unsigned long long end,
                           unsigned long long* data, unsigned long long* hole) {
  *data = offset;
  *hole = end;
  if (offset >= end) return SysResult::Ok();
  const off_t found = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
  if (found < 0) {
    if (errno == ENXIO) {
      *data = end;  // a hole up to the end of the file
      return SysResult::Ok();
    }
    if (errno == EINVAL || errno == EOPNOTSUPP) return SysResult::Ok();  // all data
    return SysResult::Failure(errno, "lseek", "");
  }
  *data = std::min(end, static_cast<unsigned long long>(found));
  const off_t after = ::lseek(fd, found, SEEK_HOLE);
  if (after < 0) {
    if (errno == ENXIO) return SysResult::Ok();  // shrunk meanwhile: the check finds it
    return SysResult::Failure(errno, "lseek", "");
  }
  *hole = std::min(end, static_cast<unsigned long long>(after));
  return SysResult::Ok();
}

SysResult ReadForCopy(int fd, unsigned long long offset, char* buffer, std::size_t size,
                      std::size_t* got) {
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return SysResult::Failure(errno, "pread", "");
    *got = static_cast<std::size_t>(n);
    return SysResult::Ok();
  }
}

SysResult WriteForCopy(int fd, unsigned long long offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return SysResult::Failure(n == 0 ? EIO : errno, "pwrite", "");
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<unsigned long long>(n);
  }
  return SysResult::Ok();
}

SysResult SetSizeOfCopy(int fd, unsigned long long size) {
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
    return SysResult::Failure(errno, "ftruncate", "");
  return SysResult::Ok();
}

namespace {

// The names of the extended attributes of `fd`, each ending in a zero byte.
bool ExtendedAttributeNames(int fd, std::vector<char>* names) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP || errno == EOPNOTSUPP;  // none to keep
    names->resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    const ssize_t got = ::flistxattr(fd, names->data(), names->size());
    if (got >= 0) {
      names->resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: grown meanwhile, once more
  }
}

// Copies the extended attribute `name` of `from` to `to`; false when the
// destination could hold it and did not take it.
bool CopyExtendedAttribute(int from, int to, const char* name) {
  std::vector<char> value;
  for (;;) {
    const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
    if (size < 0) return errno == ENODATA;  // removed meanwhile: nothing to keep
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      break;
    }
    if (errno == ENODATA) return true;
    if (errno != ERANGE) return false;
  }
  if (::fsetxattr(to, name, value.data(), value.size(), 0) == 0) return true;
  // The destination's file system holds no such attributes at all.
  return errno == ENOTSUP || errno == EOPNOTSUPP;
}

}  // namespace

SysResult KeepOwnerAndAttributesOfCopy(int from, int to, CopyLosses* losses) {
  *losses = CopyLosses{};
  struct stat source {};
  if (::fstat(from, &source) != 0) return SysResult::Failure(errno, "fstat", "");
  // As a rename would: root gives the copy the source's owner and group; the
  // owner of the source its group, where a member of it.
  const uid_t self = ::geteuid();
  if (self == 0) {
    // A refusal (a file system without owners) shows in the comparison below.
    (void)!::fchown(to, source.st_uid, source.st_gid);
  } else if (source.st_uid == self) {
    (void)!::fchown(to, static_cast<uid_t>(-1), source.st_gid);
  }
  struct stat copy {};
  if (::fstat(to, &copy) != 0) return SysResult::Failure(errno, "fstat", "");
  losses->owner = copy.st_uid != source.st_uid || copy.st_gid != source.st_gid;

  std::vector<char> names;
  if (!ExtendedAttributeNames(from, &names)) {
    losses->attributes = true;
    return SysResult::Ok();
  }
  for (std::size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    const std::size_t length = ::strnlen(name, names.size() - at);
    if (length > 0 && at + length < names.size() && !CopyExtendedAttribute(from, to, name))
      losses->attributes = true;
    at += length + 1;
  }
  return SysResult::Ok();
}

std::string LocalTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Deletion runs.

SysResult IdentityOfFolderAt(std::string_view path, FileId* id) {
  const std::string text(path);
  if (text.empty() || text.size() >= PATH_MAX || text.find('\0') != std::string::npos) {
    UniqueHandle folder;
    if (SysResult opened = OpenFolderForCalls(path, &folder); !opened.ok()) return opened;
    return IdentityOf(folder.get(), id);
  }
  struct stat st {};
  if (::stat(text.c_str(), &st) != 0) return SysResult::Failure(errno, "stat", text);
  if (!S_ISDIR(st.st_mode)) return SysResult::Failure(ENOTDIR, "stat", text);
  *id = FileId{static_cast<unsigned long long>(st.st_dev),
               static_cast<unsigned long long>(st.st_ino)};
  return SysResult::Ok();
}

}  // namespace zorvel
