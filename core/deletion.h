// Deleting one listed file: confirm, rename it inside its own folder to the
// first free one-character name, delete it under that name, report.
//
// The folder part of the path is resolved through directory descriptors, so
// no path length limit applies. Nothing is ever replaced: the rename refuses
// an existing target, and the file deleted is the very one renamed (same
// device and inode), never another that took its place.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform.h"

namespace zorvel {

// The one-character names tried, in this order.
inline constexpr std::string_view kShortNames = "0123456789abcdefghijklmnopqrstuvwxyz";

// How the deletion asks and reports; the windows implement it.
class DeletionPrompt {
 public:
  virtual ~DeletionPrompt() = default;
  // Asks whether `path` may be deleted: true only for Yes.
  virtual bool Confirm(std::string_view path) = 0;
  // The file `path` names has changed since the search began: it may not be
  // the file that was listed (another program may have put a different file
  // under that name). Asked in place of Confirm, and also after "yes to
  // all", whatever was answered before: true only for Yes to this very file.
  // A prompt that cannot ask reports the file as skipped and returns false.
  virtual bool ConfirmChanged(std::string_view path) = 0;
  // Whether the next Confirm answers Yes at once, asking no one (after "yes
  // to all", say). The file is then not looked up for a question, and its
  // folder's text is not checked again before a file of the folder used
  // just before: no time passes in which to act on what a question showed.
  virtual bool AnswersWithoutAsking() const { return false; }
  // The file is gone from its folder, whose identity is `folder`.
  virtual void Deleted(const FileId& folder) = 0;
  // A call failed and the file is under its own name: the rename failed, or
  // the delete failed and the file was given its former name back.
  // `failure.path` is the entry's path.
  virtual void Failed(const SysResult& failure) = 0;
  // The delete failed after the rename, and the former name could not be
  // given back (taken meanwhile, or the folder refused): the file stays in
  // its folder as `short_path`. `failure` is the delete's failure, its path
  // the entry's path.
  virtual void FailedUnderShortName(const SysResult& failure, std::string_view short_path) = 0;
  // Every one-character name of the folder is taken: the file is untouched.
  virtual void NoFreeName() = 0;
  // The path names nothing a file call can act on (empty, a NUL byte, no file
  // name): the file system was not touched.
  virtual void Refused() = 0;
  // The searched folder's text now names another folder than the one that
  // was listed (it was moved away and something, a link say, put in its
  // place): nothing was touched.
  virtual void SearchedFolderReplaced() = 0;
};

// The folder a list was filled from: its text as the user gave it, and the
// identity of the folder that text named when it was listed.
struct SearchedFolder {
  SearchedFolder() = default;
  SearchedFolder(std::string folder, const FileId& listed, bool listed_known,
                 std::optional<ChangeTime> search_began = std::nullopt)
      : path(std::move(folder)), id(listed), known(listed_known), searched_at(search_began) {}

  std::string path;
  FileId id;
  bool known = false;  // false when nothing was listed
  // MarkChangeClock() as the search began: a file whose change time is later
  // is not taken for the file listed under its name. Unset: not checked.
  std::optional<ChangeTime> searched_at;

  // Whether a file with the change time `changed` changed after the search
  // began.
  bool ChangedSince(ChangeTime changed) const { return searched_at && changed > *searched_at; }
};

// Points at which tests step in between the calls; the program passes none.
struct DeletionHooks {
  std::function<void(NativeHandle folder, std::string_view target)> before_rename;
  std::function<void(NativeHandle folder, std::string_view target)> after_rename;
  // After a failed delete, before the former name is given back.
  std::function<void(NativeHandle folder, std::string_view target)> before_restore;
  // Where the file system has no rename that refuses to replace: after the
  // second name is made by a hard link.
  std::function<void(NativeHandle folder, std::string_view target)> after_link;
  // Where it has no hard links either, nothing is renamed and this is never
  // called: a test puts a file at the target here, where a rename over a
  // reserved name would once have replaced it.
  std::function<void(NativeHandle folder, std::string_view target)> after_reserve;
};

// The folders a run of deletions keeps open from one file to the next, so
// that the files of one folder do not each open the folder chain again: the
// searched folder, its identity checked against the listed one when it is
// opened, and the folders from it down to the folder of the last file, each
// opened without following a link, with its identity. The searched folder's
// text is checked to name the listed folder again whenever another folder
// is opened, and at every use after a question; after a question, each name
// on the way down must also still hold the very folder held open, or the
// chain is opened afresh from the names as they are now, as for a first
// file. Between two files of one folder with no question, the folder held
// is used as it was checked (deletion.cpp says why that is safe), where the
// system's calls relative to it reach that folder whatever its name
// (kHeldFolderStaysItself); elsewhere it is checked at every use.
//
// Only entries below a searched folder whose identity is known are served
// from held folders, down to kMostHeldLevels below it; any other folder is
// opened afresh on every use. Close them before the emptied folders are
// removed: on some systems a folder held open is removed only once its last
// handle closes. Not for use from two threads at once.
class DeletionFolders {
 public:
  // The deepest folder held, in levels below the searched folder: one
  // handle a level is held.
  static constexpr std::size_t kMostHeldLevels = 256;

  DeletionFolders();
  ~DeletionFolders();
  DeletionFolders(const DeletionFolders&) = delete;
  DeletionFolders& operator=(const DeletionFolders&) = delete;

  // Gives the folder `folder` of an entry found under `searched` (may be
  // null): the searched folder as its text says, provided it is still the
  // folder that was listed (a link the user typed is followed, as the search
  // followed it), and the folders below it without following links. With
  // `check_held` false, the folder of the last call is given as it is held
  // (no question was asked since). On success stores a handle on it in
  // `*handle`, valid until the next call or Close(), and its identity in
  // `*id`. Sets `*replaced`, and opens nothing, when the searched folder's
  // text now names another folder.
  SysResult Open(const std::string& folder, const SearchedFolder* searched, NativeHandle* handle,
                 FileId* id, bool* replaced, bool check_held = true);

  // Closes every folder held. The next Open() starts afresh.
  void Close();

 private:
  struct Level {
    std::string name;
    UniqueHandle handle;
    FileId id;
  };
  // Whether each name from the searched folder down to the folder held
  // still holds the folder held under it.
  bool StillNamed() const;

  std::string searched_path_;  // the searched folder's text, as the list has it
  FileId searched_id_;
  UniqueHandle searched_;
  std::string folder_;        // the full path of the folder held, as the entries have it
  std::vector<Level> below_;  // the folders from the searched one down to it
  UniqueHandle unlisted_;     // a folder not held: outside, or too deep
};

// Opens the folder `folder` of an entry found under `searched`: the searched
// folder as its text says, provided it is still the folder that was listed,
// and the rest without following links. Sets `*replaced` when the text now
// names another folder; nothing is opened then. The deletion and the move
// reach an entry's folder this way.
SysResult OpenEntryFolder(const std::string& folder, const SearchedFolder* searched,
                          UniqueHandle* out, bool* replaced);

// Runs the whole sequence for the entry `path`. Every outcome is reported
// through `prompt`; a No ends it silently.
//
// A one-character name is free only when nothing, a folder included, holds
// it; a name taken between that test and the rename makes the next one be
// tried. A file that changed after `searched->searched_at` is asked about
// through ConfirmChanged (also when the prompt answers without asking) and
// acted on only when it is still the file asked about. When the delete fails
// after the rename, the file gets its former
// name back if that name is still free; it is never left under a
// one-character name without FailedUnderShortName saying so. A file the
// system marks read-only is deleted all the same: the user confirmed it.
//
// `searched` is the folder the entry was found under (null when unknown).
// Its text must still name the very folder that was listed (a link the user
// typed is followed, as the search followed it), and the folders between it
// and the file are opened without following links: neither a searched
// folder swapped for another nor a folder below it replaced by a link can
// redirect the deletion out of the listed tree. That is reported, and nothing
// changes.
//
// Where the file system has no rename that refuses to replace, the file gets
// its short name by a hard link and the removal of its old name; where it has
// no hard links either, the short name is first reserved by creating it, and
// the file is renamed over that reservation. Each step checks that the names
// it acts on still hold the confirmed file or the reservation.
//
// `folders`, when given, holds the folders across the calls of a run (see
// DeletionFolders); without it each call opens them itself.
void DeleteListedPath(std::string_view path, DeletionPrompt& prompt,
                      const DeletionHooks& hooks = {}, const SearchedFolder* searched = nullptr,
                      DeletionFolders* folders = nullptr);

// What one file's deletion told its prompt, kept to be told again later, on
// another thread.
struct DeletionOutcome {
  enum class Kind {
    kDeleted,
    kFailed,
    kFailedUnderShortName,
    kNoFreeName,
    kRefused,
    kSearchedFolderReplaced,
    // Untouched: the file changed since the search began, and a thread does
    // not ask. TellTo() tells nothing; the caller asks, through
    // DeleteListedPath() on its own thread.
    kChangedSinceSearch
  };
  bool reached = false;  // false: stopped before this file, nothing told
  Kind kind = Kind::kRefused;
  SysResult failure;       // kFailed, kFailedUnderShortName
  std::string short_path;  // kFailedUnderShortName
  FileId folder;           // kDeleted

  // Tells `prompt` what the deletion told.
  void TellTo(DeletionPrompt& prompt) const;
};

// Deletes files that are all confirmed already ("yes to all") on several
// threads at once: the files of one folder on one thread, in their order,
// files of other folders meanwhile on others. Each file goes through
// DeleteListedPath() as it would one after the other; each thread holds its
// folders open from one file to the next (see DeletionFolders).
class ConfirmedDeletion {
 public:
  // `threads` 0: one for each processor.
  explicit ConfirmedDeletion(unsigned threads = 0);
  ~ConfirmedDeletion();
  ConfirmedDeletion(const ConfirmedDeletion&) = delete;
  ConfirmedDeletion& operator=(const ConfirmedDeletion&) = delete;

  // Deletes every file of `paths` (entries found under `searched`, which
  // stays as it is until the call returns) and returns what each deletion
  // told, in the order of `paths`. The calling thread takes part, and every
  // file is done when it returns. Once `*stop` (when given) is true, each
  // thread stops before its next file: the files not reached are untouched.
  std::vector<DeletionOutcome> DeleteAll(const std::vector<std::string>& paths,
                                         const SearchedFolder* searched,
                                         const std::atomic<bool>* stop = nullptr);
  // Closes every folder held. Before the emptied folders are removed.
  void CloseFolders();
  // How many files the running (or the last) DeleteAll() has reached so
  // far; may be read on any thread while it runs.
  std::size_t reached() const { return reached_.load(); }

 private:
  std::vector<std::unique_ptr<DeletionFolders>> folders_;  // one for each thread
  std::atomic<std::size_t> reached_{0};
};

// Whether `name` in `folder` is, right now, the file `id` (a folder never is).
bool HoldsFile(NativeHandle folder, const char* name, const FileId& id);

// Gives the file `name` of `from`, whose identity is `listed`, the free name
// `target` in `to` (the same folder or another), never replacing anything.
// Where the file system has no rename that refuses to replace, the file gets
// the name by a hard link and the removal of its old name, each step
// checking that the names it acts on still hold the file. Where it has no
// hard links either, nothing is renamed and this fails with EOPNOTSUPP: the
// only rename left replaces whatever holds the target when it runs, which
// another program can put there after any check. A name that is taken fails
// with EEXIST.
SysResult RenameNoReplacing(NativeHandle from, const std::string& name, NativeHandle to,
                            const char* target, const FileId& listed,
                            const DeletionHooks& hooks = {});

// A folder a deleted file was in: its full path and its identity when the
// file was deleted.
struct EmptiedFolder {
  std::string path;
  FileId id;
  bool operator==(const EmptiedFolder&) const = default;
};

// Removes the folders that a deletion left empty. For each of `folders` (the
// folders the deleted files were in, below `searched`) and then each folder
// above it, deepest first, a folder is removed when it is empty; the walk up
// stops at the first one that is not. A folder of `folders` is removed only
// while its name still holds that very folder (its identity), and each folder
// above only while its name holds the folder the walk passed through: an
// empty folder put in the place of one is left alone. Only folders strictly
// below the searched folder are removed, never the searched folder itself,
// and never anything recursively. They are reached through descriptors from
// the searched folder, which must still be the one that was listed, without
// following links. Returns how many folders were removed and are gone: one
// the system only marked for removal (another program holds it open) is not
// counted, and the walk up stops there.
std::size_t RemoveEmptiedFolders(const SearchedFolder& searched,
                                 const std::vector<EmptiedFolder>& folders);

}  // namespace zorvel
