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
  if (!prompt.Confirm(path)) return;

  std::string folder_path;
  std::string name;
  if (!SplitEntryPath(NativePathSyntax(), path, &folder_path, &name)) {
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

  for (const char c : kShortNames) {
    const char target[2] = {c, '\0'};
    bool taken_by_folder = false;
    FileId taken;
    // A name counts as taken only by something that is not a folder; a folder
    // of that name makes the rename below fail, which ends the deletion.
    if (LookUp(folder.get(), target, &taken_by_folder, &taken).ok() && !taken_by_folder) continue;

    if (hooks.before_rename) hooks.before_rename(folder.get(), target);
    if (SysResult renamed = MoveToShortName(folder.get(), name, target, listed, hooks);
        !renamed.ok()) {
      renamed.path = std::string(path);
      prompt.Failed(renamed);
      return;
    }
    if (hooks.after_rename) hooks.after_rename(folder.get(), target);

    // Delete what was renamed, and only that.
    if (SysResult removed = RemoveFileThatIs(folder.get(), target, listed); !removed.ok()) {
      prompt.Failed(removed);
      return;
    }
    prompt.Deleted();
    return;
  }
  prompt.NoFreeName();
}

std::size_t RemoveEmptiedFolders(const SearchedFolder& searched,
                                 const std::vector<std::string>& folders) {
  if (searched.path.empty() || !searched.known) return 0;
  UniqueHandle root;
  FileId now;
  if (!OpenFolderForCalls(searched.path, &root).ok() || !IdentityOf(root.get(), &now).ok() ||
      !(now == searched.id)) {
    return 0;
  }
  const std::string prefix = NativePathSyntax().WithTrailingSeparator(searched.path);
  const char separator = NativePathSyntax().primary_separator();

  // The components of each folder below the searched one, deepest first.
  std::vector<std::vector<std::string>> chains;
  for (const std::string& folder : folders) {
    const std::string below = NativePathSyntax().WithTrailingSeparator(folder);
    if (!below.starts_with(prefix)) continue;
    std::vector<std::string> chain;
    bool usable = true;
    for (std::size_t pos = prefix.size(); pos < below.size();) {
      std::size_t end = below.find(separator, pos);
      if (end == std::string::npos) end = below.size();
      std::string component = below.substr(pos, end - pos);
      pos = end + 1;
      if (component.empty() || component == ".") continue;
      if (component == "..") usable = false;
      chain.push_back(std::move(component));
    }
    if (usable && !chain.empty()) chains.push_back(std::move(chain));
  }
  std::sort(chains.begin(), chains.end(), [](const auto& a, const auto& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  chains.erase(std::unique(chains.begin(), chains.end()), chains.end());

  std::size_t removed = 0;
  for (const std::vector<std::string>& chain : chains) {
    // levels[i] holds the folder of chain[i]: the searched folder, then each
    // component below it, opened without following a link.
    std::vector<UniqueHandle> levels(1);
    if (!OpenFolderBelow(root.get(), {}, &levels[0]).ok()) continue;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      UniqueHandle next;
      if (!OpenFolderBelow(levels.back().get(), chain[i], &next).ok()) break;
      levels.push_back(std::move(next));
    }
    if (levels.size() != chain.size()) continue;
    for (std::size_t i = chain.size(); i-- > 0;) {
      if (!RemoveEmptyFolder(levels[i].get(), chain[i].c_str()).ok()) break;
      ++removed;
    }
  }
  return removed;
}

}  // namespace zorvel
