#include "core/profile.h"

#include <cerrno>
#include <optional>
#include <string>

#include "core/errors.h"
#include "core/integer.h"
#include "core/path_syntax.h"
#include "core/platform.h"
#include "core/text.h"

namespace zorvel {

namespace {

// The file's content; nothing when it is missing or may not be read (a file
// that is not a regular file, or is too large, is never read).
std::optional<std::string> ReadWholeFile(const std::string& path, int* error) {
  std::string content;
  const SysResult read = ReadRegularFile(path, ProfileFile::kMaxFileBytes, &content);
  *error = read.error;
  if (!read.ok()) return std::nullopt;
  return content;
}

// The file's content as the program's text. On Windows a file that is not
// UTF-8 was written in the ANSI code page, as the system's own profile calls
// write it, and is read in it.
std::string Decoded(std::string content) {
#ifdef _WIN32
  if (!Utf8ToUtf16(content)) return FromAnsiCodePage(content);
#endif
  return content;
}

}  // namespace

std::string ProfileFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view default_value) const {
  int error = 0;
  const auto content = ReadWholeFile(path_, &error);
  if (!content) return std::string(default_value);
  return ReadProfileValue(Decoded(*content), section, key).value_or(std::string(default_value));
}

bool ProfileFile::ReadBool(std::string_view section, std::string_view key,
                           bool default_value) const {
  int error = 0;
  const auto content = ReadWholeFile(path_, &error);
  if (!content) return default_value;
  const auto value = ReadProfileValue(Decoded(*content), section, key);
  if (!value) return default_value;
  const auto number = ParseInteger(*value);
  return number ? *number != 0 : default_value;
}

ProfileFile::State ProfileFile::Check() const {
  int error = 0;
  if (ReadWholeFile(path_, &error)) return State::kUsable;
  switch (error) {
    case ENOENT:
      return State::kMissing;
    case EINVAL:
      return State::kNotAFile;
    case EFBIG:
      return State::kTooLarge;
    default:
      return State::kUnreadable;
  }
}

void ProfileFile::WriteValues(std::initializer_list<ProfileValue> values) const {
  int error = 0;
  const std::string old_content = ReadWholeFile(path_, &error).value_or(std::string());
  if (error != 0 && error != ENOENT) throw WriteError(path_);
  std::string content = Decoded(old_content);
  for (const ProfileValue& v : values)
    content = WriteProfileValue(content, v.section, v.key, v.value);
  if (content.size() > kMaxFileBytes) {
    throw WriteError(path_, "設定が " + std::to_string(kMaxFileBytes) + " バイトを超えるため");
  }
  SysResult written = WriteFileKeepingItsKind(path_, old_content, content);
  if (!written.ok() && written.error == ENOENT) {
    // The folder of a per-user file is made at its first save.
    const std::size_t separator = NativePathSyntax().LastSeparator(path_);
    if (separator != std::string::npos && separator > 0 &&
        MakeFolders(path_.substr(0, separator)).ok()) {
      written = WriteFileKeepingItsKind(path_, old_content, content);
    }
  }
  if (!written.ok()) throw WriteError(path_);
}

void ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) const {
  WriteValues({{section, key, std::string(value)}});
}

void ProfileFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
  WriteString(section, key, value ? "1" : "0");
}

std::string ChooseSettingsFile(std::string_view executable, std::string_view user_config_folder) {
  const std::string beside = SettingsFilePath(executable);
  if (user_config_folder.empty() || PathExists(beside)) return beside;
  const std::size_t separator = NativePathSyntax().LastSeparator(beside);
  // The folder keeps its root's separator ("/", "C:\\").
  const std::size_t root = NativePathSyntax().RootLength(beside);
  const std::string folder = separator == std::string::npos ? "."
                             : separator < root             ? beside.substr(0, separator + 1)
                                                            : beside.substr(0, separator);
  if (CanWriteFolder(folder)) return beside;
#ifdef _WIN32
  return NativePathSyntax().WithTrailingSeparator(user_config_folder) + "Zorvel\\zorvel.ini";
#else
  return NativePathSyntax().WithTrailingSeparator(user_config_folder) + "zorvel/zorvel.ini";
#endif
}

}  // namespace zorvel
