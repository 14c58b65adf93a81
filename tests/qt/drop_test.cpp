// What only Qt does with files dropped on the main window: the file
// manager's URLs as real drag and drop events, wherever on the window they
// land (an edit that would insert text included), taken as a copy, never a
// move; refused while an operation runs; anything but local files left to
// the controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <iterator>

#include "core/path_syntax.h"
#include "tests/support/windows_fixture.h"
#include "ui/qt/native.h"

namespace zorvel::ui {
namespace {

using test::TempDir;

struct DropOutcome {
  bool move_accepted = false;
  bool drop_accepted = false;
  Qt::DropAction action = Qt::IgnoreAction;
};

// A drag of `urls` entering `target`, moving over it and dropped on it, as
// the window system delivers them; the messages the drop leaves are then
// processed.
DropOutcome DragAndDrop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPoint at(target->width() / 2, target->height() / 2);
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
  move.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
  drop.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(target, &drop);
  QCoreApplication::processEvents();
  return {move.isAccepted(), drop.isAccepted(), drop.dropAction()};
}

QUrl UrlOf(const std::string& path) {
  return QUrl::fromLocalFile(
      QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())));
}

class QtDropTest : public test::WindowsTest {
 protected:
  static std::string Box(const std::string& path) {
    return vcl::FileNameText(NativePathSyntax().WithTrailingSeparator(path));
  }
};

TEST_F(QtDropTest, FilesDroppedAnywhereOnTheWindowFillTheFolderBoxAsACopy) {
  TempDir dir;
  test::WriteFile(dir.Join("写真/one.jpg"));
  test::WriteFile(dir.Join("b/two.txt"));
  QWidget* const targets[] = {qt::Widget(Form1), qt::Widget(Form1->Edit1),
                              qt::Widget(Form1->ListBox1)->viewport(),
                              qt::Widget(Form1->GroupBox2)};
  const char* const files[] = {"写真/one.jpg", "b/two.txt"};
  for (std::size_t i = 0; i < std::size(targets); ++i) {
    SCOPED_TRACE(targets[i]->metaObject()->className());
    const std::string file = dir.Join(files[i % 2]);
    Form1->Edit1->SetText("");
    // Several items: the first is taken; a file gives its folder.
    const DropOutcome outcome = DragAndDrop(targets[i], {UrlOf(file), UrlOf(dir.path())});
    EXPECT_TRUE(outcome.move_accepted);
    EXPECT_TRUE(outcome.drop_accepted);
    EXPECT_EQ(outcome.action, Qt::CopyAction);
    EXPECT_EQ(Form1->Edit1->Text(), Box(file.substr(0, file.rfind(test::kSeparator))));
  }
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_EQ(Form1->ListBox1->Count(), 0);
}

TEST_F(QtDropTest, AFolderNamedByBytesThatAreNotTextIsTakenExactly) {
  TempDir dir;
  const std::string bad = dir.Join("bad\xFF\xFE");
  test::WriteFile(bad + "/one.txt");
  // As a file manager sends it: the name's bytes percent-encoded.
  const QUrl url = QUrl::fromEncoded(QByteArray("file://") +
                                     QByteArray::fromStdString(bad).toPercentEncoding("/"));
  const DropOutcome outcome = DragAndDrop(qt::Widget(Form1), {url});
  EXPECT_TRUE(outcome.drop_accepted);
  EXPECT_EQ(Form1->FolderInBox(), NativePathSyntax().WithTrailingSeparator(bad));
  Form1->Button2->Click();
  EXPECT_EQ(Listed(), Paths{bad + "/one.txt"});
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(QtDropTest, WhileAnOperationRunsTheDropIsRefused) {
  TempDir dir;
  Form1->Edit1->SetText("kept");
  Form1->SetOperationState(Form1->Button2, false);
  const DropOutcome outcome = DragAndDrop(qt::Widget(Form1->Edit1), {UrlOf(dir.path())});
  Form1->SetOperationState(Form1->Button2, true);
  EXPECT_FALSE(outcome.move_accepted);
  EXPECT_FALSE(outcome.drop_accepted);
  EXPECT_EQ(Form1->Edit1->Text(), "kept");
  // Idle again, the same drop is taken.
  EXPECT_TRUE(DragAndDrop(qt::Widget(Form1->Edit1), {UrlOf(dir.path())}).drop_accepted);
  EXPECT_EQ(Form1->Edit1->Text(), Box(dir.path()));
}

TEST_F(QtDropTest, WhatIsNoLocalFileIsLeftAlone) {
  Form1->Edit1->SetText("kept");
  const DropOutcome outcome =
      DragAndDrop(qt::Widget(Form1), {QUrl(QStringLiteral("https://example.org/folder/"))});
  EXPECT_FALSE(outcome.drop_accepted);
  EXPECT_EQ(Form1->Edit1->Text(), "kept");
  EXPECT_TRUE(dialogs.shown().empty());
}

}  // namespace
}  // namespace zorvel::ui
