/*
 * Checks the message helpers in two ways. While a ScriptedDialogs object is alive, each box
 * request is recorded and questions take the scripted answers in order. The two tests without it
 * drive the real QMessageBox instead: a zero-delay timer fires inside the box's modal loop and
 * acts on the active modal widget. The cases cover caption, icon and buttons per flag, how Escape
 * and the close box are answered by ProgramMessageBox and by DeletionQuestion, plain messages, and
 * the Stop-icon reports shown when a Guarded handler throws.
 */
#include "ui/messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include <cerrno>

#include "core/errors.h"
#include "core/platform.h"
#include "tests/support/scripted_dialogs.h"

namespace zorvel::ui {
namespace {

TEST(ProgramMessageBox, CaptionIconAndButtonsFollowTheFlags) {
  test::ScriptedDialogs dialogs;
  dialogs.AnswerQuestions({kIdNo});
  // Only questions consume scripted answers: the warning returns kIdOk and leaves kIdNo for the
  // first question.
  EXPECT_EQ(ProgramMessageBox("w", kMbWarning), kIdOk);
  EXPECT_EQ(ProgramMessageBox("q", kMbQuestion), kIdNo);
  // Once the script is used up, a question is answered kIdYes.
  EXPECT_EQ(ProgramMessageBox("q", kMbQuestion), kIdYes);
  EXPECT_EQ(ProgramMessageBox("i", kMbInformation), kIdOk);
  const auto& shown = dialogs.shown();
  ASSERT_EQ(shown.size(), 4u);
  const BoxIcon icons[] = {BoxIcon::kWarning, BoxIcon::kQuestion, BoxIcon::kQuestion,
                           BoxIcon::kInformation};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].caption, "Zorvel");
    EXPECT_EQ(shown[i].icon, icons[i]);
    EXPECT_EQ(shown[i].yes_no, icons[i] == BoxIcon::kQuestion);
  }
}

TEST(ProgramMessageBox, AQuestionDismissedByEscapeOrTheCloseBoxIsNotANo) {
  // The real box: Escape, the close box, then the No button.
  const std::function<void(QMessageBox*)> actions[] = {
      [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
      [](QMessageBox* box) { box->close(); },
      [](QMessageBox* box) { box->button(QMessageBox::No)->click(); },
  };
  // For ProgramMessageBox, Escape and the close box give kIdCancel, not kIdNo.
  const int expected[] = {kIdCancel, kIdCancel, kIdNo};
  for (std::size_t i = 0; i < std::size(actions); ++i) {
    // The timer is queued before the call and fires inside the box's modal loop within the same
    // iteration, so the captured references stay valid.
    QTimer::singleShot(0, [&, i] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      actions[i](box);
    });
    EXPECT_EQ(ProgramMessageBox("q", kMbQuestion), expected[i]) << i;
  }
}

TEST(DeletionQuestion, FourAnswersAndEscapeOrTheCloseBoxSkipsThisFileOnly) {
  // The two buttons without standard roles are found by their caption text.
  auto click = [](const char* caption) {
    return [caption](QMessageBox* box) {
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == QString::fromUtf8(caption)) b->click();
      }
    };
  };
  // Unlike ProgramMessageBox, Escape and the close box here give kIdNo, which skips only this
  // file.
  const std::pair<std::function<void(QMessageBox*)>, int> cases[] = {
      {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, kIdNo},
      {[](QMessageBox* box) { box->close(); }, kIdNo},
      {[](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); }, kIdYes},
      {click("すべてはい"), kIdYesToAll},
      {click("中止"), kIdAbort},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    QTimer::singleShot(0, [&, i] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->buttons().size(), 4);
      cases[i].first(box);
    });
    EXPECT_EQ(DeletionQuestion("q"), cases[i].second) << i;
  }
}

TEST(PlainMessages, CarryTheApplicationTitleAndNoIcon) {
  test::ScriptedDialogs dialogs;
  ShowPlainMessage("plain");
  ShowSystemError(ENOENT);
  ASSERT_EQ(dialogs.shown().size(), 2u);
  for (const MessageRequest& r : dialogs.shown()) {
    EXPECT_EQ(r.caption, "Zorve FD");
    EXPECT_EQ(r.icon, BoxIcon::kNone);
    EXPECT_FALSE(r.yes_no);
  }
  EXPECT_EQ(dialogs.shown()[1].text, QString::fromLocal8Bit(SystemErrorText(ENOENT)));
  // The system's error text is shown as it is, with no period appended.
  EXPECT_FALSE(dialogs.shown()[1].text.endsWith('.'));
}

TEST(GeneralErrorReport, GuardedHandlersReportTheirErrorsWithTheStopRule) {
  test::ScriptedDialogs dialogs;
  // A throw makes Guarded return false after one Stop box with the error's text; a handler that
  // returns normally gives true and no box.
  EXPECT_FALSE(Guarded([] { throw ConvertError("abc"); }));
  EXPECT_FALSE(Guarded([] { throw ListInsertError(); }));
  EXPECT_FALSE(Guarded([] { throw PlatformError("already ends."); }));
  EXPECT_TRUE(Guarded([] {}));
  ASSERT_EQ(dialogs.shown().size(), 3u);
  EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8("'abc' は整数ではありません."));
  EXPECT_EQ(dialogs.shown()[1].text, QString::fromUtf8("行を挿入できません."));
  EXPECT_EQ(dialogs.shown()[2].text, QString::fromUtf8("already ends."));
  for (const MessageRequest& r : dialogs.shown()) {
    EXPECT_EQ(r.caption, "Zorve FD");
    EXPECT_EQ(r.icon, BoxIcon::kStop);
  }
}

}  // namespace
}  // namespace zorvel::ui
