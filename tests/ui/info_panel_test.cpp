/*
 * Checks the file information group and the Edit2 box under the list. With anything but one entry
 * selected, Edit2 shows selected and total counts; with one, the labels show size and times and
 * Edit2 draws the file's first bytes. Most tests call UpdateFileInfo directly after changing the
 * selection, and one uses a real click. Also covered: files removed after the search, entries that
 * cannot be opened, FIFOs that must not be opened, and when the drawn preview is wiped.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/platform.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/forms_fixture.h"
#include "ui/qt/preview.h"

namespace zorvel::ui {
namespace {

using test::TempDir;
using test::WriteFile;

class InfoPanelTest : public test::FormsTest {
 protected:
  // Shows the window before each test, so every test works on a visible form.
  void SetUp() override {
    FormsTest::SetUp();
    Form1->Show();
  }
  void SearchFiles() {
    Form1->Edit1->SetText(Std(QString::fromLocal8Bit(dir.path())));
    QTest::mouseClick(qt::Widget(Form1->Button2), Qt::LeftButton);
  }
  // Clears every row, selects one and refreshes the panel, leaving the focus mark where it was.
  void SelectOnly(int row) {
    qt::Widget(Form1->ListBox1)->SetRangeSelected(0, Form1->ListBox1->Count() - 1, false);
    qt::Widget(Form1->ListBox1)->SetRangeSelected(row, row, true);
    Form1->UpdateFileInfo();
  }
  // The three value labels in order: size, creation time, update time.
  QStringList Labels() const {
    return {Shown(Form1->Label_FileSize->Caption()), Shown(Form1->Label_CreateDate->Caption()),
            Shown(Form1->Label_UpdateDate->Caption())};
  }
  TempDir dir;
};

// With zero or several entries selected, Edit2 shows the selected and total counts and all three
// labels show the placeholder.
TEST_F(InfoPanelTest, SummaryWhenTheSelectionIsNotExactlyOneEntry) {
  Form1->UpdateFileInfo();
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("0 ファイル選択／全 0 ファイル中"));
  EXPECT_EQ(Labels(), QStringList(3, Utf8("－")));
  for (const char* f : {"a", "b", "c"}) WriteFile(dir.Join(f), f);
  SearchFiles();
  Form1->UpdateFileInfo();
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("0 ファイル選択／全 3 ファイル中"));
  qt::Widget(Form1->ListBox1)->SetRangeSelected(0, 1, true);
  Form1->UpdateFileInfo();
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("2 ファイル選択／全 3 ファイル中"));
  EXPECT_EQ(Labels(), QStringList(3, Utf8("－")));
}

TEST_F(InfoPanelTest, AUserClickShowsTheFilesSizeTimesAndFirstBytes) {
  WriteFile(dir.Join("a"), std::string(1500, 'a'));
  WriteFile(dir.Join("b"), "hello");
  SearchFiles();
  const QRect row =
      qt::Widget(Form1->ListBox1)->visualRect(qt::Widget(Form1->ListBox1)->model()->index(0, 0));
  QTest::mouseClick(qt::Widget(Form1->ListBox1)->viewport(), Qt::LeftButton, {}, row.center());
  // A click on the first row's centre shows 1500 bytes as 1.5 KB.
  EXPECT_EQ(Shown(Form1->Label_FileSize->Caption()), "1.5 KB");
  struct stat st {};
  ASSERT_EQ(::stat(dir.Join("a").c_str(), &st), 0);
  const QDateTime modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).toLocalTime();
  const QString date = QLocale::system().toString(modified.date(), QLocale::ShortFormat);
  // The update time begins with the system locale's short date and a space, and contains the
  // seconds.
  EXPECT_TRUE(Shown(Form1->Label_UpdateDate->Caption()).startsWith(date + ' '))
      << Shown(Form1->Label_UpdateDate->Caption()).toStdString();
  EXPECT_TRUE(Shown(Form1->Label_UpdateDate->Caption()).contains(modified.time().toString("ss")));
  // The preview holds the first 260 bytes, so a 1500-byte file of letter a gives 260 of them.
  EXPECT_EQ(QByteArray::fromStdString(Form1->Edit2->DrawnBytes()),
            QByteArray(std::string(260, 'a').c_str()));
  EXPECT_FALSE(Form1->Edit2->DrawnBytes().empty());
  EXPECT_EQ(Shown(Form1->Edit2->Text()), Utf8("全 2 ファイル"));  // the text beneath is unchanged
}

TEST_F(InfoPanelTest, TheSelectedEntryIsShownWhereverTheFocusMarkStands) {
  WriteFile(dir.Join("a"), std::string(5000, 'a'));
  WriteFile(dir.Join("b"), std::string(2000, 'b'));
  SearchFiles();
  qt::Widget(Form1->ListBox1)->setCurrentIndex(qt::Widget(Form1->ListBox1)->model()->index(0, 0));
  // The info follows the single selected row, b with 2000 bytes shown as 2 KB, even though the
  // focus mark stays on row 0.
  SelectOnly(1);
  EXPECT_EQ(Form1->ListBox1->ItemIndex(), 0);
  EXPECT_EQ(Shown(Form1->Label_FileSize->Caption()), "2 KB");
}

// An empty file shows an empty size label and a preview of 260 zero bytes.
TEST_F(InfoPanelTest, AnEmptyFileShowsNoSizeAndTwoHundredSixtyZeroBytes) {
  WriteFile(dir.Join("empty"));
  SearchFiles();
  SelectOnly(0);
  EXPECT_EQ(Shown(Form1->Label_FileSize->Caption()), "");
  EXPECT_EQ(QByteArray::fromStdString(Form1->Edit2->DrawnBytes()), QByteArray(260, '\0'));
}

// b is deleted after the search. Selecting it reports the system's missing-file text; the labels
// keep a's values while the box is up, then clear, and Edit2 is left empty.
TEST_F(InfoPanelTest, AFileGoneSinceTheSearchIsReportedThenTheLabelsClear) {
  WriteFile(dir.Join("a"), "x");
  WriteFile(dir.Join("b"), "y");
  SearchFiles();
  SelectOnly(0);
  ASSERT_NE(Shown(Form1->Label_UpdateDate->Caption()), Utf8("－"));
  ::unlink(dir.Join("b").c_str());
  QStringList labels_while_reported;
  dialogs.OnShow([&](const MessageRequest&) { labels_while_reported = Labels(); });
  SelectOnly(1);
  EXPECT_EQ(dialogs.Texts(), std::vector<QString>{QString::fromLocal8Bit(SystemErrorText(ENOENT))});
  EXPECT_EQ(dialogs.shown()[0].caption, "Zorve FD");
  EXPECT_NE(labels_while_reported[2], Utf8("－"));  // the previous values stand meanwhile
  EXPECT_EQ(Labels(), QStringList(3, Utf8("－")));
  EXPECT_TRUE(Shown(Form1->Edit2->Text()).isEmpty());
  EXPECT_TRUE(Form1->Edit2->DrawnBytes().empty());
}

// A dangling symlink shows no box and an empty size, but still shows times, and Edit2 gets the
// could-not-open text in place of a preview.
TEST_F(InfoPanelTest, AFileThatCannotBeOpenedKeepsSizeAndTimes) {
  ASSERT_EQ(::symlink("nowhere", dir.Join("dangling").c_str()), 0);
  SearchFiles();
  SelectOnly(0);
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(Shown(Form1->Label_FileSize->Caption()), "");
  EXPECT_NE(Shown(Form1->Label_UpdateDate->Caption()), Utf8("－"));
  EXPECT_EQ(Shown(Form1->Edit2->Text()),
            Utf8("ファイルが開けず、ファイル内容が読み込めませんでした。"));
  EXPECT_TRUE(Form1->Edit2->DrawnBytes().empty());
}

TEST_F(InfoPanelTest, AFifoIsNeverOpenedSoAWaitingWriterKeepsWaiting) {
  const std::string fifo = dir.Join("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  SearchFiles();
  // A writer waits for a reader; opening the FIFO would take its data.
  std::atomic<bool> delivered = false;
  ::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    // A blocking write-only open returns only once a reader opens the FIFO, so delivered turning
    // true would mean the panel opened it.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    delivered = true;
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t n = ::write(fd, "secret", 6);
      ::close(fd);
    }
  });
  // Gives the writer time to block in open before the panel looks at the entry.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  SelectOnly(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(delivered);
  EXPECT_EQ(Shown(Form1->Edit2->Text()),
            Utf8("ファイルが開けず、ファイル内容が読み込めませんでした。"));
  EXPECT_NE(Shown(Form1->Label_UpdateDate->Caption()), Utf8("－"));
  EXPECT_TRUE(Form1->Edit2->DrawnBytes().empty());
  EXPECT_TRUE(dialogs.shown().empty());
  // Lets the writer go.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // The non-blocking reader opened just above lets the writer's open return, so the thread can
  // finish.
  writer.join();
  ::close(reader);
}

// The drawn preview is wiped only when Edit2's text actually changes or the form resizes.
// Recomputing the same summary keeps it.
TEST_F(InfoPanelTest, ThePreviewStaysUntilTheBoxTextChangesOrTheBoxResizes) {
  for (const char* f : {"a", "b", "c"}) WriteFile(dir.Join(f), f);
  SearchFiles();
  qt::Widget(Form1->ListBox1)->SetRangeSelected(0, 1, true);
  Form1->UpdateFileInfo();
  const QString summary = Shown(Form1->Edit2->Text());
  SelectOnly(2);
  ASSERT_FALSE(Form1->Edit2->DrawnBytes().empty());
  // Back to the same summary: the text does not change, the preview stays.
  qt::Widget(Form1->ListBox1)->SetRangeSelected(0, 1, true);
  qt::Widget(Form1->ListBox1)->SetRangeSelected(2, 2, false);
  Form1->UpdateFileInfo();
  EXPECT_EQ(Shown(Form1->Edit2->Text()), summary);
  EXPECT_FALSE(Form1->Edit2->DrawnBytes().empty());
  // A new summary text wipes it.
  qt::Widget(Form1->ListBox1)->SetRangeSelected(2, 2, true);
  Form1->UpdateFileInfo();
  EXPECT_TRUE(Form1->Edit2->DrawnBytes().empty());
  // So does a resize of the box.
  SelectOnly(0);
  ASSERT_FALSE(Form1->Edit2->DrawnBytes().empty());
  // Widening the form by 50 resizes Edit2, which the main window test expects to grow with the
  // window's width.
  qt::Widget(Form1)->resize(qt::Widget(Form1)->width() + 50, qt::Widget(Form1)->height());
  QApplication::processEvents();
  EXPECT_TRUE(Form1->Edit2->DrawnBytes().empty());
}

}  // namespace
}  // namespace zorvel::ui
