// The floor for the Windows search: a bare walk of a tree with the directory
// calls the program's own walk makes, and nothing else. The folder given is
// opened with CreateFileW in its long-path form; each folder is listed with
// NtQueryDirectoryFile (FileDirectoryInformation) into a buffer of the size
// the program uses, and each subfolder is opened relative to its parent's
// handle with NtCreateFile (reparse points as themselves) and its attributes
// checked with GetFileInformationByHandleEx. Names are neither converted,
// kept nor sorted: the files are only counted. bench/run_windows_bench runs
// it beside the program's search of the same tree under Wine.
//
//   bare_walk_bench.exe FOLDER
//
// Prints "walked N files in S s"; exits 1 when the folder cannot be listed
// or holds no file, 2 on a usage error.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winternl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PVOID apc_routine,
                                               PVOID apc_context, PIO_STATUS_BLOCK io, PVOID buffer,
                                               ULONG length,
                                               FILE_INFORMATION_CLASS information_class,
                                               BOOLEAN single_entry, PUNICODE_STRING mask,
                                               BOOLEAN restart_scan);

namespace {

constexpr NTSTATUS kStatusNoMoreFiles = static_cast<NTSTATUS>(0x80000006L);
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
// The program's listing buffer.
constexpr std::size_t kBufferBytes = 64 * 1024;

bool IsFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Opens the folder `name` of `folder` as the program's walk does.
HANDLE OpenFolderIn(HANDLE folder, const wchar_t* name, std::size_t length) {
  UNICODE_STRING object_name;
  object_name.Buffer = const_cast<wchar_t*>(name);
  object_name.Length = static_cast<USHORT>(length * sizeof(wchar_t));
  object_name.MaximumLength = object_name.Length;
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &object_name, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const NTSTATUS status = ::NtCreateFile(&handle, kFolderAccess | SYNCHRONIZE, &object, &io,
                                         nullptr, FILE_ATTRIBUTE_NORMAL, kShareAll, FILE_OPEN,
                                         FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT |
                                             FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT,
                                         nullptr, 0);
  if (!NT_SUCCESS(status)) return nullptr;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) ||
      !IsFolder(tag.FileAttributes)) {
    ::CloseHandle(handle);
    return nullptr;
  }
  return handle;
}

// Lists `folder` and, depth first, every folder below it; closes `folder`.
void Walk(HANDLE folder, std::vector<ULONGLONG>* buffer, long long* files) {
  std::vector<std::wstring> subfolders;
  bool restart = true;
  for (;;) {
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = ::NtQueryDirectoryFile(
        folder, nullptr, nullptr, nullptr, &io, buffer->data(), static_cast<ULONG>(kBufferBytes),
        FileDirectoryInformation, FALSE, nullptr, restart ? TRUE : FALSE);
    restart = false;
    if (!NT_SUCCESS(status) || status == kStatusNoMoreFiles || io.Information == 0) break;
    const auto* entry = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(buffer->data());
    for (;;) {
      const std::size_t length = entry->FileNameLength / sizeof(wchar_t);
      const bool dot = (length == 1 && entry->FileName[0] == L'.') ||
                       (length == 2 && entry->FileName[0] == L'.' && entry->FileName[1] == L'.');
      if (!dot) {
        if (IsFolder(entry->FileAttributes)) {
          subfolders.emplace_back(entry->FileName, length);
        } else {
          ++*files;
        }
      }
      if (entry->NextEntryOffset == 0) break;
      entry = reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(
          reinterpret_cast<const char*>(entry) + entry->NextEntryOffset);
    }
  }
  for (const std::wstring& name : subfolders) {
    if (HANDLE below = OpenFolderIn(folder, name.data(), name.size())) Walk(below, buffer, files);
  }
  ::CloseHandle(folder);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_walk_bench FOLDER\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  // The long-path form of a full path, as the program opens the searched
  // folder.
  const std::wstring folder = std::wstring(L"\\\\?\\") + argv[1];
  HANDLE root = ::CreateFileW(folder.c_str(), kFolderAccess | SYNCHRONIZE, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (root == INVALID_HANDLE_VALUE) {
    std::printf("cannot open %ls\n", folder.c_str());
    return 1;
  }
  std::vector<ULONGLONG> buffer(kBufferBytes / sizeof(ULONGLONG));
  long long files = 0;
  Walk(root, &buffer, &files);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("walked %lld files in %.3f s\n", files, seconds);
  std::fflush(stdout);
  return files > 0 ? 0 : 1;
}
