// The fixture calls on Windows: the W calls, every path in the long-path
// form, so that trees deeper than 260 characters are made and removed as
// easily as shallow ones. Paths come in as UTF-8 and go to the calls as
// UTF-16, so names outside the ANSI code page survive.
#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/fixture_tree.h"

namespace zorvel::test {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": error " + std::to_string(::GetLastError()));
}

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) throw std::runtime_error("not UTF-8: " + std::string(text));
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
  return narrow;
}

void RemoveEntry(const std::wstring& path, DWORD attributes);

// Removes everything inside the folder `folder` (long-path form, no
// trailing separator). A reparse point is removed itself: the folder it
// points to is never entered.
void EmptyFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::pair<std::wstring, DWORD>> entries;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.emplace_back(name, found.dwFileAttributes);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  for (const auto& [name, attributes] : entries) {
    const std::wstring path = folder + L"\\" + name;
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const bool is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (is_folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) EmptyFolder(path);
    RemoveEntry(path, attributes);
  }
}

std::string UnixPathW(const std::wstring& path) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  const auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) return {};
  char* unix_path = to_unix(path.c_str());
  if (unix_path == nullptr) return {};
  std::string result = unix_path;
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  return result;
}

bool IsReparsePoint(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(LongPathW(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The reparse data of a junction (a mount point), as FSCTL_SET_REPARSE_POINT
// takes it.
struct MountPointData {
  DWORD tag;
  WORD data_length;
  WORD reserved;
  WORD substitute_offset;
  WORD substitute_length;
  WORD print_offset;
  WORD print_length;
  wchar_t names[MAXIMUM_REPARSE_DATA_BUFFER_SIZE / sizeof(wchar_t)];
};

std::string MakeJunction(const std::string& link, const std::string& target) {
  const std::wstring link_w = LongPathW(link);
  if (!::CreateDirectoryW(link_w.c_str(), nullptr))
    return "CreateDirectoryW failed with " + std::to_string(::GetLastError());
  const HANDLE folder =
      ::CreateFileW(link_w.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    ::RemoveDirectoryW(link_w.c_str());
    return "opening the folder failed with " + std::to_string(error);
  }
  const std::wstring substitute = L"\\??\\" + Wide(target);
  MountPointData data{};
  data.tag = IO_REPARSE_TAG_MOUNT_POINT;
  data.substitute_length = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  data.print_offset = static_cast<WORD>(data.substitute_length + sizeof(wchar_t));
  std::memcpy(data.names, substitute.c_str(), data.substitute_length);
  // The four offsets and lengths, both names and their two terminating NULs.
  data.data_length = static_cast<WORD>(8 + data.substitute_length + 2 * sizeof(wchar_t));
  DWORD returned = 0;
  const BOOL set = ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data, data.data_length + 8u,
                                     nullptr, 0, &returned, nullptr);
  const DWORD error = ::GetLastError();
  ::CloseHandle(folder);
  if (set && IsReparsePoint(link)) return {};
  ::RemoveDirectoryW(link_w.c_str());
  return set ? "FSCTL_SET_REPARSE_POINT reported success and made no reparse point"
             : "FSCTL_SET_REPARSE_POINT failed with " + std::to_string(error);
}

// Under Wine: starts the Unix program of `command` and waits, at most 5 s,
// for `done` to hold. Wine gives no exit code for a Unix process, and its
// handle may be signalled before the process ends, so the outcome itself is
// waited for. Returns why not when it never holds.
std::string RunUnixUntil(const std::string& command, const std::function<bool()>& done) {
  std::wstring line = Wide(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return "starting it failed with " + std::to_string(::GetLastError());
  }
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  for (int wait = 0; wait < 500 && !done(); ++wait) ::Sleep(10);
  return done() ? std::string() : "no outcome within 5 s";
}

// The Unix path of the entry `path` (long-path form), whose own name is
// never resolved: a link stays the link.
std::string UnixEntryPath(const std::wstring& path) {
  const std::size_t separator = path.rfind(L'\\');
  const std::string folder = UnixPathW(path.substr(0, separator));
  return folder.empty() ? folder : folder + "/" + Narrow(path.substr(separator + 1));
}

// Under Wine: a Unix symbolic link, made by /bin/ln, which Wine shows as a
// reparse point when it points to a folder.
std::string MakeUnixLink(const std::string& link, const std::string& target) {
  const std::string unix_link = UnixEntryPath(LongPathW(link));
  const std::string unix_target = UnixPathW(LongPathW(target));
  if (unix_link.empty() || unix_target.empty()) return "no Unix path for it";
  const std::string why_not =
      RunUnixUntil("/bin/ln -s -- \"" + unix_target + "\" \"" + unix_link + "\"",
                   [&] { return IsReparsePoint(link); });
  return why_not.empty() ? why_not : "/bin/ln: " + why_not;
}

// Removes the entry `path` (long-path form). Under Wine neither
// RemoveDirectoryW nor DeleteFileW removes a Unix link to a folder: /bin/rm
// does.
void RemoveEntry(const std::wstring& path, DWORD attributes) {
  const bool is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (is_folder && ::RemoveDirectoryW(path.c_str())) return;
  if (::DeleteFileW(path.c_str())) return;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsWine()) {
    const std::string unix_path = UnixEntryPath(path);
    if (!unix_path.empty()) {
      RunUnixUntil("/bin/rm -f -- \"" + unix_path + "\"",
                   [&] { return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; });
    }
  }
}

}  // namespace

std::wstring LongPathW(const std::string& path) {
  std::wstring wide = Wide(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (wide.starts_with(L"\\\\?\\")) return wide;
  if (wide.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + wide.substr(2);
  return L"\\\\?\\" + wide;
}

std::string UnixPathUnderWine(const std::string& path) { return UnixPathW(LongPathW(path)); }

std::size_t LongestPathBelow(const std::string& folder) {
  if (!IsWine()) return 8000;
  // What the Unix path of the folder adds to the length, and some room.
  const std::size_t unix_extra = UnixPathUnderWine(folder).size() - folder.size();
  return std::min<std::size_t>(3900, 4000 - unix_extra);
}

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) Fail("GetTempPathW");
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = std::wstring(base, length) + L"zorvel-test-" +
                                   std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(counter++);
    if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = Narrow(candidate);
      return;
    }
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  Fail("CreateDirectoryW in the temporary folder");
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::Join(std::string_view relative) const {
  std::string path = path_ + kSeparator + std::string(relative);
  for (std::size_t i = path_.size(); i < path.size(); ++i) {
    if (path[i] == '/') path[i] = kSeparator;
  }
  return path;
}

void MakeDirs(const std::string& path) {
  const std::wstring wide = LongPathW(path);
  // After "\\?\C:\" (or "\\?\UNC\server\share\"), each separator ends a
  // folder to make.
  std::size_t start = wide.find(L'\\', 4);
  if (wide.starts_with(L"\\\\?\\UNC\\")) start = wide.find(L'\\', wide.find(L'\\', 8) + 1);
  for (std::size_t pos = start + 1; pos <= wide.size(); ++pos) {
    if (pos == wide.size() || wide[pos] == L'\\') {
      const std::wstring prefix = wide.substr(0, pos);
      if (!::CreateDirectoryW(prefix.c_str(), nullptr) &&
          ::GetLastError() != ERROR_ALREADY_EXISTS) {
        Fail("CreateDirectoryW " + Narrow(prefix));
      }
    }
  }
}

void WriteFile(const std::string& path, std::string_view content) {
  const auto separator = path.find_last_of("\\/");
  if (separator != std::string::npos && separator > 2) MakeDirs(path.substr(0, separator));
  const HANDLE file = ::CreateFileW(LongPathW(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("CreateFileW " + path);
  DWORD written = 0;
  const bool ok =
      content.empty() ||
      (::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
       written == content.size());
  ::CloseHandle(file);
  if (!ok) Fail("WriteFile " + path);
}

bool Exists(const std::string& path) {
  return ::GetFileAttributesW(LongPathW(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Contents(const std::string& path) {
  const HANDLE file = ::CreateFileW(LongPathW(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string content;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
    content.append(buffer, read);
  ::CloseHandle(file);
  return content;
}

std::vector<std::string> ListNames(const std::string& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW((LongPathW(path) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) Fail("FindFirstFileW " + path);
  std::vector<std::string> names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(Narrow(name));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

void MovePath(const std::string& from, const std::string& to) {
  if (!::MoveFileExW(LongPathW(from).c_str(), LongPathW(to).c_str(), 0))
    Fail("MoveFileExW " + from);
}

void SetModifiedTime(const std::string& path, std::int64_t seconds, std::uint32_t nanoseconds) {
  const HANDLE file = ::CreateFileW(LongPathW(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("CreateFileW " + path);
  // FILETIME counts 100 ns since 1601-01-01, 11644473600 s before 1970.
  const std::uint64_t ticks =
      static_cast<std::uint64_t>(seconds + 11644473600LL) * 10000000u + nanoseconds / 100u;
  const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const BOOL ok = ::SetFileTime(file, nullptr, nullptr, &written);
  ::CloseHandle(file);
  if (!ok) Fail("SetFileTime " + path);
}

std::string MakeDeepChain(const std::string& root, int depth, const std::string& name,
                          const std::string& leaf) {
  std::string path = root;
  for (int i = 0; i < depth; ++i) {
    path += kSeparator + name;
    if (!::CreateDirectoryW(LongPathW(path).c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
      Fail("CreateDirectoryW at depth " + std::to_string(i + 1));
    }
  }
  path += kSeparator + leaf;
  WriteFile(path);
  return path;
}

void RemoveTree(const std::string& path) {
  const std::wstring wide = LongPathW(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  const bool is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (is_folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) EmptyFolder(wide);
  RemoveEntry(wide, attributes);
}

int OpenDescriptorCount() {
  // GetProcessHandleCount always gives 0 under Wine; asking each handle value
  // works on both.
  int count = 0;
  DWORD flags = 0;
  for (ULONG_PTR value = 4; value < 65536; value += 4) {
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
  }
  return count;
}

std::string CurrentFolder() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  folder.resize(::GetCurrentDirectoryW(size, folder.data()));
  return Narrow(folder);
}

void ChangeFolder(const std::string& path) {
  if (!::SetCurrentDirectoryW(Wide(path).c_str())) Fail("SetCurrentDirectoryW " + path);
}

bool IsWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::string MakeFolderLink(const std::string& link, const std::string& target) {
  // Measured under Wine 8: CreateSymbolicLinkW reports success and makes
  // nothing, FSCTL_SET_REPARSE_POINT fails with ERROR_NOT_SUPPORTED, and
  // "cmd /c mklink /D" or "/J" print their success and make nothing. A Unix
  // link to a folder is shown with FILE_ATTRIBUTE_REPARSE_POINT (a link to a
  // file is shown as the plain file, a dangling one not at all).
  std::string why_not = "CreateSymbolicLinkW: ";
  if (!::CreateSymbolicLinkW(
          LongPathW(link).c_str(), LongPathW(target).c_str(),
          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
    why_not += "failed with " + std::to_string(::GetLastError());
  } else if (IsReparsePoint(link)) {
    return {};
  } else {
    why_not += "reported success and made no reparse point";
    RemoveTree(link);
  }
  const std::string junction = MakeJunction(link, target);
  if (junction.empty()) return {};
  why_not += "; junction: " + junction;
  if (IsWine()) {
    const std::string unix_link = MakeUnixLink(link, target);
    if (unix_link.empty()) return {};
    why_not += "; Unix link: " + unix_link;
  }
  return why_not;
}

}  // namespace zorvel::test
