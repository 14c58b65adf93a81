// Saving the list as a file: the facts of each entry, looked up relative to
// its folder, which stays open while the entries of one folder follow each
// other (a sorted list keeps them together); and the file written under a
// temporary name beside the chosen one, put in its place only when whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/list_csv.h"
#include "core/platform.h"

namespace zorvel {

// Looks up one listed file after another.
class EntryFactsReader {
 public:
  // The size and time of last change of the listed file `path`, a final link
  // not followed, whatever the length of the path; nothing when it cannot be
  // looked up (gone since the search, an unreadable folder, a name the
  // system refuses).
  std::optional<CsvFileFacts> Look(std::string_view path);

 private:
  std::string folder_;  // the folder of the previous entry
  UniqueHandle handle_;
  bool opened_ = false;  // whether `folder_` could be opened
  bool any_ = false;     // whether `folder_` is set at all
  std::string part_;     // scratch for the folder of the entry looked up
  std::string name_;
};

// A file that replaces the file at a path only once it is whole: its bytes go
// to a new file created exclusively (never over anything) in the same
// folder, which Commit() flushes and renames over the chosen name. Until
// then nothing changes under that name; a failure or Abandon() removes the
// new file, and so does the destructor when Commit() did not succeed.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Abandon(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the new file for `path` (the file system's name of the file to
  // replace or create) in its folder, under a free name of the form
  // "~zorvel-<tag>.tmp". Every failure of this object names `path`.
  SysResult Create(std::string_view path);
  // Appends `bytes`.
  SysResult Write(std::string_view bytes);
  // Flushes the new file to the disk, closes it and renames it over `path`,
  // replacing a file there. On failure the new file is removed.
  SysResult Commit();
  // Removes the new file, if one is there; nothing after Commit() succeeded.
  void Abandon();

  // The new file's name in the folder; empty when there is none.
  const std::string& temporary_name() const { return temporary_; }

 private:
  SysResult Fail(SysResult failure);

  std::string path_;
  std::string name_;
  std::string temporary_;
  UniqueHandle folder_;
  UniqueHandle file_;
};

}  // namespace zorvel
