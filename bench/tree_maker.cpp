/*
 * Builds a benchmark tree of empty files for a tree maker's main(). MakeTree reads ROOT and the
 * optional counts. It reuses the tree when the marker file beside ROOT holds the same layout text
 * and ROOT holds that many folders. Otherwise worker threads create the folders and files, each
 * claiming folder numbers from a shared atomic counter. Each folder's file names come from
 * FileNames, seeded by the layout seed and the folder number alone, so the workers share no naming
 * state. The marker is written only after every entry count checks out, so its presence stands for
 * a finished tree.
 */
#include "tree_maker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace zorvel::bench {

namespace {

// Returns the whole text of `path`, or an empty string when it cannot be opened or read, so a
// missing marker compares unequal to any marker text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

// Creates each prefix of `path` that ends before a '/', then the whole path, like mkdir -p: for
// "a/b" it makes "a", then "a/b". An existing folder (EEXIST) is accepted. A leading '/' gives an
// empty prefix, which is skipped. The first other error prints a message and returns false.
bool MakeDirectories(const char* program, const std::string& path) {
  std::string partial;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    partial = path.substr(0, end);
    if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "%s: mkdir %s: %s\n", program, partial.c_str(), std::strerror(errno));
      return false;
    }
    // After the last piece pos goes past path.size(), which ends the loop once the full path has
    // been made.
    pos = end + 1;
  }
  return true;
}

// The names of folder `folder`'s files.
std::vector<std::string> FileNames(const TreeLayout& layout, long folder, long files) {
  // Mixing the folder number into the seed makes each folder's names independent of the other
  // folders, so threads can make folders in any order and a rerun draws the same names.
  return DistinctNames(layout.seed ^ (static_cast<std::uint64_t>(folder) * 0x2545f4914f6cdd1d),
                       files, layout.file_name);
}

}  // namespace

// Zero-padded to four digits: folder 7 becomes "d0007", while 12345 needs five digits and becomes
// "d12345", which the 32-byte buffer holds.
std::string NumberedFolder(long folder) {
  char name[32];
  std::snprintf(name, sizeof name, "d%04ld", folder);
  return name;
}

int MakeTree(int argc, char** argv, const TreeLayout& layout) {
  const char* const program = layout.program;
  const std::string usage = std::string(program) + " ROOT [FOLDERS FILES]";
  // Only ROOT alone, or ROOT with both counts, is accepted; anything else prints the usage.
  if (argc != 2 && argc != 4) return Usage(usage.c_str());
  const std::string root = WithoutTrailingSlashes(argv[1]);
  long folders = 1000;
  long files = 1000;
  if (argc == 4) {
    folders = std::strtol(argv[2], nullptr, 10);
    files = std::strtol(argv[3], nullptr, 10);
    // Counts outside 1..10,000 folders or 1..100,000 files are usage errors, and so is text strtol
    // cannot read, which gives 0.
    if (folders <= 0 || folders > 10000 || files <= 0 || files > 100000)
      return Usage(usage.c_str());
  }

  // The marker sits beside ROOT, not inside it: for ROOT /tmp/t it is /tmp/t.complete.
  const std::string marker = root + ".complete";
  char layout_text[128];
  std::snprintf(layout_text, sizeof layout_text, "%s: %ld folders x %ld files\n",
                layout.marker_title, folders, files);
  const std::string marker_text = layout_text;

  // Reuse needs the exact marker text, so a change of counts or title rebuilds the tree. It also
  // needs ROOT to hold exactly `folders` entries; the files inside the folders are not counted on
  // this path.
  if (ReadFile(marker) == marker_text) {
    const int root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd >= 0) {
      const long found = CountEntries(root_fd, ".");
      ::close(root_fd);
      if (found == folders) {
        std::printf("tree: reusing %s (%ld folders x %ld files)\n", root.c_str(), folders, files);
        return 0;
      }
    }
    std::printf("tree: the marker %s does not match the tree; making it again\n", marker.c_str());
  }
  ::unlink(marker.c_str());

  ::umask(022);  // the search must be able to list every folder
  // The marker was unlinked just before this, so a run interrupted from here on leaves no marker
  // that claims a finished tree.
  if (!MakeDirectories(program, root)) return 1;
  const int root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) {
    std::fprintf(stderr, "%s: open %s: %s\n", program, root.c_str(), std::strerror(errno));
    return 1;
  }

  std::printf("tree: making %s (%ld folders x %ld files)...\n", root.c_str(), folders, files);
  std::fflush(stdout);
  const Clock::time_point start = Clock::now();
  // Each worker takes the next unclaimed folder number with an atomic increment, so every folder
  // goes to exactly one thread. Once `failed` is set, each worker stops after its current folder.
  std::atomic<long> next_folder{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (long folder = next_folder++; folder < folders && !failed; folder = next_folder++) {
      const std::string name = layout.folder_name(folder, folders);
      // EEXIST is accepted, and files are opened with O_CREAT but without O_EXCL, so a tree from
      // an interrupted run is completed in place rather than refused.
      if (::mkdirat(root_fd, name.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "%s: mkdir %s/%s: %s\n", program, root.c_str(), name.c_str(),
                     std::strerror(errno));
        failed = true;
        return;
      }
      const int dir_fd = ::openat(root_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir_fd < 0) {
        std::fprintf(stderr, "%s: open %s/%s: %s\n", program, root.c_str(), name.c_str(),
                     std::strerror(errno));
        failed = true;
        return;
      }
      for (const std::string& file : FileNames(layout, folder, files)) {
        const int fd =
            ::openat(dir_fd, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
          std::fprintf(stderr, "%s: create %s/%s/%s: %s\n", program, root.c_str(), name.c_str(),
                       file.c_str(), std::strerror(errno));
          failed = true;
          // This leaves only the file loop; dir_fd is still closed below, and the outer loop then
          // sees `failed`.
          break;
        }
        ::close(fd);
      }
      ::close(dir_fd);
    }
  };
  // hardware_concurrency may report 0 when the count is unknown, hence at least one worker.
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  if (failed) return 1;

  // A tree completed in place may hold more than this layout: check counts.
  bool exact = CountEntries(root_fd, ".") == folders;
  // Checks each folder's entry count only while all the counts before it matched.
  for (long folder = 0; exact && folder < folders; ++folder) {
    exact = CountEntries(root_fd, layout.folder_name(folder, folders).c_str()) == files;
  }
  ::close(root_fd);
  if (!exact) {
    std::fprintf(stderr, "%s: %s holds entries of another layout; remove it and run again\n",
                 program, root.c_str());
    return 1;
  }

  // Truncates any older marker. A failed flush exits 1, and a later run rebuilds the tree unless
  // the marker's text matches exactly.
  std::ofstream out(marker, std::ios::trunc);
  out << marker_text;
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot write %s\n", program, marker.c_str());
    return 1;
  }
  std::printf("tree: made in %.1f s\n", Seconds(start, Clock::now()));
  return 0;
}

}  // namespace zorvel::bench
