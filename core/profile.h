// The settings file: an INI file of "[Section]" lines and "key=value" lines,
// read and written one key at a time. Bytes are kept as they are; LF and CRLF
// line ends are both read, and a file keeps the line ends it has.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvel {

class ProfileFile {
 public:
  // The most bytes a read returns (what a 2048-byte buffer holds).
  static constexpr std::size_t kMaxValueBytes = 2047;

  // Binds the object to `path`; nothing is read or written until asked.
  explicit ProfileFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // The value of `key` in `section` (names matched without regard to ASCII
  // case; the first of duplicates counts), cut to kMaxValueBytes. A key present
  // with an empty value gives the empty text; a missing file, section or key
  // gives `default_value`.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;

  // The value read as an integer (decimal, or hexadecimal with "$", "0x", "0X";
  // blanks and a sign allowed): true when it is not 0. A missing key, an empty
  // value or a text that is not a whole number gives `default_value`.
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

  // Sets `key` in `section` to `value`, creating the file, the section and the
  // key as needed. Every other line stays as it was, byte for byte. The file is
  // replaced atomically (a temporary file in the same folder, then a rename),
  // so a failure leaves the old file whole. Throws WriteError when the file or
  // its folder may not be written, or the write fails.
  void WriteString(std::string_view section, std::string_view key, std::string_view value) const;

  // Writes "1" for true and "0" for false.
  void WriteBool(std::string_view section, std::string_view key, bool value) const;

 private:
  std::string path_;
};

// The operations of ProfileFile on the file's content, without the file.
// ReadProfileValue gives nothing for a missing section or key.
std::optional<std::string> ReadProfileValue(std::string_view content, std::string_view section,
                                            std::string_view key);
// `content` with `key` of `section` set to `value` (cut before its first line
// break, which a line cannot hold), every other line unchanged.
std::string WriteProfileValue(std::string_view content, std::string_view section,
                              std::string_view key, std::string_view value);

// The settings file of the executable `executable`: its path with the file
// name's extension (from the last "." after the last separator) replaced by
// ".ini", or ".ini" appended when the name has none.
std::string SettingsFilePath(std::string_view executable);

}  // namespace zorvel
