// Builds the tree the selection benchmark lists: like make_bench_tree's,
// FOLDERS folders of FILES empty files each (1,000 x 1,000 unless told
// otherwise), but with names the selection rules have something to find in:
//
//   - file names are 20 to 40 bytes of letters and digits in mixed case,
//     followed by an extension drawn per file: one file in 7 a music
//     extension (one of the 19 of the default music list, each letter in
//     either case), the rest ".txt", ".jpg", ".mp4", ".tar.gz", near misses
//     of the music list (".mp33", ".mp", ".wav~", ".aiffx", ".m4", ".mp3.txt")
//     or no extension at all;
//   - one folder in 100 has a long name, 160 to 250 bytes (growing with the
//     folder's number), so that the full paths of its files fall on both
//     sides of 256 bytes for the roots the benchmark uses;
//   - one folder in 50 has a name ending in ".mp3" or ".wav": the extension
//     of a folder is not that of the files in it.
//
// Pseudo-random but the same on every run.
//
//   make_select_tree ROOT [FOLDERS FILES]
//
// A finished tree is marked by the file ROOT.complete beside it. A run that
// finds the marker, with the same layout and the tree's folders in place,
// reuses the tree and creates nothing. Otherwise the tree is created, or
// completed in place after an interrupted run, checked entry by entry count,
// and then marked.
//
// Folders and files are made with mkdirat/openat on descriptors, split over
// the machine's cores.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::uint64_t kSeed = 0x5a6f7276656c5345;  // fixed: the tree is the same on every run
constexpr int kMinNameLength = 20;
constexpr int kMaxNameLength = 40;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kAlphabetSize = sizeof(kAlphabet) - 1;

// One file in kMusicEvery gets a music extension.
constexpr int kMusicEvery = 7;
constexpr const char* kMusicExtensions[] = {".wav", ".wma", ".mp3", ".ogg", ".tta", ".ape", ".mid",
                                            ".midi", ".aif", ".aiff", ".au", ".m4a", ".ac3", ".aac",
                                            ".mpa", ".ra", ".rma", ".rmp", ".mka"};
// The other files' endings; "" is a name without extension. Near misses of
// the music list are in it on purpose.
constexpr const char* kOtherEndings[] = {"",     ".txt", ".jpg", ".mp4",  ".tar.gz", ".mp33",
                                         ".mp",  ".wav~", ".aiffx", ".m4", ".mp3.txt", ".TXT"};

constexpr long kLongFolderEvery = 100;
constexpr long kDottedFolderEvery = 50;
constexpr int kMinLongFolder = 160;
constexpr int kMaxLongFolder = 250;

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

// "d0000" and so on; a long name for one folder in kLongFolderEvery, a name
// ending in a music extension for one in kDottedFolderEvery.
std::string FolderName(long folder, long folders) {
  char name[32];
  std::snprintf(name, sizeof name, "d%04ld", folder);
  std::string text = name;
  if (folder % kLongFolderEvery == kLongFolderEvery - 1) {
    const long long_folders = std::max(1L, folders / kLongFolderEvery);
    const long nth = folder / kLongFolderEvery;
    const int length = kMinLongFolder +
                       static_cast<int>((kMaxLongFolder - kMinLongFolder) * nth / std::max(1L, long_folders - 1));
    text += '-';
    for (int i = 0; static_cast<int>(text.size()) < length; ++i) text += static_cast<char>('a' + i % 26);
  } else if (folder % kDottedFolderEvery == kDottedFolderEvery / 2) {
    text += (folder / kDottedFolderEvery) % 2 == 0 ? ".mp3" : ".wav";
  }
  return text;
}

// `ending` with each letter upper-cased or not, as the generator says.
std::string MixedCase(const char* ending, std::uint64_t& state) {
  std::string text = ending;
  const std::uint64_t bits = SplitMix64(state);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Half the music names keep the list's lower case; the rest mix.
    if ((bits & 1) == 0) break;
    if ((bits >> (i + 1)) & 1) text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  }
  return text;
}

// The names of one folder's files, distinct, from a generator seeded by the
// folder's number only, so any folder can be made on its own.
std::vector<std::string> FileNames(long folder, long files) {
  std::uint64_t state = kSeed ^ (static_cast<std::uint64_t>(folder) * 0x2545f4914f6cdd1d);
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(files));
  std::unordered_set<std::string> seen;
  seen.reserve(static_cast<std::size_t>(files) * 2);
  while (static_cast<long>(names.size()) < files) {
    const int length = kMinNameLength + static_cast<int>(SplitMix64(state) % (kMaxNameLength - kMinNameLength + 1));
    std::string name(static_cast<std::size_t>(length), ' ');
    for (char& c : name) c = kAlphabet[SplitMix64(state) % kAlphabetSize];
    if (SplitMix64(state) % kMusicEvery == 0) {
      constexpr std::size_t kCount = sizeof kMusicExtensions / sizeof kMusicExtensions[0];
      name += MixedCase(kMusicExtensions[SplitMix64(state) % kCount], state);
    } else {
      constexpr std::size_t kCount = sizeof kOtherEndings / sizeof kOtherEndings[0];
      name += kOtherEndings[SplitMix64(state) % kCount];
    }
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}

// Entries of the open folder `fd` other than "." and "..", or -1.
long CountEntries(int dir_fd, const char* name) {
  const int fd = ::openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return -1;
  }
  long count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
  }
  ::closedir(dir);
  return count;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return in ? text.str() : std::string();
}

bool MakeDirectories(const std::string& path) {
  std::string partial;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    partial = path.substr(0, end);
    if (!partial.empty() && ::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "make_select_tree: mkdir %s: %s\n", partial.c_str(), std::strerror(errno));
      return false;
    }
    pos = end + 1;
  }
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: make_select_tree ROOT [FOLDERS FILES]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) return Usage();
  std::string root = argv[1];
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  long folders = 1000;
  long files = 1000;
  if (argc == 4) {
    folders = std::strtol(argv[2], nullptr, 10);
    files = std::strtol(argv[3], nullptr, 10);
    if (folders <= 0 || folders > 10000 || files <= 0 || files > 100000) return Usage();
  }

  const std::string marker = root + ".complete";
  char layout_text[128];
  std::snprintf(layout_text, sizeof layout_text, "zorvel select tree v1: %ld folders x %ld files\n", folders,
                files);
  const std::string layout = layout_text;

  if (ReadFile(marker) == layout) {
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
  if (!MakeDirectories(root)) return 1;
  const int root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) {
    std::fprintf(stderr, "make_select_tree: open %s: %s\n", root.c_str(), std::strerror(errno));
    return 1;
  }

  std::printf("tree: making %s (%ld folders x %ld files)...\n", root.c_str(), folders, files);
  std::fflush(stdout);
  const auto start = std::chrono::steady_clock::now();
  std::atomic<long> next_folder{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (long folder = next_folder++; folder < folders && !failed; folder = next_folder++) {
      const std::string name = FolderName(folder, folders);
      if (::mkdirat(root_fd, name.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "make_select_tree: mkdir %s/%s: %s\n", root.c_str(), name.c_str(),
                     std::strerror(errno));
        failed = true;
        return;
      }
      const int dir_fd = ::openat(root_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir_fd < 0) {
        std::fprintf(stderr, "make_select_tree: open %s/%s: %s\n", root.c_str(), name.c_str(),
                     std::strerror(errno));
        failed = true;
        return;
      }
      for (const std::string& file : FileNames(folder, files)) {
        const int fd = ::openat(dir_fd, file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
          std::fprintf(stderr, "make_select_tree: create %s/%s/%s: %s\n", root.c_str(), name.c_str(),
                       file.c_str(), std::strerror(errno));
          failed = true;
          break;
        }
        ::close(fd);
      }
      ::close(dir_fd);
    }
  };
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  if (failed) return 1;

  // A tree completed in place may hold more than this layout: check counts.
  bool exact = CountEntries(root_fd, ".") == folders;
  for (long folder = 0; exact && folder < folders; ++folder) {
    exact = CountEntries(root_fd, FolderName(folder, folders).c_str()) == files;
  }
  ::close(root_fd);
  if (!exact) {
    std::fprintf(stderr, "make_select_tree: %s holds entries of another layout; remove it and run again\n",
                 root.c_str());
    return 1;
  }

  std::ofstream out(marker, std::ios::trunc);
  out << layout;
  if (!out.flush()) {
    std::fprintf(stderr, "make_select_tree: cannot write %s\n", marker.c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("tree: made in %.1f s\n", seconds);
  return 0;
}
