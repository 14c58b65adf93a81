// The platform layer: every system call of the core goes through here.
// posix.cpp implements it for Linux; a Windows layer would sit beside it.
//
// Paths are byte strings exactly as the kernel gives them: nothing is
// converted on the way to or from the file system.
#pragma once

#include <dirent.h>

#include <string>
#include <string_view>
#include <utility>

namespace zorvel {

// An owned file descriptor, closed on destruction.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// The outcome of one file-system call: ok, or the call, the path it was given
// and the errno it failed with.
struct SysResult {
  int error = 0;          // errno; 0 on success
  const char* call = "";  // the failing call, for diagnostics
  std::string path;

  bool ok() const { return error == 0; }
  static SysResult Ok() { return {}; }
  static SysResult Failure(int error, const char* call, std::string path) {
    return {error, call, std::move(path)};
  }
};

// The system's text for `error` in the user's message language, trimmed as the
// system error report shows it (TrimSystemErrorText).
std::string SystemErrorText(int error);

// Raises the soft limit of open descriptors to the hard limit, so that a walk
// of a very deep tree, which holds one descriptor per level, does not run out.
void RaiseDescriptorLimit();

// Opens the folder `path` for listing, whatever the length of the path: a path
// of PATH_MAX bytes or more is resolved component by component through
// directory descriptors. Links in the given path are followed, as the kernel
// would follow them. On success stores the descriptor in `*out`.
SysResult OpenDirectory(std::string_view path, UniqueFd* out);

// Resolves the folder `path` for calls relative to it (an O_PATH descriptor,
// so a folder without read permission can still be used), whatever the
// length of the path. On success stores the descriptor in `*out`.
SysResult OpenFolderForCalls(std::string_view path, UniqueFd* out);

// Opens the folder `below` inside the open folder `parent`, one component at a
// time, never following a symbolic link and never going up (a ".." component
// fails with EINVAL): a path below a folder cannot be redirected out of it.
// An O_PATH descriptor, for calls relative to it. On success stores it in
// `*out`.
SysResult OpenFolderBelow(int parent, std::string_view below, UniqueFd* out);

// The identity of a file: device and inode.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileId&) const = default;
};

// Looks up `name` in the folder `folder` without following a final link.
// On success stores whether it is a folder and its identity.
SysResult LookUp(int folder, const char* name, bool* is_folder, FileId* id);

// The identity of the open file or folder `fd`.
SysResult IdentityOf(int fd, FileId* id);

// Renames `from` to `to` inside `folder`, never replacing an existing `to`
// (RENAME_NOREPLACE). Fails with EINVAL or ENOSYS where the file system does
// not offer such a rename; the caller then falls back to the calls below.
SysResult RenameNoReplace(int folder, const char* from, const char* to);

// Gives the file `from` of `folder` the second name `to`; fails with EEXIST
// when `to` exists, and with EPERM, EOPNOTSUPP or EMLINK where the file
// system has no hard links.
SysResult LinkNoReplace(int folder, const char* from, const char* to);

// Creates the empty file `name` in `folder`, failing with EEXIST when the
// name exists in any form (a link is not followed). On success stores the new
// file, open, in `*out` and its identity in `*id`; while it is held open, no
// other file can be given the same identity.
SysResult CreateExclusive(int folder, const char* name, UniqueFd* out, FileId* id);

// Renames `from` to `to` inside `folder`, replacing a file `to`.
SysResult RenameReplacing(int folder, const char* from, const char* to);

// Size and times of `name` in `folder`, a final link not followed.
struct FileStatus {
  bool is_regular = false;  // a plain file: not a folder, link, FIFO or device
  unsigned long long size = 0;
  long long modified_seconds = 0;
  unsigned modified_nanoseconds = 0;
  bool has_birth = false;  // false where the file system records none
  long long birth_seconds = 0;
  unsigned birth_nanoseconds = 0;
};
SysResult StatusOf(int folder, const char* name, FileStatus* status);

// Opens `name` in `folder` for reading, only when it is a regular file:
// anything else (a link, a FIFO, a device, a socket, a folder) is never opened,
// since opening it can hand over a waiting writer's data or have effects of
// its own, and fails with EINVAL. Never blocks, never becomes a controlling
// terminal.
SysResult OpenRegularForReading(int folder, const char* name, UniqueFd* out);

// Reads up to `size` bytes into `buffer`, stopping at the end of the data or
// at an error. Returns the number of bytes read.
std::size_t ReadAtMost(int fd, char* buffer, std::size_t size);

// Reads the file `path` (a final link followed) into `*content` when it is a
// regular file of at most `limit` bytes. Fails with ENOENT when nothing is
// there, EINVAL when it is not a regular file (nothing is read from it), EFBIG
// when it is larger than `limit` (nothing is read).
SysResult ReadRegularFile(const std::string& path, std::size_t limit, std::string* content);

// Writes `content` as the new content of the file `path`, keeping what the
// file is: a final link is written through to its target, and the target's
// owner, mode and other hard links are kept. A regular file with one link,
// owned by this user, in a folder that may be written (or no file yet) is
// replaced atomically: a new file in the same folder, flushed, renamed over
// it. Any other regular file is written in place, after its room is reserved,
// and `old_content` (its content as read) is put back when the write fails.
// Either way a failure leaves the old content whole. Fails with EINVAL, and
// writes nothing, when `path` is there but is not a regular file; fails with
// EACCES when the existing file may not be opened for writing.
SysResult WriteFileKeepingItsKind(const std::string& path, std::string_view old_content,
                                  std::string_view content);

// Removes the file (or link) `path`; refuses folders.
SysResult RemoveFileByPath(const std::string& path);

// Whether anything (a final link not followed) is at `path`.
bool PathExists(const std::string& path);

// Whether this process may create files in the folder `path`.
bool CanWriteFolder(const std::string& path);

// Creates the folder `path` and the missing folders above it, readable by
// the user only.
SysResult MakeFolders(const std::string& path);

// The running executable's full path, as bytes exactly as the kernel names it;
// empty when the system does not tell.
std::string RunningExecutablePath();

// The folder of the user's own settings files: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config; empty when neither is known.
std::string UserConfigFolder();

// Makes a request to end the program (SIGTERM, SIGINT, SIGHUP: a logout, a
// Ctrl+C in the terminal) a request to close its window instead of its
// sudden end, so that the settings are saved. Returns a descriptor that
// becomes readable when such a request arrives, or -1 when none can be
// watched (the requests then end the program as before). A second request
// of the same kind ends the program at once.
int WatchTerminationRequests();

// Consumes the requests pending on the descriptor of WatchTerminationRequests.
void TakeTerminationRequests(int fd);

// Ignores the signal a write past the file-size limit raises, so that such a
// write fails with an error the caller reports instead of ending the program.
void IgnoreFileSizeSignal();

// Removes the empty folder `name` of `folder`; fails with ENOTEMPTY (or
// EEXIST) when it holds anything, and with ENOTDIR for a link.
SysResult RemoveEmptyFolder(int folder, const char* name);

// Removes the file `name` of `folder`; refuses folders.
SysResult RemoveFile(int folder, const char* name);

// Opens the folder `name` inside the open folder `parent`, never following a
// symbolic link. On success stores the descriptor in `*out`.
SysResult OpenSubdirectory(int parent, const char* name, UniqueFd* out);

// One listing of an open folder. Owns the descriptor it is given.
class DirectoryListing {
 public:
  // Takes ownership of `fd`. On failure (fdopendir) `ok()` is false and the
  // descriptor is closed.
  explicit DirectoryListing(UniqueFd fd);
  DirectoryListing(DirectoryListing&& other) noexcept : dir_(std::exchange(other.dir_, nullptr)) {}
  DirectoryListing& operator=(DirectoryListing&&) = delete;
  DirectoryListing(const DirectoryListing&) = delete;
  ~DirectoryListing();

  bool ok() const { return dir_ != nullptr; }
  int fd() const;

  // The next entry, "." and ".." included. Returns false at the end of the
  // listing and on an error. `is_directory` is true only for a real folder: a
  // symbolic link is never one.
  bool Next(std::string_view* name, bool* is_directory);

 private:
  DIR* dir_ = nullptr;
};

}  // namespace zorvel
