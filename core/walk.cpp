#include "core/walk.h"

#include <string>
#include <vector>

namespace zorvel {

namespace {

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

// One open folder of the walk and the length of its path (with the trailing
// separator) in the shared path buffer.
struct Level {
  DirectoryListing listing;
  std::size_t prefix_length;
};

}  // namespace

void WalkFolder(std::string_view folder, WalkSink& sink, FileId* listed) {
  const char separator = NativePathSyntax().primary_separator();
  std::string path;           // the entry being handled; levels share it
  std::vector<Level> levels;  // destroyed on any exit, closing every folder

  // Makes the opened folder the innermost level, or reports why it cannot be
  // listed. `path` holds the folder's path with its trailing separator.
  auto enter = [&](SysResult opened, UniqueHandle folder) {
    if (opened.ok()) {
      DirectoryListing listing(std::move(folder));
      if (listing.ok()) {
        levels.push_back(Level{std::move(listing), path.size()});
        return true;
      }
      std::string folder_path = std::move(opened.path);
      opened = listing.error();
      opened.path = std::move(folder_path);
    }
    sink.FolderError(opened);
    return false;
  };

  // One step of the innermost folder is done: yield and poll. A cancel ends
  // that folder, whose own entry in its parent is then a finished step too;
  // the parent polls again, finds the flag consumed and goes on.
  auto finish_step = [&] {
    while (!levels.empty() && sink.YieldAndTakeCancel()) levels.pop_back();
  };

  {
    UniqueHandle fd;
    SysResult opened = OpenDirectory(folder, &fd);
    opened.path = std::string(folder);
    path = NativePathSyntax().WithTrailingSeparator(folder);
    if (opened.ok() && listed != nullptr) {
      if (SysResult id = IdentityOf(fd.get(), listed); !id.ok()) *listed = FileId{};
    }
    if (!enter(std::move(opened), std::move(fd))) return;
  }

  while (!levels.empty()) {
    Level& level = levels.back();
    path.resize(level.prefix_length);
    std::string_view name;
    bool is_directory = false;
    if (!level.listing.Next(&name, &is_directory)) {
      // The end of the listing or a failed read: this folder is done.
      levels.pop_back();
      if (!levels.empty()) finish_step();
      continue;
    }
    if (!IsDotOrDotDot(name)) {
      path.append(name);
      if (!is_directory) {
        sink.AddEntry(path);
      } else if (sink.IncludeSubfolders()) {
        UniqueHandle fd;
        SysResult opened =
            OpenSubdirectory(level.listing.handle(), path.c_str() + path.size() - name.size(), &fd);
        opened.path = path;
        path.push_back(separator);
        // A folder that opened becomes the innermost level; this step of its
        // parent finishes when it has been walked.
        if (enter(std::move(opened), std::move(fd))) continue;
      }
    }
    finish_step();
  }
}

}  // namespace zorvel
