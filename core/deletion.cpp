#include "core/deletion.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/path_syntax.h"

namespace zorvel {

namespace {

// Opens the folder `folder` of an entry found under `searched`: the searched
// folder as its text says, provided it is still the folder that was listed,
// and the rest without following links. Sets `*replaced` when the text now
// names another folder; nothing is opened then.
SysResult OpenEntryFolder(const std::string& folder, const SearchedFolder* searched,
                          UniqueHandle* out, bool* replaced) {
  *replaced = false;
  if (searched != nullptr && !searched->path.empty()) {
    const std::string prefix = NativePathSyntax().WithTrailingSeparator(searched->path);
    const std::string folder_slash = NativePathSyntax().WithTrailingSeparator(folder);
    if (folder_slash.starts_with(prefix)) {
      UniqueHandle root;
      if (SysResult opened = OpenFolderForCalls(searched->path, &root); !opened.ok()) return opened;
      if (searched->known) {
        FileId now;
        if (SysResult id = IdentityOf(root.get(), &now); !id.ok()) return id;
        if (!(now == searched->id)) {
          *replaced = true;
          return SysResult::Ok();
        }
      }
      return OpenFolderBelow(root.get(), std::string_view(folder_slash).substr(prefix.size()), out);
    }
  }
  return OpenFolderForCalls(folder, out);
}

// Whether `name` in `folder` is, right now, the file `id`.
bool Holds(NativeHandle folder, const char* name, const FileId& id) {
  bool is_folder = false;
  FileId found;
  return LookUp(folder, name, &is_folder, &found).ok() && !is_folder && found == id;
}

// Gives the confirmed file `name` of `folder`, whose identity is `listed`,
// the free short name `target`, never replacing any other file.
SysResult MoveToShortName(NativeHandle folder, const std::string& name, const char* target,
                          const FileId& listed, const DeletionHooks& hooks) {
  SysResult renamed = RenameNoReplace(folder, name.c_str(), target);
  if (renamed.ok() || (renamed.error != EINVAL && renamed.error != ENOSYS)) return renamed;

  // No rename that refuses to replace: a hard link refuses an existing target
  // as well, and the old name goes once the new one holds the file.
  SysResult linked = LinkNoReplace(folder, name.c_str(), target);
  if (linked.ok()) {
    if (hooks.after_link) hooks.after_link(folder, target);
    // Another process may have put an unconfirmed file under the old name in
    // the meantime; that file is left alone, and the confirmed one now has
    // only its short name.
    if (!Holds(folder, name.c_str(), listed)) return SysResult::Ok();
    if (SysResult removed = RemoveFile(folder, name.c_str()); !removed.ok()) {
      if (Holds(folder, target, listed)) RemoveFile(folder, target);  // back to its one name
      removed.call = "unlinkat";
      return removed;
    }
    return SysResult::Ok();
  }
  if (linked.error != EPERM && linked.error != EOPNOTSUPP && linked.error != EMLINK) return linked;

  // No hard links either: reserve the short name by creating it (which fails
  // when it is taken), then rename over the reservation, the one file that a
  // plain rename may replace here. The reservation is held open, so a file
  // put in its place cannot have its identity.
  UniqueHandle reservation;
  FileId reserved;
  if (SysResult created = CreateExclusive(folder, target, &reservation, &reserved); !created.ok())
    return created;
  if (hooks.after_reserve) hooks.after_reserve(folder, target);
  if (!Holds(folder, target, reserved)) return SysResult::Failure(EEXIST, "renameat", name);
  SysResult moved = RenameReplacing(folder, name.c_str(), target);
  if (!moved.ok() && Holds(folder, target, reserved)) RemoveFile(folder, target);
  return moved;
}

}  // namespace

void DeleteListedPath(std::string_view path, DeletionPrompt& prompt, const DeletionHooks& hooks,
                      const SearchedFolder* searched) {
  std::string folder_path;
  std::string name;
  const bool splits = SplitEntryPath(NativePathSyntax(), path, &folder_path, &name);

  // The confirmed file is the one the path names while the question is
  // asked: another put in its place before the answer is never deleted.
  FileId asked_about;
  bool asked_known = false;
  if (splits && CheckPathForCalls(path).ok()) {
    UniqueHandle folder;
    bool replaced = false;
    bool is_folder = false;
    asked_known = OpenEntryFolder(folder_path, searched, &folder, &replaced).ok() && !replaced &&
                  LookUp(folder.get(), name.c_str(), &is_folder, &asked_about).ok() && !is_folder;
  }

  if (!prompt.Confirm(path)) return;

  if (!splits) {
    prompt.Refused();
    return;
  }
  // A path the system would take for a shorter one is never acted on.
  if (SysResult usable = CheckPathForCalls(path); !usable.ok()) {
    usable.path = std::string(path);
    prompt.Failed(usable);
    return;
  }

  UniqueHandle folder;
  bool replaced = false;
  if (SysResult opened = OpenEntryFolder(folder_path, searched, &folder, &replaced); !opened.ok()) {
    opened.path = std::string(path);
    prompt.Failed(opened);
    return;
  }
  if (replaced) {
    prompt.SearchedFolderReplaced();
    return;
  }

  // The entry must still be a file: a folder put in its place is never moved.
  bool is_folder = false;
  FileId listed;
  if (SysResult found = LookUp(folder.get(), name.c_str(), &is_folder, &listed); !found.ok()) {
    found.path = std::string(path);
    prompt.Failed(found);
    return;
  }
  if (is_folder) {
    prompt.Failed(SysResult::Failure(EISDIR, "fstatat", std::string(path)));
    return;
  }
  if (asked_known && !(listed == asked_about)) {
    prompt.Failed(SysResult::Failure(EEXIST, "fstatat", std::string(path)));
    return;
  }

  // The folder's identity, for the removal of the folders the deletion
  // empties: a folder put in its place afterwards is never taken for it.
  FileId folder_id;
  IdentityOf(folder.get(), &folder_id);

  for (const char c : kShortNames) {
    const char target[2] = {c, '\0'};
    bool taken_by_folder = false;
    FileId taken;
    // A name held by anything, a folder included, is taken.
    if (LookUp(folder.get(), target, &taken_by_folder, &taken).ok()) continue;

    if (hooks.before_rename) hooks.before_rename(folder.get(), target);
    if (SysResult renamed = MoveToShortName(folder.get(), name, target, listed, hooks);
        !renamed.ok()) {
      // Taken since the test above: the next name is tried, nothing replaced.
      if (renamed.error == EEXIST) continue;
      renamed.path = std::string(path);
      prompt.Failed(renamed);
      return;
    }
    if (hooks.after_rename) hooks.after_rename(folder.get(), target);

    // Delete what was renamed, and only that.
    SysResult removed = RemoveFileThatIs(folder.get(), target, listed);
    if (removed.ok()) {
      prompt.Deleted(folder_id);
      return;
    }
    removed.path = std::string(path);
    // Another file in its place: the confirmed one is no longer there, and
    // whatever holds the short name now is not the user's concern here.
    if (!Holds(folder.get(), target, listed)) {
      prompt.Failed(removed);
      return;
    }
    // The file is given its former name back, never replacing a file that
    // took that name meanwhile.
    if (hooks.before_restore) hooks.before_restore(folder.get(), target);
    if (MoveToShortName(folder.get(), target, name.c_str(), listed, {}).ok()) {
      prompt.Failed(removed);
      return;
    }
    const std::string short_path = std::string(path.substr(0, path.size() - name.size())) + target;
    prompt.FailedUnderShortName(removed, short_path);
    return;
  }
  prompt.NoFreeName();
}

std::size_t RemoveEmptiedFolders(const SearchedFolder& searched,
                                 const std::vector<EmptiedFolder>& folders) {
  if (searched.path.empty() || !searched.known) return 0;
  UniqueHandle root;
  FileId now;
  if (!OpenFolderForCalls(searched.path, &root).ok() || !IdentityOf(root.get(), &now).ok() ||
      !(now == searched.id)) {
    return 0;
  }
  const std::string prefix = NativePathSyntax().WithTrailingSeparator(searched.path);
  const char separator = NativePathSyntax().primary_separator();

  // The components of each folder below the searched one, with the identity
  // of the deepest; deepest first.
  struct Chain {
    std::vector<std::string> components;
    FileId id;
    bool operator==(const Chain&) const = default;
  };
  std::vector<Chain> chains;
  for (const EmptiedFolder& folder : folders) {
    const std::string below = NativePathSyntax().WithTrailingSeparator(folder.path);
    if (!below.starts_with(prefix)) continue;
    Chain chain{{}, folder.id};
    bool usable = true;
    for (std::size_t pos = prefix.size(); pos < below.size();) {
      std::size_t end = below.find(separator, pos);
      if (end == std::string::npos) end = below.size();
      std::string component = below.substr(pos, end - pos);
      pos = end + 1;
      if (component.empty() || component == ".") continue;
      if (component == "..") usable = false;
      chain.components.push_back(std::move(component));
    }
    if (usable && !chain.components.empty()) chains.push_back(std::move(chain));
  }
  std::sort(chains.begin(), chains.end(), [](const Chain& a, const Chain& b) {
    if (a.components.size() != b.components.size())
      return a.components.size() > b.components.size();
    if (a.components != b.components) return a.components < b.components;
    return a.id.device != b.id.device ? a.id.device < b.id.device : a.id.inode < b.id.inode;
  });
  chains.erase(std::unique(chains.begin(), chains.end()), chains.end());

  std::size_t removed = 0;
  for (const Chain& chain : chains) {
    const std::vector<std::string>& names = chain.components;
    // levels[i] holds the folder of names[i]: the searched folder, then each
    // component below it, opened without following a link; ids[i] is the
    // identity of names[i].
    std::vector<UniqueHandle> levels(1);
    if (!OpenFolderBelow(root.get(), {}, &levels[0]).ok()) continue;
    std::vector<FileId> ids(names.size());
    ids.back() = chain.id;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
      UniqueHandle next;
      if (!OpenFolderBelow(levels.back().get(), names[i], &next).ok() ||
          !IdentityOf(next.get(), &ids[i]).ok()) {
        break;
      }
      levels.push_back(std::move(next));
    }
    if (levels.size() != names.size()) continue;
    for (std::size_t i = names.size(); i-- > 0;) {
      // A folder held open here would stay until that handle closes, and
      // its parent would not be empty yet.
      if (i + 1 < levels.size()) levels[i + 1].reset();
      if (!RemoveEmptyFolderThatIs(levels[i].get(), names[i].c_str(), ids[i]).ok()) break;
      // Only what is really gone counts: another program may hold the folder
      // open, and the system then removes it only when that one lets go.
      bool is_folder = false;
      FileId still;
      if (LookUp(levels[i].get(), names[i].c_str(), &is_folder, &still).error != ENOENT) break;
      ++removed;
    }
  }
  return removed;
}

}  // namespace zorvel
