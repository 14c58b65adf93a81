// Builds the tree the search benchmark lists: FOLDERS folders of FILES empty
// files each (1,000 x 1,000 unless told otherwise), the folders "d0000" and
// on, the file names 20 to 40 bytes of letters and digits in mixed case,
// pseudo-random but the same on every run.
//
//   make_bench_tree ROOT [FOLDERS FILES]
//
// How a tree is reused, made, completed, checked and marked: tree_maker.h.
#include <string>

#include "bench_support.h"
#include "tree_maker.h"

int main(int argc, char** argv) {
  const zorvel::bench::TreeLayout layout{
      .program = "make_bench_tree",
      .marker_title = "zorvel bench tree v1",
      .seed = 0x5a6f7276656c3031,  // fixed: the tree is the same on every run
      .folder_name = [](long folder,
                        long /*folders*/) { return zorvel::bench::NumberedFolder(folder); },
      .file_name = zorvel::bench::RandomName,
  };
  return zorvel::bench::MakeTree(argc, argv, layout);
}
