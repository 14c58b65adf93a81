// The platform layer: every system call of the core goes through here.
// posix.cpp implements it for Linux, win32.cpp for Windows.
//
// On Linux, paths are byte strings exactly as the kernel gives them: nothing
// is converted on the way to or from the file system. On Windows they are
// UTF-8, converted to UTF-16 only at the calls, which always receive the
// long-path form, so no depth limit below the system's own applies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zorvel {

// What the system hands out for an open file or folder: a descriptor on
// Linux, a HANDLE on Windows.
#ifdef _WIN32
using NativeHandle = void*;
inline const NativeHandle kNoHandle = nullptr;
#else
using NativeHandle = int;
inline constexpr NativeHandle kNoHandle = -1;
#endif

// An owned handle, closed on destruction.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(NativeHandle handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  NativeHandle get() const { return handle_; }
  bool valid() const { return handle_ != kNoHandle; }
  NativeHandle release() { return std::exchange(handle_, kNoHandle); }
  void reset(NativeHandle handle = kNoHandle);

 private:
  NativeHandle handle_ = kNoHandle;
};

// The system's own code for the errno value `error`, for failures the core
// finds itself (a file that is not the confirmed one, say): the value itself
// on Linux, the nearest Win32 error on Windows.
long NativeErrorOf(int error);

// The outcome of one file-system call: ok, or the call, the path it was given
// and what it failed with. `error` is the kind of failure as an errno value
// on every platform, for the core's decisions; `native` is the system's own
// code (errno on Linux, the Win32 error on Windows), for its text.
struct SysResult {
  int error = 0;          // errno value; 0 on success
  long native = 0;        // the system's own code
  const char* call = "";  // the failing call, for diagnostics
  std::string path;

  bool ok() const { return error == 0; }
  static SysResult Ok() { return {}; }
  static SysResult Failure(int error, const char* call, std::string path) {
    return {error, NativeErrorOf(error), call, std::move(path)};
  }
  static SysResult Native(int error, long native, const char* call, std::string path) {
    return {error, native, call, std::move(path)};
  }
};

// The system's text for its code `native` (SysResult::native) in the user's
// message language, trimmed as the system error report shows it
// (TrimSystemErrorText).
std::string SystemErrorText(long native);

// A path's length in bytes as the long-name rule counts it: the length of its
// bytes here; on Windows its length in the ANSI code page (a Japanese
// character counts 2 under code page 932).
#ifdef _WIN32
std::size_t AnsiLength(std::string_view path);
// `text` in the ANSI code page as UTF-8 (a settings file written by another
// program may be in it).
std::string FromAnsiCodePage(std::string_view text);
#else
inline std::size_t AnsiLength(std::string_view path) { return path.size(); }
#endif

// The file list's entries in two parts: AnsiLength() of `folder` followed by
// `name`, without putting them together where it can be helped.
#ifdef _WIN32
std::size_t AnsiLength(std::string_view folder, std::string_view name);
#else
inline std::size_t AnsiLength(std::string_view folder, std::string_view name) {
  return folder.size() + name.size();
}
#endif

// Whether the system can be given the full path `path` at all: on Windows a
// path of kWindowsPathUnitLimit UTF-16 units or more (or not UTF-8) is refused
// before any call, since the system would act on a shorter one. Always ok
// here, where any length is reached through folder descriptors.
SysResult CheckPathForCalls(std::string_view path);

// Raises the soft limit of open descriptors to the hard limit, so that a walk
// of a very deep tree, which holds one descriptor per level, does not run out.
void RaiseDescriptorLimit();

// A moment (`seconds` since 1970-01-01 UTC) in the user's time zone.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};
// False, leaving `*out` unchanged, when the system cannot convert it.
bool ToLocalTime(std::int64_t seconds, LocalTime* out);

// Opens the folder `path` for listing, whatever the length of the path: a path
// of PATH_MAX bytes or more is resolved component by component through
// directory descriptors. Links in the given path are followed, as the kernel
// would follow them. On success stores the handle in `*out`.
SysResult OpenDirectory(std::string_view path, UniqueHandle* out);

// Resolves the folder `path` for calls relative to it (an O_PATH descriptor,
// so a folder without read permission can still be used), whatever the
// length of the path. On success stores the handle in `*out`.
SysResult OpenFolderForCalls(std::string_view path, UniqueHandle* out);

// Opens the folder `below` inside the open folder `parent`, one component at a
// time, never following a symbolic link and never going up (a ".." component
// fails with EINVAL): a path below a folder cannot be redirected out of it.
// A handle for calls relative to it (O_PATH on Linux). On success stores it in
// `*out`.
SysResult OpenFolderBelow(NativeHandle parent, std::string_view below, UniqueHandle* out);

// The identity of a file: device and inode.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileId&) const = default;
};

// When a file last changed (its content, its names or its attributes), as
// the file system stamps it: nanoseconds since 1970 on POSIX, 100-nanosecond
// units since 1601 on Windows. A program cannot set it.
using ChangeTime = long long;

// Looks up `name` in the folder `folder` without following a final link.
// On success stores whether it is a folder and its identity, and, when
// `changed` is given, its change time.
SysResult LookUp(NativeHandle folder, const char* name, bool* is_folder, FileId* id,
                 ChangeTime* changed = nullptr);

// Marks the start of a search: returns a time such that every file changed
// (renamed onto a name, written, linked) after this returns has a later
// change time, and every file last changed before it was called has one no
// later. File systems stamp changes with a clock coarser than the one a
// program reads, so this waits for that clock to pass the time it returns
// (a few milliseconds). Where a file system keeps its times to the second or
// coarser, a change in the same second may not be told apart. Any thread.
ChangeTime MarkChangeClock();

// The identity of the open file or folder `handle`.
SysResult IdentityOf(NativeHandle handle, FileId* id);

// Creates the empty file `name` in `folder`, failing with EEXIST when the
// name exists in any form (a link is not followed). On success stores the new
// file, open, in `*out` and its identity in `*id`; while it is held open, no
// other file can be given the same identity.
SysResult CreateExclusive(NativeHandle folder, const char* name, UniqueHandle* out, FileId* id);

// Renames `from` to `to` inside `folder`, replacing a file `to`.
SysResult RenameReplacing(NativeHandle folder, const char* from, const char* to);

// Size and times of `name` in `folder`, a final link not followed.
struct FileStatus {
  bool is_regular = false;  // a plain file: not a folder, link, FIFO or device
  unsigned long long size = 0;
  long long modified_seconds = 0;
  unsigned modified_nanoseconds = 0;
  bool has_birth = false;  // false where the file system records none
  long long birth_seconds = 0;
  unsigned birth_nanoseconds = 0;
  // Windows: a placeholder whose data lives elsewhere (a cloud file not on
  // this disk, an offline file), which reading would fetch. Never elsewhere.
  bool in_cloud = false;
};
SysResult StatusOf(NativeHandle folder, const char* name, FileStatus* status);
#ifdef _WIN32
// Whether the file attributes `attributes` mark a placeholder whose data
// lives elsewhere: recalled on open or on data access, or offline.
bool IsCloudPlaceholder(unsigned long attributes);
#endif

// Opens `name` in `folder` for reading, only when it is a regular file:
// anything else (a link, a FIFO, a device, a socket, a folder) is never opened,
// since opening it can hand over a waiting writer's data or have effects of
// its own, and fails with EINVAL. Never blocks, never becomes a controlling
// terminal.
SysResult OpenRegularForReading(NativeHandle folder, const char* name, UniqueHandle* out);

// Reads up to `size` bytes into `buffer`, stopping at the end of the data or
// at an error. Returns the number of bytes read.
std::size_t ReadAtMost(NativeHandle handle, char* buffer, std::size_t size);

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
// The new file of a replacement is named "<file name>.new-<process>-<tag>"
// (digits, then letters and digits). After a successful write, such files
// beside the file that a write killed midway left behind are removed: regular
// files (on POSIX, of this user, with no other name), last written more than
// kStaleTemporarySeconds ago (a write in progress is younger). Nothing else
// is ever removed.
SysResult WriteFileKeepingItsKind(const std::string& path, std::string_view old_content,
                                  std::string_view content);
inline constexpr long long kStaleTemporarySeconds = 600;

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
// Ctrl+C in the terminal) something the program handles instead of its
// sudden end, so that it stops what it does and saves the settings. Returns
// a descriptor that becomes readable when such a request arrives, or -1 when
// none can be watched (the requests then end the program as before). A
// second request, of any of these kinds, ends the program at once.
int WatchTerminationRequests();

// Consumes the requests pending on the descriptor of WatchTerminationRequests.
void TakeTerminationRequests(int fd);

#ifdef _WIN32
// Makes the console's requests to end (Ctrl+C, Ctrl+Break, closing the
// console, a logoff or shutdown it passes on) a call of `notify`, on a thread
// of the system's, not the program's: `notify` only hands the request on
// (posts a message). A second request ends the program at once. For a
// closing console, whose process the system ends once the handler returns,
// the handler waits for the program to end, as long as the system allows.
void WatchConsoleRequests(void (*notify)());
#endif

// Ignores the signal a write past the file-size limit raises, so that such a
// write fails with an error the caller reports instead of ending the program.
void IgnoreFileSizeSignal();

// Removes the empty folder `name` of `folder` only when it is the folder
// `id`; fails with ENOTEMPTY when it holds anything, with ENOTDIR for a link
// or a file, and with EEXIST when the name holds another folder. On Windows
// the folder checked is the folder removed (one handle), and the name goes
// at once where the file system allows it; elsewhere the name is checked
// right before it is removed.
SysResult RemoveEmptyFolderThatIs(NativeHandle folder, const char* name, const FileId& id);

// Removes the file `name` of `folder`; refuses folders.
SysResult RemoveFile(NativeHandle folder, const char* name);

// Removes the file `name` of `folder` only when it is the file `id`; fails
// with EEXIST when the name holds another file or a folder. On Windows the
// file checked is the file removed (one handle), a read-only file is removed
// all the same (its attribute is cleared through that handle where the
// system cannot ignore it, and set again should the removal fail), and the
// name goes at once where the file system allows it; elsewhere the name is
// checked right before it is removed.
SysResult RemoveFileThatIs(NativeHandle folder, const char* name, const FileId& id);

// Opens the folder `name` inside the open folder `parent`, never following a
// symbolic link. On success stores the handle in `*out`.
SysResult OpenSubdirectory(NativeHandle parent, const char* name, UniqueHandle* out);

// One listing of an open folder. Owns the handle it is given.
class DirectoryListing {
 public:
  // Takes ownership of `folder`. On failure `ok()` is false, `error()` tells
  // why, and the handle is closed.
  explicit DirectoryListing(UniqueHandle folder);
  DirectoryListing(DirectoryListing&& other) noexcept
      : stream_(std::exchange(other.stream_, nullptr)), error_(other.error_) {}
  DirectoryListing& operator=(DirectoryListing&&) = delete;
  DirectoryListing(const DirectoryListing&) = delete;
  ~DirectoryListing();

  bool ok() const { return stream_ != nullptr; }
  const SysResult& error() const { return error_; }
  NativeHandle handle() const;

  // The next entry, "." and ".." included. Returns false at the end of the
  // listing and on an error. `is_directory` is true only for a real folder: a
  // symbolic link is never one.
  bool Next(std::string_view* name, bool* is_directory);

 private:
  struct Stream;  // the platform's listing state
  Stream* stream_ = nullptr;
  SysResult error_;
};

// Starting with a folder (the program's argument, a drop on its window).

// The full path of `path`, which may be relative to the current folder: on
// Linux the current folder before it, "." components and doubled
// separators dropped (".." is kept, since a link may stand before it); on
// Windows the system's own full path (GetFullPathNameW), without a
// long-path prefix it may have had ("\\?\"), which every call adds again.
// Fails only when the current folder cannot be had.
SysResult FullPathOf(std::string_view path, std::string* out);

// Saving a list: the content of a file written through its handle.

// Writes all of `bytes` at the current position of the open file `file`,
// however many calls it takes. Fails with what the system said of the call
// that wrote nothing (a full disk, a file-size limit).
SysResult WriteToFile(NativeHandle file, std::string_view bytes);

// Makes what was written to `file` reach the disk before this returns
// (fsync, FlushFileBuffers).
SysResult FlushFile(NativeHandle file);

// Puts the new file `temporary` of `folder`, whole and flushed and open as
// `*file`, in the place of `name` of the same folder, keeping what the file
// there is:
// - nothing there (or a link, which is replaced, not followed): the new file
//   gets the mode a new file gets (0666 less the umask) and is renamed to
//   `name`;
// - a regular file with one name: the new file takes its permission bits
//   and, where this user may give them, its owner and group (else the group
//   alone, else the user's own), and is renamed over it;
// - a regular file with other names (hard links): it is written in place,
//   so that every name shows the new content and it keeps its owner and
//   mode. Its old content is first copied to a new file "~zorvel-<process>-
//   <n>.bak" in the folder and its room reserved; a write that fails puts
//   the old content back. That copy goes when the write is done or undone;
//   only a write killed midway (or whose undoing fails) leaves it, holding
//   the old content.
// On success `temporary` is gone and `*file` closed. On failure the file at
// `name` is as it was, and `temporary` is still there for the caller to
// remove. On Windows the new file is renamed over `name`, keeping neither
// the old file's access rights nor its other names.
SysResult PutInPlaceOf(NativeHandle folder, const char* temporary, UniqueHandle* file,
                       const char* name);

// Removes the file `name` of `folder` when it is a leftover of a write that
// was killed: a regular file (a link is not followed) with no other name,
// of this user (not checked on Windows), last written more than
// `age_seconds` ago, still that file when it is removed. Anything else stays.
// True when it was removed.
bool RemoveLeftover(NativeHandle folder, const char* name, long long age_seconds);

// --- The command line's console ---
// What --list and --delete read and write: the standard streams, the
// terminal's answer, the user's language, and requests to stop.

enum class StandardStream { kInput, kOutput, kError };

// Makes the standard streams usable by a run of the command line. On
// Windows, where the program has no console of its own, a stream that is not
// redirected to a file or a pipe is the console of the program that started
// it (AttachConsole). Elsewhere a stream the program was started without
// (closed) is /dev/null opened so that its use fails (a write to a closed
// standard output fails, and no file the run opens takes its number), and a
// write to a pipe whose reader is gone fails with EPIPE instead of ending the
// program (SIGPIPE is ignored).
void OpenStandardStreams();

// Writes all of `text` to `stream` (kOutput or kError): its bytes as they are
// to a file, a pipe or a terminal here; on a Windows console the UTF-8 text
// as UTF-16, which the console shows whatever its code page. Fails as the
// write that could not be done failed: EPIPE when the reader of a pipe is
// gone (on Windows too), ENOSPC for a full disk or /dev/full.
SysResult WriteStandard(StandardStream stream, std::string_view text);

// The code page in which --list writes its lines to a standard output
// redirected to a file or a pipe by default: on Windows the console's output
// code page (what cmd's type, for /f and findstr read), or the OEM code page,
// a new console's, when the program has no console; 0 elsewhere, where the
// file system's bytes are written as they are.
unsigned RedirectedOutputCodePage();

// `text` (UTF-8) in code page `code_page`, put in `*out`; false when it is
// not UTF-8 or a character of it has no exact form there: none is ever
// replaced by a look-alike or a default character. Code page 0 is the bytes
// as they are; elsewhere than on Windows every other code page fails.
bool EncodeInCodePage(std::string_view text, unsigned code_page, std::string* out);

// Closes the standard output at the end of a run, so that an error the
// system reports only then (a file on a network share) is seen. A console is
// not closed.
SysResult CloseStandardOutput();

// Whether the standard input is a terminal (on Windows a console) at which a
// question can be answered.
bool StandardInputIsTerminal();

// Whether `stream` is a terminal (on Windows a console), where the text
// written is shown, and a control character in it acts.
bool StandardStreamIsTerminal(StandardStream stream);

// Reads one line of the standard input into `*line`, without its line end
// (UTF-8 from a Windows console). False at the end of the input, on an
// error, and when a stop request (WatchStopRequests) arrives while it waits.
bool ReadStandardLine(std::string* line);

// Whether the user's messages are Japanese: the first of LC_ALL, LC_MESSAGES
// and LANG that is set begins with "ja"; on Windows the user's display
// language is Japanese.
bool UserLanguageIsJapanese();

// Makes a request to end the program (SIGINT, SIGTERM, SIGHUP; on Windows
// the console's Ctrl+C, Ctrl+Break and close) a stop request that
// StopRequested() reports, for a run of the command line to stop at its next
// step. A second request ends the program at once.
void WatchStopRequests();
bool StopRequested();

// Moving files to another folder.

// Renames `from` of `from_folder` to `to` of `to_folder`, never replacing an
// existing `to` (a folder included). Fails with EXDEV when the two folders
// are on different file systems (volumes), and with EINVAL or ENOSYS where
// the file system offers no rename that refuses to replace; the caller then
// falls back to the two calls below.
SysResult RenameNoReplaceBetween(NativeHandle from_folder, const char* from, NativeHandle to_folder,
                                 const char* to);

// Gives the file `from` of `from_folder` the second name `to` in `to_folder`;
// fails with EEXIST when `to` exists, with EXDEV across file systems, and with
// EPERM, EOPNOTSUPP or EMLINK where the file system has no hard links.
SysResult LinkNoReplaceBetween(NativeHandle from_folder, const char* from, NativeHandle to_folder,
                               const char* to);

// Renames `from` of `from_folder` to `to` of `to_folder`, replacing a file
// `to`.
SysResult RenameReplacingBetween(NativeHandle from_folder, const char* from, NativeHandle to_folder,
                                 const char* to);

// Reads up to `size` bytes of the open file `handle` into `buffer`; stores
// how many in `*got` (0 at the end of the file). Fails with the read's error.
SysResult ReadSome(NativeHandle handle, char* buffer, std::size_t size, std::size_t* got);

// Writing and flushing the copy: WriteToFile() and FlushFile() above.

// The size of the open file `handle`.
SysResult SizeOfOpen(NativeHandle handle, unsigned long long* size);

// Gives the open file `to` the times of the open file `from` (modification
// and access; on Windows the creation time too), and on Linux its permission
// bits without set-user-ID, set-group-ID and sticky bits.
SysResult CopyTimes(NativeHandle from, NativeHandle to);

// A copy across file systems, read and written by position so that the
// holes of a sparse file stay holes.

// What tells whether the source of a copy changed while it was copied: its
// size, its change time and its modification time, read through the open
// handle (on Windows FileBasicInfo's ChangeTime and LastWriteTime).
struct CopySourceState {
  unsigned long long size = 0;
  long long changed_seconds = 0;
  unsigned changed_nanoseconds = 0;
  long long modified_seconds = 0;
  unsigned modified_nanoseconds = 0;
  bool operator==(const CopySourceState&) const = default;
};
SysResult StateOfCopySource(NativeHandle handle, CopySourceState* state);

// The next stretch of data of the open file `handle` at or after `offset`,
// below `end`: its start in `*data` and the start of the hole after it (or
// `end`) in `*hole`; `*data` is `end` when only a hole is left. Where the
// system cannot tell holes from data, the whole rest is data.
SysResult DataOfCopySource(NativeHandle handle, unsigned long long offset, unsigned long long end,
                           unsigned long long* data, unsigned long long* hole);

// Reads up to `size` bytes at `offset` of the open file `handle`; stores how
// many in `*got` (0 at the end of the file).
SysResult ReadForCopy(NativeHandle handle, unsigned long long offset, char* buffer,
                      std::size_t size, std::size_t* got);

// Writes all of `bytes` at `offset` of the open file `handle`.
SysResult WriteForCopy(NativeHandle handle, unsigned long long offset, std::string_view bytes);

// Sets the size of the copy `handle` to `size`, which leaves a hole at its
// end where the source had one.
SysResult SetSizeOfCopy(NativeHandle handle, unsigned long long size);

// What of the source a copy could not keep.
struct CopyLosses {
  bool owner = false;       // the owner or group differ from the source's
  bool attributes = false;  // an extended attribute the destination could hold is missing
};

// Gives the copy `to` the owner, group and extended attributes of the source
// `from`, where this process may and the destination can hold them: the
// owner only when this process runs as root or owns the source (as a move
// by rename would keep it), each extended attribute the destination's file
// system supports (one it does not support at all is no loss, as for a
// rename onto it). Stores in `*losses` what stayed different. Fails only
// when the source cannot be read. On Windows, where a copy made here takes
// the destination's owner and inherited permissions, nothing is done.
SysResult KeepOwnerAndAttributesOfCopy(NativeHandle from, NativeHandle to, CopyLosses* losses);

// The local time now as "YYYYMMDD-HHMMSS".
std::string LocalTimeStamp();

// Deletion runs.

// The identity of the folder `path`, a final link followed as the kernel
// follows it, whatever the length of the path; fails with ENOTDIR when it is
// not a folder. Cheaper than opening it where the system allows.
SysResult IdentityOfFolderAt(std::string_view path, FileId* id);

// Whether a call relative to an open folder reaches that very folder even
// after it was moved away and its name given to another: true on Linux. Not
// so under Wine, whose calls relative to a folder handle go by the path the
// folder had when it was opened; a folder held open is then checked before
// every use.
#ifdef _WIN32
inline constexpr bool kHeldFolderStaysItself = false;
#else
inline constexpr bool kHeldFolderStaysItself = true;
#endif

}  // namespace zorvel
