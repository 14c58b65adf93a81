// The seam of the file manager, the same for every toolkit.
#include "ui/vcl/shell.h"

namespace zorvel::vcl {

namespace {

FileManager* installed = nullptr;

}  // namespace

FileManager& CurrentFileManager() {
  return installed != nullptr ? *installed : NativeFileManager();
}

void SetFileManager(FileManager* manager) { installed = manager; }

}  // namespace zorvel::vcl
