// Deleting one listed file: confirm, rename it inside its own folder to the
// first free one-character name, delete it under that name, report.
//
// The folder part of the path is resolved through directory descriptors, so
// no path length limit applies. Nothing is ever replaced: the rename refuses
// an existing target, and the file deleted is the very one renamed (same
// device and inode), never another that took its place.
#pragma once

#include <functional>
#include <string_view>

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
  // The file is gone.
  virtual void Deleted() = 0;
  // A call failed: the rename (the file keeps its name) or the delete (the
  // file stays under its one-character name).
  virtual void Failed(const SysResult& failure) = 0;
  // Every one-character name of the folder is taken: the file is untouched.
  virtual void NoFreeName() = 0;
  // The path names nothing a file call can act on (empty, a NUL byte, no file
  // name): the file system was not touched.
  virtual void Refused() = 0;
};

// Points at which tests step in between the calls; the program passes none.
struct DeletionHooks {
  std::function<void(int folder_fd, std::string_view target)> before_rename;
  std::function<void(int folder_fd, std::string_view target)> after_rename;
};

// Runs the whole sequence for the entry `path`. Every outcome is reported
// through `prompt`; a No ends it silently.
//
// `searched` is the folder the entry was found under (empty when unknown).
// The folders between it and the file are then opened without following
// links, so a folder replaced by a link since the search cannot redirect the
// deletion out of the searched tree: that is reported, and nothing changes.
void DeleteListedPath(std::string_view path, DeletionPrompt& prompt,
                      const DeletionHooks& hooks = {}, std::string_view searched = {});

}  // namespace zorvel
