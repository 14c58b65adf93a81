// The folder walk behind the search: lists every file under a folder, and the
// folders below it while the sink asks for them, one entry per step.
#pragma once

#include <string_view>

#include "core/path_syntax.h"
#include "core/platform.h"

namespace zorvel {

// What the walk hands its results to and asks its questions of.
class WalkSink {
 public:
  virtual ~WalkSink() = default;

  // A file's full path: the folder path, a separator, the name. May throw to
  // end the whole walk; every open folder is closed on the way out.
  virtual void AddEntry(std::string_view path) = 0;

  // Asked at every folder met: true to enter it, false to skip it.
  virtual bool IncludeSubfolders() = 0;

  // A folder could not be listed; the walk goes on without it.
  virtual void FolderError(const SysResult& failure) = 0;

  // Called after every entry, skipped ones included: lets the window breathe,
  // then returns true when a cancel was requested, which the sink consumes.
  // A cancel ends the walk of the folder being listed; its parent goes on.
  virtual bool YieldAndTakeCancel() = 0;
};

// Walks `folder` (used as given: relative texts are relative to the current
// folder). A "/" is ensured at the end of the folder path; "." and ".." are
// never listed; a symbolic link is listed as a file and never entered.
// Subfolders are opened through their parent's descriptor, so no path length
// limit applies below `folder`. When `listed` is given and the folder could
// be opened, stores the identity of the folder that was listed, so that a
// later step can tell whether the same text still names it.
//
// With `read_ahead`, worker threads open and read the folders the walk will
// enter next (a few at a time, in the walk's order) while it hands out the
// entries of the current one; the entries, their order, the errors and the
// questions to the sink are the same, and the sink is only ever called on
// the caller's thread. Each folder is then read whole before its first step.
// Nothing is read ahead when the sink declines subfolders as the walk begins.
//
// With `one_file_system`, a subfolder on another file system than `folder`
// (a mount point below it: another device, by the identity of the opened
// folder, one look per folder) is neither entered nor reported. Without it
// the walk enters every file system mounted below `folder` on Linux; on
// Windows a mounted volume is a reparse point, which is never entered.
void WalkFolder(std::string_view folder, WalkSink& sink, FileId* listed = nullptr,
                bool read_ahead = false, bool one_file_system = false);

}  // namespace zorvel
