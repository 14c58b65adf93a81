// The file list and the content box of the control layer, checked through the
// layer alone: the list shows the rows of a store it does not hold, keeps
// its selection as ranges and moves it with merged rows; the box's drawing
// of a file's first bytes goes with its next text.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/entry_store.h"
#include "core/errors.h"
#include "ui/forms/file_list_store.h"
#include "ui/vcl/controls.h"
#include "ui/vcl/forms.h"

namespace zorvel::vcl {
namespace {

// The window logic's side: a sorted store whose merges the list is told of.
class StoreSource : public TFileListSource {
 public:
  explicit StoreSource(TFileListBox* list) : list_(list) { list_->SetSource(this); }

  int RowCount() const override { return static_cast<int>(store_.size()); }
  EntryView RowText(int row) const override { return store_.at(static_cast<std::size_t>(row)); }

  void Merge(std::initializer_list<const char*> entries) {
    for (const char* entry : entries) store_.Add(entry);
    std::vector<std::uint32_t> insert_before;
    store_.Merge(&insert_before);
    list_->RowsInserted(insert_before);
  }
  void Clear() {
    store_.Clear();
    list_->RowsCleared();
  }

 private:
  TFileListBox* list_;
  EntryStore store_;
};

class FileListTest : public ::testing::Test {
 protected:
  std::unique_ptr<TForm> form = std::make_unique<TForm>();
  TFileListBox* list = new TFileListBox(form.get());
  StoreSource source{list};
  int user_clicks = 0;

  void SetUp() override {
    list->OnClick = [this] { ++user_clicks; };
  }

  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < list->Count(); ++row) {
      if (list->Selected(row)) rows.push_back(row);
    }
    return rows;
  }

  void Mark(bool selected, std::initializer_list<int> rows) {
    TSelectionPass pass(list, selected);
    for (int row : rows) pass.Add(row);
  }
};

TEST_F(FileListTest, RowsComeFromTheSourceInItsOrder) {
  EXPECT_EQ(list->Count(), 0);
  source.Merge({"/d/b", "/d/a"});
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(source.RowText(0), "/d/a");
  source.Merge({"/d/c", "/d/0"});
  EXPECT_EQ(list->Count(), 4);
  source.Clear();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(list->ItemIndex(), -1);
}

// Rows merged among the shown ones take the selection and the focus mark
// with the entries they belong to; the new rows come unselected.
TEST_F(FileListTest, SelectionAndCurrentEntryFollowTheirEntriesThroughAMerge) {
  source.Merge({"/d/b", "/d/d", "/d/f"});
  Mark(true, {1, 2});
  list->SetItemIndex(1);
  EXPECT_EQ(list->SelCount(), 2);
  source.Merge({"/d/a", "/d/c", "/d/e", "/d/g"});
  // a b c d e f g: "d" and "f" were selected, "d" had the mark.
  EXPECT_EQ(SelectedRows(), (std::vector<int>{3, 5}));
  EXPECT_EQ(list->ItemIndex(), 3);
  EXPECT_EQ(list->FirstSelected(), 3);
  EXPECT_EQ(user_clicks, 0);
}

TEST_F(FileListTest, SelectionPassesSetAndClearRangesAndCountThem) {
  source.Merge({"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8", "/9"});
  const struct {
    bool selected;
    std::initializer_list<int> rows;
    std::vector<int> after;
  } cases[] = {
      {true, {0, 1, 2, 5, 7, 8}, {0, 1, 2, 5, 7, 8}},
      {false, {1, 7}, {0, 2, 5, 8}},
      {true, {3, 4, 9}, {0, 2, 3, 4, 5, 8, 9}},
      {false, {0, 2, 3, 4, 5, 8, 9}, {}},
  };
  for (const auto& c : cases) {
    Mark(c.selected, c.rows);
    EXPECT_EQ(SelectedRows(), c.after) << "after marking " << c.rows.size() << " rows";
    EXPECT_EQ(list->SelCount(), static_cast<int>(c.after.size()));
    EXPECT_EQ(list->FirstSelected(), c.after.empty() ? -1 : c.after.front());
  }
  list->SelectAll();
  EXPECT_EQ(list->SelCount(), 10);
  list->ClearSelection();
  EXPECT_EQ(list->SelCount(), 0);
  EXPECT_EQ(user_clicks, 0);
}

// What a pass has marked shows before it ends, when the loop asks.
TEST_F(FileListTest, APassShowsItsRowsWhenApplied) {
  source.Merge({"/a", "/b", "/c"});
  TSelectionPass pass(list, true);
  pass.Add(0);
  pass.Add(2);
  pass.Apply();
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2}));
}

// An inner pass (a rule clicked while another runs) interrupts the outer
// one: the outer's rows so far stay, and the inner's change holds.
TEST_F(FileListTest, APassBegunInsideAnotherKeepsWhatTheOuterShowed) {
  source.Merge({"/a", "/b", "/c", "/d"});
  {
    TSelectionPass outer(list, true);
    outer.Add(0);
    outer.Add(1);
    {
      TSelectionPass inner(list, false);
      inner.Add(1);
    }
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
    outer.Add(3);
  }
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 3}));
}

TEST_F(FileListTest, TheFirstVisibleRowIsSetWithinTheRows) {
  form->SetClientSize(300, 200);
  list->SetBounds(0, 0, 300, 120);
  for (int i = 0; i < 20; ++i) {
    const std::string entry = "/f" + std::to_string(100 + i);
    source.Merge({entry.c_str()});
  }
  form->Show();
  EXPECT_EQ(list->TopIndex(), 0);
  list->SetTopIndex(5);
  EXPECT_EQ(list->TopIndex(), 5);
  list->SetTopIndex(-3);
  EXPECT_EQ(list->TopIndex(), 0);
  list->SetItemIndex(7);
  EXPECT_EQ(list->SelCount(), 0);  // the focus mark selects nothing
  form->Close();
}

TEST_F(FileListTest, TheMemosDrawingGoesWithItsNextTextChangeOnly) {
  auto* memo = new TMemo(form.get());
  memo->SetReadOnly(true);
  EXPECT_TRUE(memo->ReadOnly());
  memo->SetText("3 ファイル選択／全 9 ファイル中");
  std::string bytes(260, 'x');
  bytes[3] = '\0';
  memo->DrawBytes(bytes);
  EXPECT_EQ(memo->DrawnBytes(), bytes);
  memo->SetText("3 ファイル選択／全 9 ファイル中");  // unchanged: the drawing stays
  EXPECT_EQ(memo->DrawnBytes(), bytes);
  memo->SetText("1行目\n2行目");
  EXPECT_EQ(memo->DrawnBytes(), "");
  EXPECT_EQ(memo->Text(), "1行目\n2行目");
  memo->DrawBytes("abc");
  memo->WipeBytes();
  EXPECT_EQ(memo->DrawnBytes(), "");
}

// A value wider than its room pushes the caption after it to the right.
TEST_F(FileListTest, AFollowingControlKeepsItsGapToTheGrowingOneBeforeIt) {
  form->SetClientSize(400, 40);
  auto* value = new TLabel(form.get());
  value->SetBounds(10, 10, 12, 12);
  value->SetAnchors(akLeft | akTop);
  value->SetAccessibleName("ファイルサイズ");
  auto* caption = new TLabel(form.get());
  caption->SetCaption("作成日時：");
  caption->SetBounds(60, 10, 54, 12);
  caption->SetAnchors(akLeft | akTop);
  caption->SetFollows(value, 6);
  value->SetCaption("－");
  EXPECT_EQ(caption->Bounds().left, 60);
  value->SetCaption("1,234,567,890 バイト（1.15 GB）");
  const TBounds grown = value->Bounds();
  EXPECT_EQ(caption->Bounds().left, grown.left + grown.width + 6);
}

// The window logic's store: a search's entries reach the list at flushes,
// sorted, and the list keeps a selection made between two flushes.
TEST_F(FileListTest, TheStoreShowsItsEntriesAtEachFlushInSortedOrder) {
  ui::FileListStore store(list);
  ui::FileListStore::SetFlushIntervalMs(60'000);
  store.AddEntry("/s/b");
  store.AddEntry("/s/long-name");
  EXPECT_EQ(list->Count(), 0);
  store.Flush();
  ASSERT_EQ(list->Count(), 2);
  Mark(true, {1});  // "/s/long-name"
  store.AddEntry("/s/a");
  store.FlushIfDue();  // not due yet
  EXPECT_EQ(list->Count(), 2);
  ui::FileListStore::SetFlushIntervalMs(0);
  store.FlushIfDue();
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(store.RowText(0), "/s/a");
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
  EXPECT_EQ(store.LongestEntry(), "/s/long-name");
  store.Clear();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(store.LongestEntry(), "");
}

TEST_F(FileListTest, AFullStoreRefusesTheEntryAndKeepsTheOthers) {
  ui::FileListStore store(list);
  store.SetCapacity(2);
  store.AddEntry("/x");
  store.AddEntry("/y");
  EXPECT_THROW(store.AddEntry("/z"), ListInsertError);
  store.Flush();
  EXPECT_EQ(list->Count(), 2);
}

// Names of the file system reach the messages as text and come back from
// the folder box unchanged (both toolkits name files in UTF-8 here).
TEST(FileNameTextTest, AJapaneseNameRoundTrips) {
  for (const char* name : {"/tmp/日本語フォルダ/ファイル.txt", "C:\\データ\\a.jpg", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FileNameText(name), name);
    EXPECT_EQ(FileNameOfText(FileNameText(name)), name);
  }
}

// Whatever the locale and the time zone (whole minutes away from UTC), the
// text ends in the seconds and holds the date before the time.
TEST(FileTimeTextTest, TheTimeHasItsSeconds) {
  for (std::int64_t seconds : {std::int64_t{1'700'000'007}, std::int64_t{1'234'567'859}}) {
    const std::string text = FileTimeText(seconds);
    SCOPED_TRACE(text);
    const std::string tail = std::to_string(seconds % 60);
    EXPECT_EQ(text.substr(text.size() - 2), tail);
    EXPECT_NE(text.find(' '), std::string::npos);
  }
}

}  // namespace
}  // namespace zorvel::vcl
