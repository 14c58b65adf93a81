// Rows for a file list under test: texts held in a vector, in the order the
// list shows them, each handed out whole or, as the entry store does, in two
// parts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui/vcl/controls.h"

namespace zorvel::test {

class ListedRows : public vcl::TFileListSource {
 public:
  std::vector<std::string> rows;
  // Where a row's folder part ends; a row without one is handed out whole.
  std::vector<std::size_t> splits;

  int RowCount() const override { return static_cast<int>(rows.size()); }
  EntryView RowText(int row) const override {
    const std::string_view text = rows[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(row) >= splits.size()) return text;
    const std::size_t split = splits[static_cast<std::size_t>(row)];
    return EntryView(text.substr(0, split), text.substr(split));
  }
};

}  // namespace zorvel::test
