// The settings file: an INI file of "[Section]" lines and "key=value" lines,
// read and written one key at a time. Bytes are kept as they are; LF and CRLF
// line ends are both read, and a file keeps the line ends it has.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zorvel {

// One key of a save: its section, its name and the value to write.
struct ProfileValue {
  std::string_view section;
  std::string_view key;
  std::string value;
};

class ProfileFile {
 public:
  // The largest file read or written. A settings file holds a few
  // kilobytes; anything far larger is not one, and reading it would cost
  // the memory and time it takes. Every value of a file within it is read
  // whole, so a save never writes back a value cut short.
  static constexpr std::size_t kMaxFileBytes = 1 << 20;

  // What is found at the file's path.
  enum class State {
    kMissing,     // nothing: every read gives its default
    kUsable,      // a regular file of at most kMaxFileBytes
    kNotAFile,    // a folder, a FIFO, a device...: never read or written
    kTooLarge,    // a regular file beyond kMaxFileBytes: never read or written
    kUnreadable,  // the system refused the read: reads give their defaults
  };

  // Binds the object to `path`; nothing is read or written until asked.
  explicit ProfileFile(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // Looks at the file as the reads and writes below will find it.
  State Check() const;

  // The value of `key` in `section` (names matched without regard to ASCII
  // case; the first of duplicates counts), whole. A key present with an empty
  // value gives the empty text; a missing file, section or key gives
  // `default_value`, and so does a file that is not read (see State).
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view default_value) const;

  // The value read as an integer (decimal, or hexadecimal with "$", "0x", "0X";
  // blanks and a sign allowed): true when it is not 0. A missing key, an empty
  // value or a text that is not a whole number gives `default_value`.
  bool ReadBool(std::string_view section, std::string_view key, bool default_value) const;

  // Sets every key of `values` in its section, in their order, creating the
  // file (and missing folders above it), the sections and the keys as needed,
  // and writes the file once: two programs saving at the same moment never
  // mix their keys. Every other line stays as it was, byte for byte. The file
  // keeps what it is (a link stays a link, other hard links and the owner
  // stay; see WriteFileKeepingItsKind), and a failure leaves the old content
  // whole. Throws WriteError when the file may not be read or written, is
  // not a regular file or is too large, when the new content would be larger
  // than kMaxFileBytes (a file no later read would take), or the write fails.
  void WriteValues(std::initializer_list<ProfileValue> values) const;

  // WriteValues of one key.
  void WriteString(std::string_view section, std::string_view key, std::string_view value) const;

  // Writes "1" for true and "0" for false.
  void WriteBool(std::string_view section, std::string_view key, bool value) const;

 private:
  std::string path_;
};

// The operations of ProfileFile on the file's content, without the file.
// ReadProfileValue gives nothing for a missing section or key. A UTF-8 byte
// order mark at the start is not part of the first line, and is kept.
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

// The settings file a program at `executable` uses: the one beside it
// (SettingsFilePath) when that exists or its folder may be written, so that a
// copy unpacked anywhere keeps its settings with it; otherwise (an installed
// copy in a folder the user cannot write) the per-user file
// "zorvel/zorvel.ini" in `user_config_folder`. The file beside it when
// `user_config_folder` is empty.
std::string ChooseSettingsFile(std::string_view executable, std::string_view user_config_folder);

}  // namespace zorvel
