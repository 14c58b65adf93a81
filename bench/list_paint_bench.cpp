// The file list's repaint with one entry of 4.3 MB among short ones (17,000
// folders of 254-byte names), its rows at the left and scrolled to the far
// right, and the layout that measures the longest entry. Goal: every repaint
// and layout under 50 ms, whatever the entry's length.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/qt/file_list.h"

namespace {

class Rows : public zorvel::ui::FileRowsModel {
 public:
  std::vector<std::string> rows;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  zorvel::EntryView EntryText(int row) const override {
    return std::string_view(rows[static_cast<std::size_t>(row)]);
  }
  std::string_view LongestEntry() const override {
    return *std::max_element(rows.begin(), rows.end(),
                             [](const auto& a, const auto& b) { return a.size() < b.size(); });
  }
};

// The slowest of a few runs of `step`, in milliseconds.
template <typename Step>
double SlowestMs(Step step) {
  double slowest = 0;
  for (int run = 0; run < 5; ++run) {
    QElapsedTimer timer;
    timer.start();
    step();
    slowest = std::max(slowest, static_cast<double>(timer.nsecsElapsed()) / 1e6);
  }
  return slowest;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  auto* rows = new Rows;
  std::string deep = "/data";
  for (int level = 0; level < 17000; ++level)
    deep += "/" + std::string(254, static_cast<char>('a' + level % 26));
  for (int row = 0; row < 40; ++row) {
    if (row == 2) rows->rows.push_back(deep + "/file.txt");
    rows->rows.push_back("/data/short-" + std::to_string(row) + ".txt");
  }
  zorvel::ui::FileListBox box(nullptr, rows);
  box.resize(561, 153);
  box.show();
  QApplication::processEvents();
  std::printf("entry of %zu bytes among %zu rows\n", deep.size(), rows->rows.size());
  const double layout = SlowestMs([&] {
    box.doItemsLayout();
    QApplication::processEvents();
  });
  const double left = SlowestMs([&] { box.viewport()->repaint(); });
  box.horizontalScrollBar()->setValue(box.horizontalScrollBar()->maximum());
  QApplication::processEvents();
  const double right = SlowestMs([&] { box.viewport()->repaint(); });
  std::printf("layout %.1f ms, repaint at the left %.1f ms, at the far right %.1f ms (goal: 50)\n",
              layout, left, right);
  return std::max({layout, left, right}) <= 50 ? 0 : 1;
}
