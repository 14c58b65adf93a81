#include "core/file_info.h"

#include <charconv>
#include <string>

#include "core/path_syntax.h"

namespace zorvel {

namespace {

// The folder of `path` opened for calls, and the file's name in it.
SysResult OpenContainingFolder(std::string_view path, UniqueHandle* folder, std::string* name) {
  std::string folder_path;
  if (!SplitEntryPath(NativePathSyntax(), path, &folder_path, name)) {
    return SysResult::Failure(EINVAL, "split", std::string(path));
  }
  if (SysResult usable = CheckPathForCalls(path); !usable.ok()) return usable;
  SysResult opened = OpenFolderForCalls(folder_path, folder);
  if (!opened.ok()) opened.path = std::string(path);
  return opened;
}

}  // namespace

SysResult LookUpFileDetails(std::string_view path, FileDetails* details) {
  UniqueHandle folder;
  std::string name;
  if (SysResult opened = OpenContainingFolder(path, &folder, &name); !opened.ok()) return opened;
  FileStatus status;
  if (SysResult looked = StatusOf(folder.get(), name.c_str(), &status); !looked.ok()) {
    looked.path = std::string(path);
    return looked;
  }
  details->size = status.size;
  details->modified = {status.modified_seconds, status.modified_nanoseconds};
  details->in_cloud = status.in_cloud;
  details->created.reset();
  if (status.has_birth)
    details->created = Timestamp{status.birth_seconds, status.birth_nanoseconds};
  return SysResult::Ok();
}

SysResult ReadFileSample(std::string_view path, std::array<char, kSampleSize>* sample) {
  sample->fill('\0');
  UniqueHandle folder;
  std::string name;
  if (SysResult opened = OpenContainingFolder(path, &folder, &name); !opened.ok()) return opened;
  // Reading would fetch a placeholder's content from where it lives.
  FileStatus status;
  if (SysResult looked = StatusOf(folder.get(), name.c_str(), &status); !looked.ok()) {
    looked.path = std::string(path);
    return looked;
  }
  if (status.in_cloud) return SysResult::Failure(EINVAL, "read", std::string(path));
  UniqueHandle file;
  if (SysResult opened = OpenRegularForReading(folder.get(), name.c_str(), &file); !opened.ok()) {
    opened.path = std::string(path);
    return opened;
  }
  ReadAtMost(file.get(), sample->data(), sample->size());
  return SysResult::Ok();
}

std::string FormatFileSize(std::uint64_t size, std::string_view decimal) {
  if (size <= 1000) return {};
  double value = static_cast<double>(size) * 0.001;
  const char* unit = " KB";
  if (value > 1000) {
    value *= 0.001;
    unit = " MB";
    if (value > 1000) {
      value *= 0.001;
      unit = " GB";
    }
  }
  // At most 15 significant digits; the general form drops trailing zeros and
  // the separator when no fraction remains. Values here stay below 2e10, so
  // the general form never takes an exponent, but fixed is the fallback.
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, end);
  if (error != std::errc() || text.find('e') != std::string::npos) {
    auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    text.assign(buffer, fixed.ptr);
  }
  if (const auto point = text.find('.'); point != std::string::npos)
    text.replace(point, 1, decimal);
  return text + unit;
}

}  // namespace zorvel
