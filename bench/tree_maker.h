// The run of a tree maker (make_bench_tree, make_select_tree): FOLDERS
// folders of FILES empty files each (1,000 x 1,000 unless told otherwise),
// named by the maker's layout, pseudo-random but the same on every run.
//
//   MAKER ROOT [FOLDERS FILES]
//
// A finished tree is marked by the file ROOT.complete beside it (inside it,
// the marker would be one more file to list). A run that finds the marker,
// with the same layout and the tree's folders in place, reuses the tree and
// creates nothing. Otherwise the tree is created, or completed in place after
// an interrupted run, checked entry by entry count, and then marked.
//
// Folders and files are made with mkdirat/openat on descriptors, split over
// the machine's cores.
#pragma once

#include <cstdint>
#include <string>

namespace zorvel::bench {

struct TreeLayout {
  const char* program;  // the maker's name, in its messages
  // The first line of the marker, before ": FOLDERS folders x FILES files";
  // a new layout needs a new one.
  const char* marker_title;
  // The generator of folder n's file names starts from `seed` and n only, so
  // any folder can be made on its own.
  std::uint64_t seed;
  // The name of folder `folder` of `folders`.
  std::string (*folder_name)(long folder, long folders);
  // One file name drawn from `state`; a name drawn again in the same folder
  // is dropped and another drawn.
  std::string (*file_name)(std::uint64_t& state);
};

// "d0000", "d0001" and so on: folder `folder`'s name in the plain layout.
std::string NumberedFolder(long folder);

// The whole of a tree maker's main(): its exit code.
int MakeTree(int argc, char** argv, const TreeLayout& layout);

}  // namespace zorvel::bench
