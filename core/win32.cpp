// The Windows implementation of platform.h.
//
// Text is UTF-8 inside the program and UTF-16 at the calls. A path given as
// text always reaches the system in its long-path form ("\\?\C:\..."), so no
// depth limit below the system's own applies. Below an open folder, every
// call is made relative to its handle (NtCreateFile with RootDirectory), one
// name at a time; a reparse point (a link, a junction) is opened as itself
// and never followed.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/path_syntax.h"
#include "core/platform.h"
#include "core/text.h"

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PVOID apc_routine,
                                               PVOID apc_context, PIO_STATUS_BLOCK io, PVOID buffer,
                                               ULONG length,
                                               FILE_INFORMATION_CLASS information_class,
                                               BOOLEAN single_entry, PUNICODE_STRING mask,
                                               BOOLEAN restart_scan);

namespace zorvel {

namespace {

constexpr NTSTATUS kStatusNoMoreFiles = static_cast<NTSTATUS>(0x80000006L);
constexpr NTSTATUS kStatusObjectNameCollision = static_cast<NTSTATUS>(0xC0000035L);
constexpr NTSTATUS kStatusFileIsADirectory = static_cast<NTSTATUS>(0xC00000BAL);
constexpr NTSTATUS kStatusNotADirectory = static_cast<NTSTATUS>(0xC0000103L);
constexpr NTSTATUS kStatusDirectoryNotEmpty = static_cast<NTSTATUS>(0xC0000101L);

// Not in every SDK's headers: "the operation is not supported on a folder".
constexpr DWORD kErrorDirectoryNotSupported = 336;

constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The kind of failure, as an errno value, of the Win32 error `code`.
int KindOf(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case kErrorDirectoryNotSupported:
      return EISDIR;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_CALL_NOT_IMPLEMENTED:
      return EOPNOTSUPP;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:  // the pipe is being closed
      return EPIPE;
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_NAME:
      return EINVAL;
    default:
      return EIO;
  }
}

SysResult Win32Failure(DWORD code, const char* call, std::string path) {
  return SysResult::Native(KindOf(code), static_cast<long>(code), call, std::move(path));
}

SysResult LastError(const char* call, std::string path) {
  return Win32Failure(::GetLastError(), call, std::move(path));
}

SysResult NtFailure(NTSTATUS status, const char* call, std::string path) {
  // A few statuses say more than the Win32 error they become.
  if (status == kStatusFileIsADirectory)
    return SysResult::Native(EISDIR, kErrorDirectoryNotSupported, call, std::move(path));
  if (status == kStatusNotADirectory)
    return SysResult::Native(ENOTDIR, ERROR_DIRECTORY, call, std::move(path));
  if (status == kStatusObjectNameCollision)
    return SysResult::Native(EEXIST, ERROR_ALREADY_EXISTS, call, std::move(path));
  if (status == kStatusDirectoryNotEmpty)
    return SysResult::Native(ENOTEMPTY, ERROR_DIR_NOT_EMPTY, call, std::move(path));
  return Win32Failure(::RtlNtStatusToDosError(status), call, std::move(path));
}

// UTF-16 from the system as UTF-8. A lone surrogate, which a name may hold,
// is kept in the generalised form of UTF-8 (three bytes, never valid UTF-8),
// so that the text can never name another file: the long-path form refuses it.
std::string ToUtf8(const wchar_t* text, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string ToUtf8(const std::wstring& text) { return ToUtf8(text.data(), text.size()); }

std::wstring ToWide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// The long-path form of the path `path` (UTF-8). A path that is not full
// (relative, "C:x", "\x": only a folder the user typed can be one) is first
// made full as the ordinary calls would. A path the system cannot take is
// refused before any call.
SysResult LongPathOf(std::string_view path, std::wstring* out) {
  LongPath formed = WindowsLongPathForm(path);
  if (formed.error == LongPathError::kNotFullPath && !path.empty()) {
    const std::optional<std::u16string> wide = Utf8ToUtf16(path);
    if (wide) {
      const std::wstring given = ToWide(*wide);
      const DWORD needed = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
      if (needed != 0) {
        std::wstring full(needed, L'\0');
        const DWORD written = ::GetFullPathNameW(given.c_str(), needed, full.data(), nullptr);
        if (written != 0 && written < needed) {
          full.resize(written);
          formed = WindowsLongPathForm(ToUtf8(full));
        }
      }
    }
  }
  switch (formed.error) {
    case LongPathError::kNone:
      *out = ToWide(formed.path);
      return SysResult::Ok();
    case LongPathError::kTooLong:
      return Win32Failure(ERROR_FILENAME_EXCED_RANGE, "long path", std::string(path));
    case LongPathError::kNotFullPath:
      return Win32Failure(ERROR_PATH_NOT_FOUND, "long path", std::string(path));
    default:
      return Win32Failure(ERROR_INVALID_NAME, "long path", std::string(path));
  }
}

// A name inside a folder as UTF-16: one component, never a path.
bool NameOf(const char* name, std::wstring* out) {
  const std::string_view text(name);
  if (text.empty() || text == "." || text == ".." ||
      text.find_first_of("\\/:") != std::string_view::npos) {
    return false;
  }
  const std::optional<std::u16string> wide = Utf8ToUtf16(text);
  // A name the system's 16-bit byte counts cannot hold would be cut short.
  if (!wide || wide->size() >= kWindowsPathUnitLimit) return false;
  *out = ToWide(*wide);
  return true;
}

// Opens `name` of the open folder `folder` as NtCreateFile does, the name
// taken without regard to case as Win32 takes it.
NTSTATUS OpenRelative(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                      ULONG disposition, ULONG options, HANDLE* out,
                      ULONG attributes = FILE_ATTRIBUTE_NORMAL) {
  UNICODE_STRING object_name;
  object_name.Buffer = const_cast<wchar_t*>(name.c_str());
  object_name.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  object_name.MaximumLength = object_name.Length;
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &object_name, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  return ::NtCreateFile(out, access | SYNCHRONIZE, &object, &io, nullptr, attributes, share,
                        disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
}

// Opens the name `name` of `folder` as itself (a reparse point is not
// followed), with `access`.
SysResult OpenNameInFolder(HANDLE folder, const char* name, ACCESS_MASK access, ULONG options,
                           UniqueHandle* out, const char* call) {
  std::wstring wide;
  if (!NameOf(name, &wide)) return Win32Failure(ERROR_INVALID_NAME, call, name);
  HANDLE handle = nullptr;
  const NTSTATUS status = OpenRelative(folder, wide, access, kShareAll, FILE_OPEN,
                                       options | FILE_OPEN_REPARSE_POINT, &handle);
  if (!NT_SUCCESS(status)) return NtFailure(status, call, name);
  *out = UniqueHandle(handle);
  return SysResult::Ok();
}

SysResult InformationOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info, const char* name) {
  if (!::GetFileInformationByHandle(handle, info))
    return LastError("GetFileInformationByHandle", name);
  return SysResult::Ok();
}

// What `name` of `folder` is, a reparse point not followed.
SysResult InformationAt(HANDLE folder, const char* name, BY_HANDLE_FILE_INFORMATION* info) {
  UniqueHandle file;
  if (SysResult r = OpenNameInFolder(folder, name, FILE_READ_ATTRIBUTES, 0, &file, "NtCreateFile");
      !r.ok()) {
    return r;
  }
  return InformationOf(file.get(), info, name);
}

FileId IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool IsFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

// Opens the folder `name` of `folder` without following a reparse point:
// one that is there is refused as not a folder.
SysResult OpenFolderIn(HANDLE folder, const char* name, UniqueHandle* out) {
  UniqueHandle opened;
  if (SysResult r = OpenNameInFolder(folder, name, kFolderAccess,
                                     FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT, &opened,
                                     "NtCreateFile");
      !r.ok()) {
    return r;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (SysResult r = InformationOf(opened.get(), &info, name); !r.ok()) return r;
  if (!IsFolder(info.dwFileAttributes)) return Win32Failure(ERROR_DIRECTORY, "NtCreateFile", name);
  *out = std::move(opened);
  return SysResult::Ok();
}

// Opens `name` of `folder` with `access` when it is a file or a link (a link
// to a folder included: it is listed as a file); a folder fails with EISDIR.
SysResult OpenFileOrLink(HANDLE folder, const char* name, ACCESS_MASK access, UniqueHandle* out,
                         BY_HANDLE_FILE_INFORMATION* info) {
  UniqueHandle opened;
  if (SysResult r =
          OpenNameInFolder(folder, name, access | FILE_READ_ATTRIBUTES, 0, &opened, "NtCreateFile");
      !r.ok()) {
    return r;
  }
  if (SysResult r = InformationOf(opened.get(), info, name); !r.ok()) return r;
  if (IsFolder(info->dwFileAttributes)) return SysResult::Failure(EISDIR, "NtCreateFile", name);
  *out = std::move(opened);
  return SysResult::Ok();
}

// Renames or links the open file `file` to `to` in `folder`.
NTSTATUS SetName(HANDLE file, HANDLE folder, const std::wstring& to, bool replace,
                 FILE_INFORMATION_CLASS what) {
  static_assert(sizeof(FILE_RENAME_INFORMATION) == sizeof(FILE_LINK_INFORMATION));
  const std::size_t name_bytes = to.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) + name_bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = folder;
  info->FileNameLength = static_cast<ULONG>(name_bytes);
  std::memcpy(info->FileName, to.data(), name_bytes);
  IO_STATUS_BLOCK io{};
  return ::NtSetInformationFile(file, &io, info, static_cast<ULONG>(buffer.size()), what);
}

SysResult Rename(HANDLE folder, const char* from, const char* to, bool replace,
                 FILE_INFORMATION_CLASS what, const char* call) {
  std::wstring target;
  if (!NameOf(to, &target)) return Win32Failure(ERROR_INVALID_NAME, call, to);
  UniqueHandle file;
  BY_HANDLE_FILE_INFORMATION info;
  // A rename needs the right to delete the old name; a link, to write attributes.
  const ACCESS_MASK access = what == FileLinkInformation ? FILE_WRITE_ATTRIBUTES : DELETE;
  if (SysResult r = OpenFileOrLink(folder, from, access, &file, &info); !r.ok()) return r;
  const NTSTATUS status = SetName(file.get(), folder, target, replace, what);
  if (!NT_SUCCESS(status)) return NtFailure(status, call, from);
  return SysResult::Ok();
}

// The disposition that takes its flags, and the flags, where the SDK's
// headers lack them.
constexpr auto kFileDispositionInformationEx = static_cast<FILE_INFORMATION_CLASS>(64);
constexpr ULONG kDispositionDelete = 0x1;
constexpr ULONG kDispositionPosixSemantics = 0x2;
constexpr ULONG kDispositionIgnoreReadOnly = 0x10;
struct DispositionInformationEx {
  ULONG Flags;
};

// Sets the attributes of the open `handle` to `attributes`, its times
// unchanged.
NTSTATUS SetAttributes(HANDLE handle, ULONG attributes) {
  FILE_BASIC_INFORMATION basic{};  // times of zero are left as they are
  // Zero would mean "unchanged" too.
  basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
  IO_STATUS_BLOCK io{};
  return ::NtSetInformationFile(handle, &io, &basic, sizeof basic, FileBasicInformation);
}

// Removes the open file or folder `handle`, whose attributes are
// `attributes`. Where the file system has it, the removal that takes the name
// away at once, so that the folder above is empty right after; else the
// classic one, under which the name goes when the last handle on it closes.
// With `even_read_only` a read-only file goes too: the system is told to
// ignore the attribute, or, where it cannot be, the attribute is cleared
// through this very handle and set again should the removal be refused.
SysResult Dispose(HANDLE handle, DWORD attributes, bool even_read_only, const char* name) {
  DispositionInformationEx ex{kDispositionDelete | kDispositionPosixSemantics |
                              (even_read_only ? kDispositionIgnoreReadOnly : 0)};
  IO_STATUS_BLOCK io{};
  if (NT_SUCCESS(
          ::NtSetInformationFile(handle, &io, &ex, sizeof ex, kFileDispositionInformationEx))) {
    return SysResult::Ok();
  }
  // Not offered here (older systems, FAT, Wine), or refused for a reason
  // the classic removal reports as well.
  const bool clear = even_read_only && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (clear) {
    if (const NTSTATUS status = SetAttributes(handle, attributes & ~FILE_ATTRIBUTE_READONLY);
        !NT_SUCCESS(status)) {
      return NtFailure(status, "NtSetInformationFile", name);
    }
  }
  FILE_DISPOSITION_INFORMATION disposition{};
  disposition.DoDeleteFile = TRUE;
  const NTSTATUS status = ::NtSetInformationFile(handle, &io, &disposition, sizeof disposition,
                                                 FileDispositionInformation);
  if (!NT_SUCCESS(status)) {
    if (clear) SetAttributes(handle, attributes);
    return NtFailure(status, "NtSetInformationFile", name);
  }
  return SysResult::Ok();
}

// FILETIME (100 ns since 1601) as seconds and nanoseconds since 1970.
void UnixTime(const FILETIME& time, long long* seconds, unsigned* nanoseconds) {
  const long long ticks = static_cast<long long>(
      (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  constexpr long long kTicksPerSecond = 10000000;
  constexpr long long kSecondsFrom1601To1970 = 11644473600LL;
  long long whole = ticks / kTicksPerSecond;
  long long rest = ticks % kTicksPerSecond;
  *seconds = whole - kSecondsFrom1601To1970;
  *nanoseconds = static_cast<unsigned>(rest * 100);
}

bool WriteAll(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(content.size(), std::size_t{1} << 30));
    DWORD written = 0;
    if (!::WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0) return false;
    content.remove_prefix(written);
  }
  return true;
}

bool SetSize(HANDLE file, unsigned long long size) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(size);
  return ::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

// Writes `content` over the open file from its start, its room reserved
// first; puts `old_content` back when the write fails.
SysResult WriteInPlace(HANDLE file, const std::string& path, std::string_view old_content,
                       std::string_view content) {
  auto rewind = [&] {
    LARGE_INTEGER zero{};
    return ::SetFilePointerEx(file, zero, nullptr, FILE_BEGIN) != 0;
  };
  if (content.size() > old_content.size() && !SetSize(file, content.size())) {
    SysResult failure = LastError("SetEndOfFile", path);
    SetSize(file, old_content.size());
    return failure;
  }
  if (!rewind() || !WriteAll(file, content) || !SetSize(file, content.size()) ||
      !::FlushFileBuffers(file)) {
    SysResult failure = LastError("WriteFile", path);
    if (rewind() && WriteAll(file, old_content)) SetSize(file, old_content.size());
    return failure;
  }
  return SysResult::Ok();
}

// Runs `call` (a CreateFileW, or a MoveFileExW over a file that is not
// read-only) again while another save of the same file holds it, for up to
// two seconds: two programs saving at once both succeed, one after the other.
template <typename Call>
auto RetryWhileInUse(Call call) {
  for (int attempt = 0;; ++attempt) {
    const auto result = call();
    const bool failed = [&] {
      if constexpr (std::is_same_v<decltype(result), const HANDLE>) {
        return result == INVALID_HANDLE_VALUE;
      } else {
        return !result;
      }
    }();
    if (!failed) return result;
    const DWORD code = ::GetLastError();
    if (attempt >= 200 || (code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED &&
                           code != ERROR_LOCK_VIOLATION)) {
      ::SetLastError(code);
      return result;
    }
    ::Sleep(10);
  }
}

// A name for a new file beside `long_path` that no other save uses.
std::wstring TemporaryBeside(const std::wstring& long_path) {
  static LONG counter = 0;
  return long_path + L".new-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(::InterlockedIncrement(&counter));
}

// Whether `name` is that of a new file of TemporaryBeside for the file
// `file_name`: "<file_name>.new-<digits>-<digits>", the file name in any case.
bool IsTemporaryOf(std::wstring_view name, std::wstring_view file_name) {
  if (name.size() <= file_name.size() ||
      ::CompareStringOrdinal(name.data(), static_cast<int>(file_name.size()), file_name.data(),
                             static_cast<int>(file_name.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  name.remove_prefix(file_name.size());
  if (!name.starts_with(L".new-")) return false;
  name.remove_prefix(5);
  const std::size_t dash = name.find(L'-');
  if (dash == 0 || dash == std::wstring_view::npos || dash + 1 == name.size()) return false;
  const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
  const auto alnum = [&](wchar_t c) {
    return digit(c) || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
  };
  return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(dash), digit) &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(dash) + 1, name.end(), alnum);
}

// Removes the new files of replacements of `long_path` that a killed write
// left behind (see WriteFileKeepingItsKind). Best effort: a failure leaves
// them, and a file open for writing (by a save in progress) is not removed.
void RemoveStaleTemporaries(const std::wstring& long_path) {
  const std::size_t separator = long_path.rfind(L'\\');
  if (separator == std::wstring::npos) return;
  const std::wstring folder = long_path.substr(0, separator + 1);
  const std::wstring name = long_path.substr(separator + 1);
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW((long_path + L".new-*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now_time;
  ::GetSystemTimeAsFileTime(&now_time);
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  const unsigned long long now = ticks(now_time);
  constexpr unsigned long long kTicksPerSecond = 10000000;
  std::vector<std::wstring> stale;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    if (!IsTemporaryOf(found.cFileName, name)) continue;
    const unsigned long long written = ticks(found.ftLastWriteTime);
    if (written > now || now - written <= kStaleTemporarySeconds * kTicksPerSecond) continue;
    stale.emplace_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  for (const std::wstring& leftover : stale) ::DeleteFileW((folder + leftover).c_str());
}

// Writes `content` to a new file beside `long_path` and moves it over the
// old one. False, with nothing left behind, when any step fails.
SysResult ReplaceAtomically(const std::wstring& long_path, const std::string& path,
                            std::string_view content) {
  const std::wstring temporary = TemporaryBeside(long_path);
  UniqueHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    file.release();
    return LastError("CreateFileW", path);
  }
  if (!WriteAll(file.get(), content) || !::FlushFileBuffers(file.get())) {
    SysResult failure = LastError("WriteFile", path);
    file.reset();
    ::DeleteFileW(temporary.c_str());
    return failure;
  }
  file.reset();
  if (!RetryWhileInUse([&] {
        return ::MoveFileExW(temporary.c_str(), long_path.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      })) {
    SysResult failure = LastError("MoveFileExW", path);
    ::DeleteFileW(temporary.c_str());
    return failure;
  }
  return SysResult::Ok();
}

}  // namespace

void UniqueHandle::reset(NativeHandle handle) {
  if (handle_ != kNoHandle && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  handle_ = handle;
}

long NativeErrorOf(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOTDIR:
      return ERROR_DIRECTORY;
    case EISDIR:
      return kErrorDirectoryNotSupported;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EOPNOTSUPP:
    case ENOSYS:
      return ERROR_NOT_SUPPORTED;
    default:
      return ERROR_GEN_FAILURE;
  }
}

std::string SystemErrorText(long native) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(native), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) text = ToUtf8(buffer, length);
  if (buffer != nullptr) ::LocalFree(buffer);
  if (text.empty()) text = "Error " + std::to_string(native);
  return TrimSystemErrorText(std::move(text));
}

std::string FromAnsiCodePage(std::string_view text) {
  if (text.empty()) return {};
  const int units =
      ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (units <= 0) return std::string(text);
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), units);
  return ToUtf8(wide);
}

std::size_t AnsiLength(std::string_view path) {
  // The long-name rule asks this of every entry: a path of ASCII alone, the
  // common case, is as long in every code page, and needs no conversion.
  if (std::all_of(path.begin(), path.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return path.size();
  }
  const std::optional<std::u16string> wide = Utf8ToUtf16(path);
  if (!wide) return path.size();
  if (wide->empty()) return 0;
  const int bytes =
      ::WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(wide->data()),
                            static_cast<int>(wide->size()), nullptr, 0, nullptr, nullptr);
  return bytes > 0 ? static_cast<std::size_t>(bytes) : path.size();
}

std::size_t AnsiLength(std::string_view folder, std::string_view name) {
  const auto ascii = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(folder) && ascii(name)) return folder.size() + name.size();
  // Measured whole: the parts may split a text that is not UTF-8 anywhere.
  std::string whole;
  whole.reserve(folder.size() + name.size());
  whole.append(folder).append(name);
  return AnsiLength(whole);
}

SysResult CheckPathForCalls(std::string_view path) {
  std::wstring long_path;
  return LongPathOf(path, &long_path);
}

void RaiseDescriptorLimit() {}

bool ToLocalTime(std::int64_t seconds, LocalTime* out) {
  // FILETIME counts 100-nanosecond intervals since 1601-01-01 UTC.
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
  constexpr std::int64_t kTicksPerSecond = 10000000;
  if (seconds < -kSecondsFrom1601To1970 ||
      seconds > (INT64_MAX / kTicksPerSecond) - kSecondsFrom1601To1970) {
    return false;
  }
  const auto ticks =
      static_cast<std::uint64_t>((seconds + kSecondsFrom1601To1970) * kTicksPerSecond);
  FILETIME utc{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  if (!::FileTimeToSystemTime(&utc, &universal) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
    return false;
  }
  *out = {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
  return true;
}

SysResult OpenDirectory(std::string_view path, UniqueHandle* out) {
  std::wstring long_path;
  if (SysResult formed = LongPathOf(path, &long_path); !formed.ok()) return formed;
  // A link the user typed is followed, as the ordinary calls follow it.
  HANDLE handle = ::CreateFileW(long_path.c_str(), kFolderAccess | SYNCHRONIZE, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError("CreateFileW", std::string(path));
  UniqueHandle opened(handle);
  BY_HANDLE_FILE_INFORMATION info;
  if (SysResult r = InformationOf(handle, &info, std::string(path).c_str()); !r.ok()) return r;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return Win32Failure(ERROR_DIRECTORY, "CreateFileW", std::string(path));
  *out = std::move(opened);
  return SysResult::Ok();
}

SysResult OpenFolderForCalls(std::string_view path, UniqueHandle* out) {
  return OpenDirectory(path, out);
}

SysResult OpenFolderBelow(NativeHandle parent, std::string_view below, UniqueHandle* out) {
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), parent, ::GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    return LastError("DuplicateHandle", std::string(below));
  }
  UniqueHandle current(copy);
  std::size_t pos = 0;
  while (pos < below.size()) {
    std::size_t end = below.find_first_of("\\/", pos);
    if (end == std::string_view::npos) end = below.size();
    const std::string component(below.substr(pos, end - pos));
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..")
      return Win32Failure(ERROR_INVALID_PARAMETER, "NtCreateFile", std::string(below));
    UniqueHandle next;
    if (SysResult r = OpenFolderIn(current.get(), component.c_str(), &next); !r.ok()) {
      r.path = std::string(below);
      return r;
    }
    current = std::move(next);
  }
  *out = std::move(current);
  return SysResult::Ok();
}

SysResult LookUp(NativeHandle folder, const char* name, bool* is_folder, FileId* id,
                 ChangeTime* changed) {
  UniqueHandle file;
  if (SysResult r = OpenNameInFolder(folder, name, FILE_READ_ATTRIBUTES, 0, &file, "NtCreateFile");
      !r.ok()) {
    return r;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (SysResult r = InformationOf(file.get(), &info, name); !r.ok()) return r;
  *is_folder = IsFolder(info.dwFileAttributes);
  *id = IdentityFrom(info);
  if (changed != nullptr) {
    // The change time is not among the handle's plain information.
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic))
      return LastError("GetFileInformationByHandleEx", name);
    *changed = basic.ChangeTime.QuadPart;
  }
  return SysResult::Ok();
}

ChangeTime MarkChangeClock() {
  auto now = [](bool precise) {
    FILETIME time;
    if (precise) {
      ::GetSystemTimePreciseAsFileTime(&time);
    } else {
      ::GetSystemTimeAsFileTime(&time);
    }
    return static_cast<ChangeTime>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
  };
  const ChangeTime mark = now(true);
  // The file system stamps a change with the system's coarse clock, which
  // lags the precise one by up to a tick (15.6 ms); where the file system
  // keeps the host's own times (a compatibility layer), by up to the host's
  // tick, which this clock does not show: at least 20 ms then pass.
  constexpr ChangeTime kHostTick = 20 * 10000;
  // Bounded, for a clock set back meanwhile.
  const ULONGLONG deadline = ::GetTickCount64() + 100;
  while ((now(false) <= mark || now(true) - mark < kHostTick) && ::GetTickCount64() < deadline)
    ::Sleep(1);
  return mark;
}

SysResult IdentityOf(NativeHandle handle, FileId* id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (SysResult r = InformationOf(handle, &info, ""); !r.ok()) return r;
  *id = IdentityFrom(info);
  return SysResult::Ok();
}

SysResult CreateExclusive(NativeHandle folder, const char* name, UniqueHandle* out, FileId* id) {
  std::wstring wide;
  if (!NameOf(name, &wide)) return Win32Failure(ERROR_INVALID_NAME, "NtCreateFile", name);
  HANDLE handle = nullptr;
  const NTSTATUS status =
      OpenRelative(folder, wide, GENERIC_READ | GENERIC_WRITE, kShareAll, FILE_CREATE,
                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, &handle);
  if (!NT_SUCCESS(status)) return NtFailure(status, "NtCreateFile", name);
  UniqueHandle file(handle);
  BY_HANDLE_FILE_INFORMATION info;
  if (SysResult r = InformationOf(handle, &info, name); !r.ok()) return r;
  *id = IdentityFrom(info);
  *out = std::move(file);
  return SysResult::Ok();
}

SysResult RenameReplacing(NativeHandle folder, const char* from, const char* to) {
  return Rename(folder, from, to, true, FileRenameInformation, "NtSetInformationFile");
}

bool IsCloudPlaceholder(unsigned long attributes) {
  // Named here: older headers lack the two recall attributes.
  constexpr unsigned long kRecallOnOpen = 0x00040000;
  constexpr unsigned long kRecallOnDataAccess = 0x00400000;
  return (attributes & (kRecallOnOpen | kRecallOnDataAccess | FILE_ATTRIBUTE_OFFLINE)) != 0;
}

SysResult StatusOf(NativeHandle folder, const char* name, FileStatus* status) {
  BY_HANDLE_FILE_INFORMATION info;
  if (SysResult r = InformationAt(folder, name, &info); !r.ok()) return r;
  constexpr DWORD kNotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  status->is_regular = (info.dwFileAttributes & kNotPlain) == 0;
  status->size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  UnixTime(info.ftLastWriteTime, &status->modified_seconds, &status->modified_nanoseconds);
  status->has_birth = true;
  UnixTime(info.ftCreationTime, &status->birth_seconds, &status->birth_nanoseconds);
  status->in_cloud = IsCloudPlaceholder(info.dwFileAttributes);
  return SysResult::Ok();
}

SysResult OpenRegularForReading(NativeHandle folder, const char* name, UniqueHandle* out) {
  // One open that a folder or a reparse point also passes, checked before any
  // byte is read: nothing but the file's own data is ever read.
  UniqueHandle file;
  if (SysResult r = OpenNameInFolder(folder, name, FILE_READ_DATA | FILE_READ_ATTRIBUTES, 0, &file,
                                     "NtCreateFile");
      !r.ok()) {
    return r;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (SysResult r = InformationOf(file.get(), &info, name); !r.ok()) return r;
  if ((info.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return SysResult::Failure(EINVAL, "NtCreateFile", name);
  }
  *out = std::move(file);
  return SysResult::Ok();
}

std::size_t ReadAtMost(NativeHandle handle, char* buffer, std::size_t size) {
  std::size_t total = 0;
  while (total < size) {
    DWORD got = 0;
    if (!::ReadFile(handle, buffer + total, static_cast<DWORD>(size - total), &got, nullptr) ||
        got == 0) {
      break;
    }
    total += got;
  }
  return total;
}

SysResult ReadRegularFile(const std::string& path, std::size_t limit, std::string* content) {
  std::wstring long_path;
  if (SysResult formed = LongPathOf(path, &long_path); !formed.ok()) return formed;
  // Backup semantics let a folder open too, so that it is told apart.
  HANDLE handle = ::CreateFileW(long_path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError("CreateFileW", path);
  UniqueHandle file(handle);
  BY_HANDLE_FILE_INFORMATION info;
  if (SysResult r = InformationOf(handle, &info, path.c_str()); !r.ok()) return r;
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      ::GetFileType(handle) != FILE_TYPE_DISK) {
    return SysResult::Failure(EINVAL, "CreateFileW", path);
  }
  const unsigned long long size =
      (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size > limit) return SysResult::Failure(EFBIG, "GetFileInformationByHandle", path);
  std::string data(static_cast<std::size_t>(size) + 1, '\0');
  const std::size_t got = ReadAtMost(handle, data.data(), data.size());
  if (got > limit) return SysResult::Failure(EFBIG, "ReadFile", path);
  data.resize(got);
  *content = std::move(data);
  return SysResult::Ok();
}

SysResult WriteFileKeepingItsKind(const std::string& path, std::string_view old_content,
                                  std::string_view content) {
  std::wstring long_path;
  if (SysResult formed = LongPathOf(path, &long_path); !formed.ok()) return formed;
  const DWORD attributes = ::GetFileAttributesW(long_path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_NOT_FOUND) return Win32Failure(code, "GetFileAttributesW", path);
    SysResult created = ReplaceAtomically(long_path, path, content);
    if (created.ok()) RemoveStaleTemporaries(long_path);
    return created;
  }
  // What the file is, asked in a way no other open of it refuses. A link is
  // followed to its target.
  BY_HANDLE_FILE_INFORMATION info;
  {
    UniqueHandle probe(::CreateFileW(long_path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (probe.get() == INVALID_HANDLE_VALUE) {
      probe.release();
      return LastError("CreateFileW", path);
    }
    if (SysResult r = InformationOf(probe.get(), &info, path.c_str()); !r.ok()) return r;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        ::GetFileType(probe.get()) != FILE_TYPE_DISK) {
      return SysResult::Failure(EINVAL, "CreateFileW", path);
    }
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
    return Win32Failure(ERROR_ACCESS_DENIED, "CreateFileW", path);
  // The file itself, with no other name: replaced whole, so that a failure
  // at any point leaves the old file as it was.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && info.nNumberOfLinks == 1 &&
      ReplaceAtomically(long_path, path, content).ok()) {
    RemoveStaleTemporaries(long_path);
    return SysResult::Ok();
  }
  // A link's target, a file with other names, or a folder that takes no new
  // file: written in place, alone.
  HANDLE handle = RetryWhileInUse([&] {
    return ::CreateFileW(long_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  });
  if (handle == INVALID_HANDLE_VALUE) return LastError("CreateFileW", path);
  UniqueHandle file(handle);
  return WriteInPlace(file.get(), path, old_content, content);
}

SysResult RemoveFileByPath(const std::string& path) {
  std::wstring long_path;
  if (SysResult formed = LongPathOf(path, &long_path); !formed.ok()) return formed;
  if (!::DeleteFileW(long_path.c_str())) return LastError("DeleteFileW", path);
  return SysResult::Ok();
}

bool PathExists(const std::string& path) {
  std::wstring long_path;
  return LongPathOf(path, &long_path).ok() &&
         ::GetFileAttributesW(long_path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CanWriteFolder(const std::string& path) {
  std::wstring long_path;
  if (!LongPathOf(path, &long_path).ok()) return false;
  if (long_path.back() != L'\\') long_path.push_back(L'\\');
  const std::wstring probe =
      long_path + L".zorvel-write-test-" + std::to_wstring(::GetCurrentProcessId());
  HANDLE handle = ::CreateFileW(
      probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

SysResult MakeFolders(const std::string& path) {
  std::wstring long_path;
  if (SysResult formed = LongPathOf(path, &long_path); !formed.ok()) return formed;
  // The separator that ends the root: after "\\?\C:", or after the share of
  // "\\?\UNC\server\share".
  std::size_t start = std::wstring::npos;
  if (long_path.starts_with(L"\\\\?\\UNC\\")) {
    start = long_path.find(L'\\', 8);
    if (start != std::wstring::npos) start = long_path.find(L'\\', start + 1);
  } else {
    start = long_path.find(L'\\', 4);
  }
  while (start != std::wstring::npos) {
    const std::size_t next = long_path.find(L'\\', start + 1);
    const std::wstring part = long_path.substr(0, next);
    if (part.size() > start + 1 && !::CreateDirectoryW(part.c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      return LastError("CreateDirectoryW", ToUtf8(part));
    }
    start = next;
  }
  return SysResult::Ok();
}

std::string RunningExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return ToUtf8(buffer);
    }
    if (buffer.size() >= kWindowsPathUnitLimit) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string UserConfigFolder() {
  const DWORD needed = ::GetEnvironmentVariableW(L"APPDATA", nullptr, 0);
  if (needed == 0) return {};
  std::wstring value(needed, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", value.data(), needed);
  if (length == 0 || length >= needed) return {};
  value.resize(length);
  return ToUtf8(value);
}

int WatchTerminationRequests() { return -1; }

namespace {

void (*console_notify)() = nullptr;
LONG console_requests = 0;

BOOL WINAPI OnConsoleRequest(DWORD event) {
  if (::InterlockedIncrement(&console_requests) > 1) return FALSE;  // the system's end
  console_notify();
  // After a close, a logoff or a shutdown the system ends the process as
  // soon as this returns: the program ends first, or the system's time runs
  // out.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void WatchConsoleRequests(void (*notify)()) {
  console_notify = notify;
  ::SetConsoleCtrlHandler(OnConsoleRequest, TRUE);
}

void TakeTerminationRequests(int) {}

void IgnoreFileSizeSignal() {}

SysResult RemoveEmptyFolderThatIs(NativeHandle folder, const char* name, const FileId& id) {
  // The folder checked is the folder removed: one handle for both.
  UniqueHandle opened;
  if (SysResult r = OpenNameInFolder(folder, name, DELETE | FILE_READ_ATTRIBUTES,
                                     FILE_DIRECTORY_FILE, &opened, "NtCreateFile");
      !r.ok()) {
    return r;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (SysResult r = InformationOf(opened.get(), &info, name); !r.ok()) return r;
  if (!IsFolder(info.dwFileAttributes)) return Win32Failure(ERROR_DIRECTORY, "NtCreateFile", name);
  if (!(IdentityFrom(info) == id)) return SysResult::Failure(EEXIST, "NtCreateFile", name);
  return Dispose(opened.get(), info.dwFileAttributes, false, name);
}

SysResult RemoveFile(NativeHandle folder, const char* name) {
  UniqueHandle file;
  BY_HANDLE_FILE_INFORMATION info;
  if (SysResult r = OpenFileOrLink(folder, name, DELETE, &file, &info); !r.ok()) return r;
  return Dispose(file.get(), info.dwFileAttributes, false, name);
}

SysResult RemoveFileThatIs(NativeHandle folder, const char* name, const FileId& id) {
  // The file checked is the file removed: one handle for both, which may
  // also clear a read-only attribute.
  UniqueHandle file;
  BY_HANDLE_FILE_INFORMATION info;
  SysResult opened = OpenFileOrLink(folder, name, DELETE | FILE_WRITE_ATTRIBUTES, &file, &info);
  // A file whose attributes this user may not change may still be removable.
  if (opened.error == EACCES) opened = OpenFileOrLink(folder, name, DELETE, &file, &info);
  if (!opened.ok()) {
    if (opened.error == EISDIR) opened = SysResult::Failure(EEXIST, "NtCreateFile", name);
    return opened;
  }
  if (!(IdentityFrom(info) == id)) return SysResult::Failure(EEXIST, "NtCreateFile", name);
  return Dispose(file.get(), info.dwFileAttributes, true, name);
}

SysResult OpenSubdirectory(NativeHandle parent, const char* name, UniqueHandle* out) {
  // As OpenFolderIn, but the check asks for the attributes alone: the walk
  // needs no identity, and GetFileInformationByHandle also asks for the
  // volume's serial number, which under Wine is a request to another process
  // at every folder.
  UniqueHandle opened;
  if (SysResult r = OpenNameInFolder(parent, name, kFolderAccess,
                                     FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT, &opened,
                                     "NtCreateFile");
      !r.ok()) {
    return r;
  }
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(opened.get(), FileAttributeTagInfo, &tag, sizeof tag))
    return LastError("GetFileInformationByHandleEx", name);
  if (!IsFolder(tag.FileAttributes)) return Win32Failure(ERROR_DIRECTORY, "NtCreateFile", name);
  *out = std::move(opened);
  return SysResult::Ok();
}

struct DirectoryListing::Stream {
  UniqueHandle folder;
  std::vector<ULONGLONG> buffer = std::vector<ULONGLONG>(64 * 1024 / sizeof(ULONGLONG));
  const FILE_DIRECTORY_INFORMATION* next = nullptr;  // the next entry in the buffer
  bool started = false;
  std::string name;  // the last entry's name, in UTF-8
};

DirectoryListing::DirectoryListing(UniqueHandle folder) {
  stream_ = new Stream{};
  stream_->folder = std::move(folder);
}

DirectoryListing::~DirectoryListing() { delete stream_; }

NativeHandle DirectoryListing::handle() const { return stream_->folder.get(); }

bool DirectoryListing::Next(std::string_view* name, bool* is_directory) {
  Stream& s = *stream_;
  if (s.next == nullptr) {
    IO_STATUS_BLOCK io{};
    const ULONG size = static_cast<ULONG>(s.buffer.size() * sizeof(ULONGLONG));
    const NTSTATUS status = ::NtQueryDirectoryFile(s.folder.get(), nullptr, nullptr, nullptr, &io,
                                                   s.buffer.data(), size, FileDirectoryInformation,
                                                   FALSE, nullptr, s.started ? FALSE : TRUE);
    s.started = true;
    if (!NT_SUCCESS(status) || status == kStatusNoMoreFiles || io.Information == 0) return false;
    s.next = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(s.buffer.data());
  }
  const FILE_DIRECTORY_INFORMATION* entry = s.next;
  s.next = entry->NextEntryOffset == 0
               ? nullptr
               : reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(
                     reinterpret_cast<const char*>(entry) + entry->NextEntryOffset);
  s.name = ToUtf8(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
  *name = s.name;
  *is_directory = IsFolder(entry->FileAttributes);
  return true;
}

// Starting with a folder.

SysResult FullPathOf(std::string_view path, std::string* out) {
  const std::optional<std::u16string> wide = Utf8ToUtf16(path);
  if (!wide || wide->empty())
    return Win32Failure(ERROR_PATH_NOT_FOUND, "GetFullPathNameW", std::string(path));
  const std::wstring given = ToWide(*wide);
  const DWORD needed = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return LastError("GetFullPathNameW", std::string(path));
  std::wstring full(needed, L'\0');
  const DWORD written = ::GetFullPathNameW(given.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed) return LastError("GetFullPathNameW", std::string(path));
  full.resize(written);
  if (full.starts_with(L"\\\\?\\UNC\\")) {
    full = L"\\\\" + full.substr(8);
  } else if (full.starts_with(L"\\\\?\\")) {
    full = full.substr(4);
  }
  *out = ToUtf8(full);
  return SysResult::Ok();
}

// Saving a list.

SysResult WriteToFile(NativeHandle file, std::string_view bytes) {
  if (!WriteAll(file, bytes)) return LastError("WriteFile", "");
  return SysResult::Ok();
}

SysResult FlushFile(NativeHandle file) {
  if (!::FlushFileBuffers(file)) return LastError("FlushFileBuffers", "");
  return SysResult::Ok();
}

SysResult PutInPlaceOf(NativeHandle folder, const char* temporary, UniqueHandle* file,
                       const char* name) {
  file->reset();
  return RenameReplacing(folder, temporary, name);
}

bool RemoveLeftover(NativeHandle folder, const char* name, long long age_seconds) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!InformationAt(folder, name, &info).ok()) return false;
  constexpr DWORD kNotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  if ((info.dwFileAttributes & kNotPlain) != 0 || info.nNumberOfLinks != 1) return false;
  FILETIME now_time;
  ::GetSystemTimeAsFileTime(&now_time);
  long long now = 0;
  long long written = 0;
  unsigned nanoseconds = 0;
  UnixTime(now_time, &now, &nanoseconds);
  UnixTime(info.ftLastWriteTime, &written, &nanoseconds);
  if (now - written <= age_seconds) return false;
  return RemoveFileThatIs(folder, name, IdentityFrom(info)).ok();
}

// --- The command line's console ---

namespace {

// The standard streams of a run of the command line: the handles given
// (redirected to a file or a pipe), else the console of the program that
// started this one.
HANDLE standard_handles[3] = {nullptr, nullptr, nullptr};
volatile LONG stop_requests = 0;
HANDLE stop_event = nullptr;

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

bool IsUsable(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

HANDLE StandardHandle(StandardStream stream) { return standard_handles[static_cast<int>(stream)]; }

BOOL WINAPI OnStopRequest(DWORD event) {
  if (::InterlockedIncrement(&stop_requests) > 1) return FALSE;  // the system's end
  if (stop_event != nullptr) ::SetEvent(stop_event);
  // After a close, a logoff or a shutdown the system ends the process as
  // soon as this returns: the run stops and reports first, or the system's
  // time runs out.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void OpenStandardStreams() {
  const DWORD ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  bool attached = false;
  bool tried = false;
  for (int i = 0; i < 3; ++i) {
    const HANDLE given = ::GetStdHandle(ids[i]);
    if (IsUsable(given)) {
      standard_handles[i] = given;
      continue;
    }
    if (!tried) {
      tried = true;
      attached = ::AttachConsole(ATTACH_PARENT_PROCESS) != FALSE ||
                 ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    if (!attached) continue;
    const HANDLE console =
        ::CreateFileW(i == 0 ? L"CONIN$" : L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) standard_handles[i] = console;
  }
}

SysResult WriteStandard(StandardStream stream, std::string_view text) {
  const HANDLE out = StandardHandle(stream);
  if (out == nullptr) return Win32Failure(ERROR_INVALID_HANDLE, "WriteFile", "");
  if (IsConsole(out)) {
    std::wstring wide;
    if (!text.empty()) {
      const int units =
          ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
      wide.resize(static_cast<std::size_t>(units));
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            units);
    }
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 16384));
      if (!::WriteConsoleW(out, rest.data(), chunk, &written, nullptr))
        return LastError("WriteConsoleW", "");
      if (written == 0) return Win32Failure(ERROR_WRITE_FAULT, "WriteConsoleW", "");
      rest.remove_prefix(written);
    }
    return SysResult::Ok();
  }
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20));
    if (!::WriteFile(out, text.data(), chunk, &written, nullptr)) return LastError("WriteFile", "");
    if (written == 0) return Win32Failure(ERROR_WRITE_FAULT, "WriteFile", "");
    text.remove_prefix(written);
  }
  return SysResult::Ok();
}

unsigned RedirectedOutputCodePage() {
  const UINT console = ::GetConsoleOutputCP();
  return console != 0 ? console : ::GetOEMCP();
}

bool EncodeInCodePage(std::string_view text, unsigned code_page, std::string* out) {
  out->clear();
  if (code_page == 0) {
    out->assign(text);
    return true;
  }
  if (text.empty()) return true;
  if (text.size() > static_cast<std::size_t>(INT_MAX / 4)) return false;
  const int bytes = static_cast<int>(text.size());
  const int units =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
  if (units <= 0) return false;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, wide.data(), units);
  if (code_page == CP_UTF8) {
    out->assign(text);
    return true;
  }
  // No best fit ("é" as "e"), and a character without a form counted; a
  // code page that takes neither is checked by the way back alone.
  BOOL used_default = FALSE;
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  BOOL* used = &used_default;
  int size = ::WideCharToMultiByte(code_page, flags, wide.data(), units, nullptr, 0, nullptr, used);
  if (size <= 0 &&
      (::GetLastError() == ERROR_INVALID_FLAGS || ::GetLastError() == ERROR_INVALID_PARAMETER)) {
    flags = 0;
    used = nullptr;
    size = ::WideCharToMultiByte(code_page, flags, wide.data(), units, nullptr, 0, nullptr, used);
  }
  if (size <= 0 || used_default) return false;
  out->resize(static_cast<std::size_t>(size));
  if (::WideCharToMultiByte(code_page, flags, wide.data(), units, out->data(), size, nullptr,
                            used) != size ||
      used_default) {
    return false;
  }
  // The way back gives the text exactly, or the code page lacks some of it.
  const int back = ::MultiByteToWideChar(code_page, 0, out->data(), size, nullptr, 0);
  if (back != units) return false;
  std::wstring round(static_cast<std::size_t>(back), L'\0');
  ::MultiByteToWideChar(code_page, 0, out->data(), size, round.data(), back);
  return round == wide;
}

SysResult CloseStandardOutput() {
  HANDLE& out = standard_handles[static_cast<int>(StandardStream::kOutput)];
  if (out == nullptr || IsConsole(out)) return SysResult::Ok();
  const HANDLE closing = out;
  out = nullptr;
  if (!::CloseHandle(closing)) return LastError("CloseHandle", "");
  return SysResult::Ok();
}

bool StandardInputIsTerminal() { return IsConsole(StandardHandle(StandardStream::kInput)); }

bool StandardStreamIsTerminal(StandardStream stream) { return IsConsole(StandardHandle(stream)); }

bool ReadStandardLine(std::string* line) {
  line->clear();
  const HANDLE in = StandardHandle(StandardStream::kInput);
  if (in == nullptr) return false;
  if (IsConsole(in)) {
    std::wstring wide;
    for (;;) {
      if (stop_requests > 0) return false;
      // Waits for input or a stop request, whichever comes first.
      const HANDLE waits[2] = {in, stop_event};
      const DWORD count = stop_event != nullptr ? 2 : 1;
      const DWORD woken = ::WaitForMultipleObjects(count, waits, FALSE, INFINITE);
      if (woken != WAIT_OBJECT_0 || stop_requests > 0) return false;
      wchar_t buffer[256];
      DWORD read = 0;
      if (!::ReadConsoleW(in, buffer, static_cast<DWORD>(std::size(buffer)), &read, nullptr))
        return false;
      if (stop_requests > 0) return false;
      wide.append(buffer, read);
      if (const std::size_t end = wide.find(L'\n'); end != std::wstring::npos) {
        wide.resize(end);
        break;
      }
    }
    if (!wide.empty() && wide.back() == L'\r') wide.pop_back();
    *line = ToUtf8(wide);
    return true;
  }
  for (;;) {
    char c = 0;
    DWORD read = 0;
    if (!::ReadFile(in, &c, 1, &read, nullptr) || read == 0) return !line->empty();
    if (c == '\n') break;
    line->push_back(c);
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

bool UserLanguageIsJapanese() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

void WatchStopRequests() {
  if (stop_event == nullptr) stop_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(OnStopRequest, TRUE);
}

bool StopRequested() { return stop_requests > 0; }

// Moving files to another folder.

namespace {

// A failure across volumes says so as EXDEV, as on Linux.
SysResult AcrossVolumesAsExdev(SysResult result) {
  if (result.native == ERROR_NOT_SAME_DEVICE) result.error = EXDEV;
  return result;
}

// Renames or links `from` of `from_folder` to `to` of `to_folder`: the file
// opened relative to its folder, the new name given relative to the other.
SysResult RenameBetween(HANDLE from_folder, const char* from, HANDLE to_folder, const char* to,
                        bool replace, FILE_INFORMATION_CLASS what) {
  std::wstring target;
  if (!NameOf(to, &target)) return Win32Failure(ERROR_INVALID_NAME, "NtSetInformationFile", to);
  UniqueHandle file;
  BY_HANDLE_FILE_INFORMATION info;
  const ACCESS_MASK access = what == FileLinkInformation ? FILE_WRITE_ATTRIBUTES : DELETE;
  if (SysResult r = OpenFileOrLink(from_folder, from, access, &file, &info); !r.ok()) return r;
  const NTSTATUS status = SetName(file.get(), to_folder, target, replace, what);
  if (!NT_SUCCESS(status))
    return AcrossVolumesAsExdev(NtFailure(status, "NtSetInformationFile", from));
  return SysResult::Ok();
}

}  // namespace

SysResult RenameNoReplaceBetween(NativeHandle from_folder, const char* from, NativeHandle to_folder,
                                 const char* to) {
  SysResult renamed = RenameBetween(from_folder, from, to_folder, to, false, FileRenameInformation);
  if (renamed.error == EOPNOTSUPP) renamed.error = ENOSYS;
  return renamed;
}

SysResult LinkNoReplaceBetween(NativeHandle from_folder, const char* from, NativeHandle to_folder,
                               const char* to) {
  return RenameBetween(from_folder, from, to_folder, to, false, FileLinkInformation);
}

SysResult RenameReplacingBetween(NativeHandle from_folder, const char* from, NativeHandle to_folder,
                                 const char* to) {
  return RenameBetween(from_folder, from, to_folder, to, true, FileRenameInformation);
}

SysResult ReadSome(NativeHandle handle, char* buffer, std::size_t size, std::size_t* got) {
  DWORD read = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
  if (!::ReadFile(handle, buffer, chunk, &read, nullptr)) return LastError("ReadFile", "");
  *got = read;
  return SysResult::Ok();
}

SysResult SizeOfOpen(NativeHandle handle, unsigned long long* size) {
  LARGE_INTEGER value;
  if (!::GetFileSizeEx(handle, &value)) return LastError("GetFileSizeEx", "");
  *size = static_cast<unsigned long long>(value.QuadPart);
  return SysResult::Ok();
}

SysResult CopyTimes(NativeHandle from, NativeHandle to) {
  FILETIME created;
  FILETIME accessed;
  FILETIME written;
  if (!::GetFileTime(from, &created, &accessed, &written)) return LastError("GetFileTime", "");
  if (!::SetFileTime(to, &created, &accessed, &written)) return LastError("SetFileTime", "");
  return SysResult::Ok();
}

SysResult StateOfCopySource(NativeHandle handle, CopySourceState* state) {
  FILE_BASIC_INFO basic;
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
    return LastError("GetFileInformationByHandleEx", "");
  FILE_STANDARD_INFO standard;
  if (!::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
    return LastError("GetFileInformationByHandleEx", "");
  // FILETIME units (100 ns) as they are: only their equality matters.
  state->size = static_cast<unsigned long long>(standard.EndOfFile.QuadPart);
  state->changed_seconds = basic.ChangeTime.QuadPart;
  state->changed_nanoseconds = 0;
  state->modified_seconds = basic.LastWriteTime.QuadPart;
  state->modified_nanoseconds = 0;
  return SysResult::Ok();
}

SysResult DataOfCopySource(NativeHandle, unsigned long long offset, unsigned long long end,
                           unsigned long long* data, unsigned long long* hole) {
  *data = std::min(offset, end);
  *hole = end;
  return SysResult::Ok();
}

SysResult ReadForCopy(NativeHandle handle, unsigned long long offset, char* buffer,
                      std::size_t size, std::size_t* got) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t{1} << 30));
  if (!::ReadFile(handle, buffer, chunk, &read, &at)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) {
      *got = 0;
      return SysResult::Ok();
    }
    return LastError("ReadFile", "");
  }
  *got = read;
  return SysResult::Ok();
}

SysResult WriteForCopy(NativeHandle handle, unsigned long long offset, std::string_view bytes) {
  while (!bytes.empty()) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
    if (!::WriteFile(handle, bytes.data(), chunk, &written, &at)) return LastError("WriteFile", "");
    if (written == 0) return SysResult::Failure(EIO, "WriteFile", "");
    bytes.remove_prefix(written);
    offset += written;
  }
  return SysResult::Ok();
}

SysResult SetSizeOfCopy(NativeHandle handle, unsigned long long size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end))
    return LastError("SetFileInformationByHandle", "");
  return SysResult::Ok();
}

SysResult KeepOwnerAndAttributesOfCopy(NativeHandle, NativeHandle, CopyLosses* losses) {
  *losses = CopyLosses{};
  return SysResult::Ok();
}

std::string LocalTimeStamp() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  std::string text;
  auto put = [&](unsigned value, int digits) {
    std::string part = std::to_string(value);
    text.append(part.size() < static_cast<std::size_t>(digits) ? digits - part.size() : 0, '0');
    text += part;
  };
  put(now.wYear, 4);
  put(now.wMonth, 2);
  put(now.wDay, 2);
  text += '-';
  put(now.wHour, 2);
  put(now.wMinute, 2);
  put(now.wSecond, 2);
  return text;
}

// Deletion runs.

SysResult IdentityOfFolderAt(std::string_view path, FileId* id) {
  UniqueHandle folder;
  if (SysResult opened = OpenDirectory(path, &folder); !opened.ok()) return opened;
  return IdentityOf(folder.get(), id);
}

}  // namespace zorvel
