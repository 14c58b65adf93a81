// The file list's promises through the layer alone: rows from the store,
// selection kept as ranges that move with their rows when new rows are
// merged, the program's changes firing nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/listed_rows.h"
#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"

namespace zorvel::vcl {
namespace {

class FileListContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list = new TFileListBox(form.get());
    list->SetBounds(0, 0, 300, 200);
    list->SetSource(&store);
    list->OnClick = [this] { ++clicks; };
  }
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < list->Count(); ++row)
      if (list->Selected(row)) rows.push_back(row);
    return rows;
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>();
  test::ListedRows store;
  TFileListBox* list = nullptr;
  int clicks = 0;
};

TEST_F(FileListContractTest, TheSelectionIsSetAsRangesAndReadBack) {
  for (char c = '0'; c <= '9'; ++c) store.rows.push_back(std::string("f") + c);
  list->RowsInserted({});
  EXPECT_EQ(list->Count(), 10);
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(list->FirstSelected(), -1);
  list->SetRunsSelected({{1, 3}, {7, 7}}, true);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2, 3, 7}));
  EXPECT_EQ(list->FirstSelected(), 1);
  list->SetRunsSelected({{2, 7}}, false);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
  list->SetItemIndex(5);
  EXPECT_EQ(list->ItemIndex(), 5);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));  // the current row is not selected by it
  list->SelectAll();
  EXPECT_EQ(list->SelCount(), 10);
  list->ClearSelection();
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(clicks, 0);
}

TEST_F(FileListContractTest, MergedRowsMoveTheSelectionAndTheCurrentRowWithTheirRows) {
  store.rows = {"b", "d", "e", "g"};
  list->RowsInserted({});
  list->SetRunsSelected({{1, 2}}, true);  // "d", "e"
  list->SetItemIndex(3);                  // "g"
  // "a" before every row, "f" between "e" and "g", "dd" between "d" and "e":
  // how many old rows sort before each new row, in the new order.
  store.rows = {"a", "b", "d", "dd", "e", "f", "g"};
  list->RowsInserted({0, 2, 3});
  EXPECT_EQ(list->Count(), 7);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 4}));  // "d", "e"; "dd" is new, not selected
  EXPECT_EQ(list->ItemIndex(), 6);                      // "g"
  EXPECT_EQ(clicks, 0);
  list->RowsCleared();
  store.rows.clear();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(list->TopIndex(), 0);
}

TEST_F(FileListContractTest, AMillionRowsAreSelectedAllAtOnceAndScrolled) {
  store.rows.assign(1000000, "C:\\x");
  list->RowsInserted({});
  list->SelectAll();
  EXPECT_EQ(list->SelCount(), 1000000);
  EXPECT_TRUE(list->Selected(999999));
  list->SetTopIndex(500000);
  form->Show();
  ProcessMessages();
  EXPECT_GT(list->TopIndex(), 0);
}

}  // namespace
}  // namespace zorvel::vcl
