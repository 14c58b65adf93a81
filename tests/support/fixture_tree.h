// Temporary folders and files on the real file system, for tests.
#pragma once

#include <string>
#include <string_view>

namespace zorvel::test {

// A fresh folder under the system's temporary folder, removed (with all it
// holds, at any depth) when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's path, without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string Join(std::string_view relative) const;

 private:
  std::string path_;
};

// Creates folder `path` and the folders above it that are missing.
void MakeDirs(const std::string& path);
// Writes `content` to the file `path`, creating missing folders above it.
void WriteFile(const std::string& path, std::string_view content = "");
// True when something (not following a final link) exists at `path`.
bool Exists(const std::string& path);

// The whole content of the file `path`, or "<missing>" when it cannot be
// opened.
std::string Contents(const std::string& path);

// Builds a chain of `depth` nested folders named `name` inside `root` with
// directory descriptors (so its length can pass PATH_MAX), puts a file
// `leaf` in the deepest one, and returns the file's full path.
std::string MakeDeepChain(const std::string& root, int depth, const std::string& name,
                          const std::string& leaf);

// Removes `path` and everything below it, through directory descriptors.
void RemoveTree(const std::string& path);

// The number of open file descriptors of this process.
int OpenDescriptorCount();

}  // namespace zorvel::test
