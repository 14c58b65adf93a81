// Moving listed files to another folder: each keeps its name there, or takes
// the first free "name (2).ext", "name (3).ext"…; nothing is ever replaced,
// and every file moved is written to a log in the destination as it moves.
//
// On one file system a file moves by one rename made relative to the two
// folders' handles, so neither path's length matters. To another file system
// it is copied to a new file created exclusively, flushed and compared, and
// only then is the source deleted through the deletion sequence; any failure
// removes the copy and leaves the source as it was.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/deletion.h"
#include "core/platform.h"

namespace zorvel {

// The highest number a name takes before the move gives up: "a (9999).txt".
inline constexpr int kHighestNameNumber = 9999;

// `name` with " (number)" before its extension: "a.txt" → "a (2).txt",
// "a" → "a (2)", ".profile" → ".profile (2)" (a leading dot starts no
// extension), "a.tar.gz" → "a.tar (2).gz". `number` 1 gives `name` itself.
std::string NumberedName(std::string_view name, int number);

// A field of the move log: every byte as it is, except that a tab, a line
// feed, a carriage return, a "%" and each byte that is not part of valid
// UTF-8 are written "%HH" (two upper-case hex digits: "%09", "%0A", "%0D",
// "%25"). So a field never breaks the columns or the lines, the log stays
// valid UTF-8, a backslash (the separator on Windows) stays as it is, and
// the exact bytes can be read back.
std::string EscapeLogField(std::string_view text);

// The log's file name for the local time `stamp` ("YYYYMMDD-HHMMSS").
std::string MoveLogName(std::string_view stamp);

// The log's first bytes: the UTF-8 byte order mark and the header line.
std::string MoveLogHeader();

// One line of the log, its line end included.
std::string MoveLogLine(std::string_view from, std::string_view to, unsigned long long size);

// Why a listed file was not moved, where no system call failed.
enum class MoveRefusal {
  kNotAFile,                // the path names nothing a file call can act on
  kSearchedFolderReplaced,  // the searched folder's text names another folder now
  kSameFolder,              // the destination is the file's own folder
  kAlreadyMoved,            // this very file was moved earlier in the run
  kNoFreeName,              // the name and every numbered name up to kHighestNameNumber are taken
  kNotTheListedFile,        // another file took the listed name during the move
  // Across file systems: the source's folder has no free one-character name
  // for its deletion; the copy was removed.
  kNoShortName,
};

// How a move reports; the windows implement it. Exactly one call per file.
class MovePrompt {
 public:
  virtual ~MovePrompt() = default;
  // The file is now `to_path`. `folder` is the identity of the folder it
  // left, for the removal of emptied folders.
  virtual void Moved(std::string_view to_path, const FileId& folder) = 0;
  // A call failed; the file is where it was. `failure.path` is the entry's
  // path.
  virtual void Failed(const SysResult& failure) = 0;
  virtual void Refused(MoveRefusal why) = 0;
  // Across file systems: the copy was removed, and the source's deletion
  // failed after its rename, so the source is now `short_path`.
  virtual void FailedUnderShortName(const SysResult& failure, std::string_view short_path) = 0;
  // The file moved to `to_path`, but its line could not be written to the
  // log: the run must stop.
  virtual void LogNotWritten(const SysResult& failure, std::string_view to_path,
                             const FileId& folder) = 0;
};

// Points at which tests step in; the program passes none.
struct MoveHooks {
  // Moves as across file systems even on one (Wine maps every drive to one
  // Linux file system).
  bool copy_always = false;
  // Asked before each write of a copy, with the bytes written so far: true
  // makes that write fail as a full disk does.
  std::function<bool(unsigned long long written)> write_fails;
  // Before the file is renamed or copied: `folder` holds it as `name`.
  std::function<void(NativeHandle folder, std::string_view name)> before_move;
  // Across file systems, after the copy is complete and flushed, before the
  // source is deleted.
  std::function<void()> before_source_deleted;
};

// The folder files are moved to in one run, and its log.
class MoveDestination {
 public:
  // Opens the folder `path` (any length). Fails with ENOENT when nothing is
  // there and ENOTDIR when it is not a folder; nothing is created.
  SysResult Open(std::string_view path);

  // Creates the log in the folder, exclusively: "zorvel-移動-<stamp>.tsv", or
  // a numbered name when that one is taken, and writes its header. Nothing
  // may move before this succeeded.
  SysResult StartLog(std::string_view stamp);

  // Moves the listed file `path`, found under `searched` (null when unknown),
  // with the checks of the deletion: the searched folder must still be the
  // one listed, the folders below it are opened without following links, and
  // the file moved is the file the name held when the move began. Reports
  // through `prompt`, once.
  void MoveListedPath(std::string_view path, MovePrompt& prompt,
                      const SearchedFolder* searched = nullptr, const MoveHooks& hooks = {});

  // Closes the handle of the last source folder, which MoveListedPath keeps
  // for the next file of the same folder: a folder held open may not be
  // removed at once (on Windows), so this goes before emptied folders are.
  void ReleaseSourceFolder();

  // The folder's path as given, ending in a separator.
  const std::string& path() const { return path_; }
  // The log's full path, once started.
  const std::string& log_path() const { return log_path_; }

 private:
  // Moves by renames relative to the two folders. EXDEV: another file system.
  SysResult RenameAcross(NativeHandle from, const std::string& name, const FileId& listed,
                         std::string* target, const MoveHooks& hooks, bool* no_free_name);
  void CopyAcross(std::string_view path, NativeHandle from, const std::string& name,
                  const FileId& listed, const FileId& folder_id, MovePrompt& prompt,
                  const SearchedFolder* searched, const MoveHooks& hooks);
  // Writes the log line and reports the move.
  void Finish(std::string_view path, const std::string& target, unsigned long long size,
              const FileId& folder_id, MovePrompt& prompt);

  std::string path_;
  UniqueHandle folder_;
  FileId id_;
  UniqueHandle log_;
  std::string log_path_;
  std::set<std::pair<unsigned long long, unsigned long long>> moved_;
  // The folder of the last file moved, and its identity.
  std::string source_path_;
  UniqueHandle source_;
  FileId source_id_;
};

}  // namespace zorvel
