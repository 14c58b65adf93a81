// Moving listed files to another folder: each keeps its name there, or takes
// the first free "name (2).ext", "name (3).ext"…; nothing is ever replaced,
// and every file moved is written to a log in the destination as it moves.
//
// On one file system a file moves by one rename made relative to the two
// folders' handles, so neither path's length matters. To another file system
// it is copied to a temporary name of ours ("~zorvel-move-N.part", created
// exclusively), with its holes, its mode, times and, where the destination
// and the user's rights allow, its owner and extended attributes; flushed;
// checked against the source, which must not have changed meanwhile; and
// only then given its name, by a rename that never replaces. Then the source
// is deleted through the deletion sequence. Any failure removes the copy and
// leaves the source as it was; a file never stands half copied under its own
// name.
//
// The log's line of a file is written (to the system, not a buffer) before
// the file takes its name in the destination, and a second line marks a move
// that then failed: every file in the destination is in the log, whenever
// the program ends.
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

// A field of the move log: every byte as it is, except that a "%", a tab,
// each character some reader takes for a line break (line feed, vertical
// tab, form feed, carriage return, the separators 0x1C-0x1E, NEL U+0085, the
// line and paragraph separators U+2028 and U+2029) and each byte that is not
// part of valid UTF-8 are written "%HH" per byte (two upper-case hex digits:
// "%25", "%09", "%0A", U+2028 as "%E2%80%A8"). So a field never breaks the
// columns or the lines, the log stays valid UTF-8, a backslash (the
// separator on Windows) stays as it is, and the exact bytes can be read back.
std::string EscapeLogField(std::string_view text);

// The log's file name for the local time `stamp` ("YYYYMMDD-HHMMSS").
std::string MoveLogName(std::string_view stamp);

// The log's first bytes: the UTF-8 byte order mark and the header line.
std::string MoveLogHeader();

// What a line of the log says of its file (its fourth column).
enum class MoveLogState {
  // "移動": written just before the file takes its name in the destination.
  kMoving,
  // "失敗": the move of the line before with the same paths did not happen;
  // the file is where it was.
  kFailed,
};

// One line of the log, its line end included.
std::string MoveLogLine(std::string_view from, std::string_view to, unsigned long long size,
                        MoveLogState state = MoveLogState::kMoving);

// The prefix of the temporary names a copy is written under.
inline constexpr std::string_view kCopyNamePrefix = "~zorvel-move-";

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
  // Across file systems: the file changed while it was copied (its size,
  // change or modification time); the copy was removed.
  kSourceChanged,
  // A cancel or a request to end came during the copy; it was removed.
  kInterrupted,
};

// How a move reports; the windows implement it. Exactly one call per file,
// which NotKept() may precede.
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
  // The log could not be written, or no longer is the file of its name
  // (deleted or renamed): the file was not moved, and the run must stop.
  virtual void LogNotWritten(const SysResult& failure) = 0;
  // Across file systems, before Moved(): what of the file the copy could not
  // keep.
  virtual void NotKept(const CopyLosses& losses) = 0;
  // Before anything is done: the file `path` names has changed since the
  // search began, so it may not be the file that was listed. True only for
  // Yes to this very file; after a No nothing else is reported for it. A
  // prompt that cannot ask reports the file as skipped and returns false.
  virtual bool ConfirmChanged(std::string_view path) = 0;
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
  // Across file systems, after the copy is complete and checked, before it
  // takes its name: `folder` holds it as `name`.
  std::function<void(NativeHandle folder, std::string_view name)> before_copy_named;
  // Across file systems, after the copy took its name, before the source is
  // deleted.
  std::function<void()> before_source_deleted;
};

// The folder files are moved to in one run, and its log.
class MoveDestination {
 public:
  // Opens the folder `path` (any length), before the user is asked: the
  // files go into this very folder, by calls relative to it. Fails with
  // ENOENT when nothing is there and ENOTDIR when it is not a folder;
  // nothing is created.
  SysResult Open(std::string_view path);

  // Whether the path given to Open() still names the folder opened, as the
  // kernel resolves it now: after the question, a folder put in its place
  // (a link to another, say) is not the one the user chose, and nothing may
  // move; the log's paths name the files where they are.
  bool StillNamed() const;

  // Creates the log in the folder, exclusively: "zorvel-移動-<stamp>.tsv", or
  // a numbered name when that one is taken, and writes its header. Nothing
  // may move before this succeeded.
  SysResult StartLog(std::string_view stamp);

  // Asked between the chunks (1 MiB) of a copy: true interrupts it, removes
  // the partial copy and reports MoveRefusal::kInterrupted. The window
  // yields here, so it stays live during a long copy.
  void SetStopCheck(std::function<bool()> stop) { stop_ = std::move(stop); }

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
  // Moves by renames relative to the two folders, and reports; sets
  // `*exdev`, reporting nothing, when the folders are on different file
  // systems.
  void RenameAcross(std::string_view path, NativeHandle from, const std::string& name,
                    const FileId& listed, const FileId& folder_id, MovePrompt& prompt, bool* exdev);
  void CopyAcross(std::string_view path, NativeHandle from, const std::string& name,
                  const FileId& listed, const FileId& folder_id, MovePrompt& prompt,
                  const SearchedFolder* searched, const MoveHooks& hooks);
  // Writes a line to the log, once the log's name still holds it; a failure
  // is kept, and every later move refused with it.
  SysResult Log(std::string_view path, const std::string& target, unsigned long long size,
                MoveLogState state);
  // Copies the data of `source` (`size` bytes, its holes left holes) to
  // `copy`. Sets `*stopped` when the stop check ended it.
  SysResult CopyData(NativeHandle source, NativeHandle copy, unsigned long long size,
                     const MoveHooks& hooks, bool* stopped);

  std::string path_;
  UniqueHandle folder_;
  FileId id_;
  UniqueHandle log_;
  std::string log_name_;
  FileId log_id_;
  std::string log_path_;
  SysResult log_failure_;
  std::function<bool()> stop_;
  std::set<std::pair<unsigned long long, unsigned long long>> moved_;
  // The folder of the last file moved, and its identity.
  std::string source_path_;
  UniqueHandle source_;
  FileId source_id_;
};

}  // namespace zorvel
