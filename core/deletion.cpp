#include "core/deletion.h"

#include <cerrno>
#include <string>

#include "core/path_syntax.h"

namespace zorvel {

namespace {

// Opens the folder `folder` of an entry found under `searched`: the searched
// folder as its text says, the rest without following links.
SysResult OpenEntryFolder(const std::string& folder, std::string_view searched, UniqueFd* out) {
  if (!searched.empty()) {
    const std::string prefix = NativePathSyntax().WithTrailingSeparator(searched);
    const std::string folder_slash = NativePathSyntax().WithTrailingSeparator(folder);
    if (folder_slash.starts_with(prefix)) {
      UniqueFd root;
      if (SysResult opened = OpenFolderForCalls(searched, &root); !opened.ok()) return opened;
      return OpenFolderBelow(root.get(), std::string_view(folder_slash).substr(prefix.size()), out);
    }
  }
  return OpenFolderForCalls(folder, out);
}

}  // namespace

void DeleteListedPath(std::string_view path, DeletionPrompt& prompt, const DeletionHooks& hooks,
                      std::string_view searched) {
  if (!prompt.Confirm(path)) return;

  std::string folder;
  std::string name;
  if (!SplitEntryPath(NativePathSyntax(), path, &folder, &name)) {
    prompt.Refused();
    return;
  }

  UniqueFd folder_fd;
  if (SysResult opened = OpenEntryFolder(folder, searched, &folder_fd); !opened.ok()) {
    opened.path = std::string(path);
    prompt.Failed(opened);
    return;
  }

  // The entry must still be a file: a folder put in its place is never moved.
  bool is_folder = false;
  FileId listed;
  if (SysResult found = LookUp(folder_fd.get(), name.c_str(), &is_folder, &listed); !found.ok()) {
    prompt.Failed(SysResult::Failure(found.error, "fstatat", std::string(path)));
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
    if (LookUp(folder_fd.get(), target, &taken_by_folder, &taken).ok() && !taken_by_folder)
      continue;

    if (hooks.before_rename) hooks.before_rename(folder_fd.get(), target);
    if (SysResult renamed = RenameNoReplace(folder_fd.get(), name.c_str(), target); !renamed.ok()) {
      renamed.path = std::string(path);
      prompt.Failed(renamed);
      return;
    }
    if (hooks.after_rename) hooks.after_rename(folder_fd.get(), target);

    // Delete what was renamed, and only that.
    FileId renamed_id;
    SysResult check = LookUp(folder_fd.get(), target, &is_folder, &renamed_id);
    if (check.ok() && (is_folder || !(renamed_id == listed)))
      check = SysResult::Failure(EEXIST, "fstatat", target);
    if (!check.ok()) {
      prompt.Failed(check);
      return;
    }
    if (SysResult removed = RemoveFile(folder_fd.get(), target); !removed.ok()) {
      prompt.Failed(removed);
      return;
    }
    prompt.Deleted();
    return;
  }
  prompt.NoFreeName();
}

}  // namespace zorvel
