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
// How a tree is reused, made, completed, checked and marked: tree_maker.h.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "bench_support.h"
#include "tree_maker.h"

namespace {

using zorvel::bench::SplitMix64;

// One file in kMusicEvery gets a music extension.
constexpr int kMusicEvery = 7;
constexpr const char* kMusicExtensions[] = {
    ".wav", ".wma", ".mp3", ".ogg", ".tta", ".ape", ".mid", ".midi", ".aif", ".aiff",
    ".au",  ".m4a", ".ac3", ".aac", ".mpa", ".ra",  ".rma", ".rmp",  ".mka"};
// The other files' endings; "" is a name without extension. Near misses of
// the music list are in it on purpose.
constexpr const char* kOtherEndings[] = {"",    ".txt",  ".jpg",   ".mp4", ".tar.gz",  ".mp33",
                                         ".mp", ".wav~", ".aiffx", ".m4",  ".mp3.txt", ".TXT"};

constexpr long kLongFolderEvery = 100;
constexpr long kDottedFolderEvery = 50;
constexpr int kMinLongFolder = 160;
constexpr int kMaxLongFolder = 250;

// "d0000" and so on; a long name for one folder in kLongFolderEvery, a name
// ending in a music extension for one in kDottedFolderEvery.
std::string FolderName(long folder, long folders) {
  std::string text = zorvel::bench::NumberedFolder(folder);
  if (folder % kLongFolderEvery == kLongFolderEvery - 1) {
    const long long_folders = std::max(1L, folders / kLongFolderEvery);
    const long nth = folder / kLongFolderEvery;
    const int length = kMinLongFolder + static_cast<int>((kMaxLongFolder - kMinLongFolder) * nth /
                                                         std::max(1L, long_folders - 1));
    text += '-';
    for (int i = 0; static_cast<int>(text.size()) < length; ++i)
      text += static_cast<char>('a' + i % 26);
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
    if ((bits >> (i + 1)) & 1)
      text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  }
  return text;
}

// A name of letters and digits and the ending drawn for it.
std::string FileName(std::uint64_t& state) {
  std::string name = zorvel::bench::RandomName(state);
  if (SplitMix64(state) % kMusicEvery == 0) {
    constexpr std::size_t kCount = sizeof kMusicExtensions / sizeof kMusicExtensions[0];
    name += MixedCase(kMusicExtensions[SplitMix64(state) % kCount], state);
  } else {
    constexpr std::size_t kCount = sizeof kOtherEndings / sizeof kOtherEndings[0];
    name += kOtherEndings[SplitMix64(state) % kCount];
  }
  return name;
}

}  // namespace

int main(int argc, char** argv) {
  const zorvel::bench::TreeLayout layout{
      .program = "make_select_tree",
      .marker_title = "zorvel select tree v1",
      .seed = 0x5a6f7276656c5345,  // fixed: the tree is the same on every run
      .folder_name = FolderName,
      .file_name = FileName,
  };
  return zorvel::bench::MakeTree(argc, argv, layout);
}
