// Rows for a file list under test: texts held in a vector, in the order the
// list shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/vcl/controls.h"

namespace zorvel::test {

class ListedRows : public vcl::TFileListSource {
 public:
  std::vector<std::string> rows;
  int RowCount() const override { return static_cast<int>(rows.size()); }
  EntryView RowText(int row) const override {
    return std::string_view(rows[static_cast<std::size_t>(row)]);
  }
};

}  // namespace zorvel::test
