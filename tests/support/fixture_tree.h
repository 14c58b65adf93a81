// Temporary folders and files on the real file system, for tests. Paths are
// the core's own: bytes on Linux, UTF-8 full paths with "\" on Windows, where
// every call takes the long-path form, so no path here is too long for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvel::test {

// The separator the core writes between a folder and its entries.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// A fresh folder under the system's temporary folder, removed (with all it
// holds, at any depth) when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's path, without a trailing separator.
  const std::string& path() const { return path_; }
  // path() + kSeparator + relative, each "/" of `relative` written as
  // kSeparator.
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

// The names in the folder `path`, "." and ".." left out, in no set order.
std::vector<std::string> ListNames(const std::string& path);

// Renames `from` to `to`, replacing nothing; throws when that fails.
void MovePath(const std::string& from, const std::string& to);

// Sets the last modification time of the file `path` (UTC).
void SetModifiedTime(const std::string& path, std::int64_t seconds, std::uint32_t nanoseconds);

// Builds a chain of `depth` nested folders named `name` inside `root`
// (through directory descriptors on Linux, so its length can pass PATH_MAX),
// puts a file `leaf` in the deepest one, and returns the file's full path.
std::string MakeDeepChain(const std::string& root, int depth, const std::string& name,
                          const std::string& leaf);

// Removes `path` and everything below it, through directory descriptors.
// A link (a reparse point on Windows) is removed itself, never followed.
void RemoveTree(const std::string& path);

// The number of open file descriptors (on Windows: handles) of this process.
int OpenDescriptorCount();

// The current folder, and a change of it.
std::string CurrentFolder();
void ChangeFolder(const std::string& path);

#ifdef _WIN32
// True when the program runs under Wine (ntdll exports wine_get_version).
bool IsWine();

// Makes `link` a reparse point to the existing folder `target` (both full
// paths), by the first means that works here. Returns the empty text when
// one was made, else why none could be made (each means tried and its
// outcome), for a skip.
std::string MakeFolderLink(const std::string& link, const std::string& target);

// The Unix path Wine gives the file `path`; empty outside Wine.
std::string UnixPathUnderWine(const std::string& path);

// The length of the longest full path a test below `folder` may make: far
// beyond the ordinary calls' 260 characters, and under Wine, whose calls all
// end in one Linux path, below Linux's 4,096 bytes for that path.
std::size_t LongestPathBelow(const std::string& folder);

// The path in the long-path form as UTF-16 ("\\?\" before a full path), as
// every fixture call takes it.
std::wstring LongPathW(const std::string& path);
#endif

}  // namespace zorvel::test
