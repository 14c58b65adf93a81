#include "core/walk.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/entry_store.h"

namespace zorvel {

namespace {

bool IsDotOrDotDot(std::string_view name) { return name == "." || name == ".."; }

// A name of a folder's listing in the level's name buffer; a folder's name
// is kept with the separator after it.
struct Item {
  std::uint32_t offset;
  std::uint32_t length;
  bool is_directory;
};

// One open folder of the walk and the length of its path (with the trailing
// separator) in the shared path buffer. Its names are read whole before any
// is handled, and handled in the file list's order: a folder's name sorts
// with the separator after it, so the entries of the whole walk come in the
// list's order (but for folders whose names differ only in case) and the
// list appends them instead of sorting them.
struct Level {
  DirectoryListing listing;
  std::size_t prefix_length;
  std::string names;
  std::vector<Item> items;
  std::size_t next = 0;
  bool read = false;

  std::string_view Name(const Item& item) const {
    return std::string_view(names).substr(item.offset, item.length);
  }
  void Sort() {
    std::sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
      return CompareEntries(Name(a), Name(b)) < 0;
    });
  }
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
        levels.push_back(Level{std::move(listing), path.size(), {}, {}, 0, false});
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
    if (!level.read) {
      std::string_view name;
      bool is_directory = false;
      if (level.listing.Next(&name, &is_directory)) {
        if (!IsDotOrDotDot(name)) {
          level.items.push_back(Item{static_cast<std::uint32_t>(level.names.size()),
                                     static_cast<std::uint32_t>(name.size() + is_directory),
                                     is_directory});
          level.names.append(name);
          if (is_directory) level.names.push_back(separator);
        }
        finish_step();
        continue;
      }
      // The end of the listing or a failed read: what was read is handled.
      level.read = true;
      level.Sort();
    }
    if (level.next == level.items.size()) {
      // This folder is done.
      levels.pop_back();
      if (!levels.empty()) finish_step();
      continue;
    }
    const Item item = level.items[level.next++];
    const std::string_view name = level.Name(item).substr(0, item.length - item.is_directory);
    path.append(name);
    if (!item.is_directory) {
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
    finish_step();
  }
}

}  // namespace zorvel
