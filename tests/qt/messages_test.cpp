#include "ui/qt/messages.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include <cerrno>

#include "core/errors.h"
#include "core/platform.h"
#include "tests/support/scripted_dialogs.h"

namespace zorvel::ui {
namespace {

// "はい(&Y)" as it reads: "はい".
QString WithoutAccessKey(QString caption) {
  const qsizetype mark = caption.indexOf(QStringLiteral("(&"));
  if (mark >= 0) caption.truncate(mark);
  return caption.remove(u'&');
}

// Runs `check` on the box once it is up, then leaves it as Escape does.
void WhileUp(const std::function<void(QMessageBox*)>& check) {
  QTimer::singleShot(0, [check] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    check(box);
    QTest::keyClick(box, Qt::Key_Escape);
  });
}

// The box's text as the user reads it: without the marks that let it wrap.
QString ShownText(const QMessageBox* box) {
  QString text = box->text();
  return text.remove(QChar(0x200B));
}

// A path of `length` characters (at least 30) in folders of 20 characters,
// ending in the file name "目的のファイル.txt".
QString LongPath(qsizetype length) {
  const QString name = QString::fromUtf8("目的のファイル.txt");
  QString path = QStringLiteral("/");
  while (path.size() + name.size() < length) {
    const qsizetype room = length - name.size() - path.size();
    path += QString(std::min<qsizetype>(room - 1, 19), u'd');
    path += u'/';
  }
  return path + name;
}

TEST(ProgramMessageBox, CaptionIconAndButtonsFollowTheFlags) {
  test::ScriptedDialogs dialogs;
  dialogs.AnswerQuestions({kIdNo});
  EXPECT_EQ(ProgramMessageBox("w", kMbWarning), kIdOk);
  EXPECT_EQ(ProgramMessageBox("q", kMbQuestion), kIdNo);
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
  const int expected[] = {kIdCancel, kIdCancel, kIdNo};
  for (std::size_t i = 0; i < std::size(actions); ++i) {
    QTimer::singleShot(0, [&, i] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      actions[i](box);
    });
    EXPECT_EQ(ProgramMessageBox("q", kMbQuestion), expected[i]) << i;
  }
}

TEST(DeletionQuestion, FourAnswersAndEscapeOrTheCloseBoxSkipsThisFileOnly) {
  auto click = [](const char* caption) {
    return [caption](QMessageBox* box) {
      for (QAbstractButton* b : box->buttons()) {
        if (WithoutAccessKey(b->text()) == QString::fromUtf8(caption)) b->click();
      }
    };
  };
  const std::pair<std::function<void(QMessageBox*)>, int> cases[] = {
      {[](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, kIdNo},
      {[](QMessageBox* box) { box->close(); }, kIdNo},
      {click("はい"), kIdYes},
      {click("いいえ"), kIdNo},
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

// Every form of box, for a path the screen holds and for paths it cannot:
// the box stays inside the work area, the file name shows, and what is left
// out of a long one is marked and stays in the details.
TEST(MessageBoxes, FitTheWorkAreaAndShowTheFileNameOfAnyPathLength) {
  const QString question = QString::fromUtf8("次のファイルを削除します。よろしいですか？\n\n");
  const QString name = QString::fromUtf8("目的のファイル.txt");
  const std::function<int(const QString&)> forms[] = {
      [](const QString& text) { return ProgramMessageBox(text, kMbQuestion); },
      [](const QString& text) { return DeletionQuestion(text); },
      [](const QString& text) { return ProgramMessageBox(text, kMbWarning); },
      [](const QString& text) {
        ShowPlainMessage(text);
        return 0;
      },
      [](const QString& text) {
        ProgramInformationWithDetails(text, QStringLiteral("d"));
        return 0;
      },
  };
  // The 4.3 MB one is a path this system can hold (far beyond PATH_MAX).
  const qsizetype lengths[] = {60, 1000, 50000, 4300000};
  for (const qsizetype length : lengths) {
    const QString path = LongPath(length);
    for (std::size_t form = 0; form < std::size(forms); ++form) {
      SCOPED_TRACE(testing::Message() << "path of " << length << ", box form " << form);
      bool checked = false;
      WhileUp([&](QMessageBox* box) {
        checked = true;
        const QRect work = box->screen()->availableGeometry();
        EXPECT_TRUE(work.contains(box->frameGeometry()))
            << box->frameGeometry().width() << "x" << box->frameGeometry().height();
        // The caption and the details given reach the real box as given.
        EXPECT_EQ(box->windowTitle(), QString::fromUtf8(form == 3 ? "Zorve FD" : "Zorvel"));
        const QString shown = ShownText(box);
        EXPECT_TRUE(shown.endsWith(name));
        EXPECT_TRUE(shown.startsWith(question + path.left(1)));
        if (length <= 1000) {
          EXPECT_EQ(shown, question + path);
          EXPECT_EQ(box->detailedText(), form == 4 ? QStringLiteral("d") : QString());
        } else {
          EXPECT_TRUE(shown.contains(QChar(0x2026)));
          EXPECT_LT(shown.size(), 20000);
          // The details hold the whole of any path this system's calls take,
          // and the beginning and end of a longer text (Ctrl+C copies it all).
          QString details = box->detailedText();
          // The details given come after the whole text.
          if (form == 4) {
            EXPECT_TRUE(details.endsWith(QStringLiteral("\n\nd")));
            details.chop(3);
          }
          EXPECT_TRUE(details.startsWith(question + path.left(30000)));
          EXPECT_TRUE(details.endsWith(name));
          if (length <= 50000) {
            EXPECT_EQ(details, question + path);
          }
        }
        for (QAbstractButton* button : box->buttons()) {
          if (button->isVisible()) {
            EXPECT_TRUE(work.contains(button->mapToGlobal(QPoint(0, 0))));
          }
        }
      });
      forms[form](question + path);
      EXPECT_TRUE(checked);
    }
  }
}

TEST(MessageBoxes, ALongPathWrapsAtItsSeparatorsAndAVeryLongNameAnywhere) {
  const QString path = LongPath(1000);
  const QString long_name = QString(600, u'n');
  WhileUp([&](QMessageBox* box) {
    QString marked = box->text();
    // A mark after each separator but the last, before the Japanese name
    // (which breaks anywhere), and nowhere else.
    EXPECT_EQ(marked.count(QChar(0x200B)), path.count(u'/') - 1);
    EXPECT_EQ(marked.count(QStringLiteral("/\u200B")), path.count(u'/') - 1);
    EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
    // Wrapped: far taller than one line, far narrower than the path.
    const QFontMetrics metrics(box->font());
    EXPECT_GT(box->height(), 10 * metrics.lineSpacing());
  });
  ProgramMessageBox(path, kMbWarning);
  WhileUp([&](QMessageBox* box) {
    // A name wider than a line may break anywhere, never run off the screen.
    EXPECT_TRUE(box->screen()->availableGeometry().contains(box->frameGeometry()));
    EXPECT_EQ(ShownText(box), QStringLiteral("/tmp/") + long_name);
  });
  ProgramMessageBox(QStringLiteral("/tmp/") + long_name, kMbWarning);
}

// Japanese text breaks between any two characters: it gets no marks, and
// a long run without a break gets them only where it has none. What the
// accessibility tree hands a screen reader is the text as written.
TEST(MessageBoxes, MarksOnlyWhereALineCannotBreakAndTheAccessibleTextIsAsWritten) {
  const QString sentence = QString::fromUtf8(
      "拡張子が一覧にないファイルは選択されません。設定画面で一覧に拡張子を追加してから、"
      "もう一度選択してください。");
  const QString long_name = QString(300, u'n');
  const struct {
    QString text;
    qsizetype marks;
  } cases[] = {
      {sentence.repeated(4), 0},
      {QString::fromUtf8("/日本語のフォルダ/写真/目的のファイル.txt"), 0},
      {QString::fromUtf8("フォルダ") + long_name + QString::fromUtf8("の中"), 299},
      {QStringLiteral("/tmp/sub/") + long_name, 3 + 299},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(40).toStdString());
    bool checked = false;
    WhileUp([&](QMessageBox* box) {
      checked = true;
      EXPECT_EQ(box->text().count(QChar(0x200B)), c.marks);
      EXPECT_EQ(ShownText(box), c.text);
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
      ASSERT_NE(accessible, nullptr);
      EXPECT_EQ(accessible->role(), QAccessible::AlertMessage);
      EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Zorvel"));
      EXPECT_EQ(accessible->text(QAccessible::Value), c.text);
      EXPECT_EQ(accessible->text(QAccessible::Description), c.text);
      auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      ASSERT_NE(label, nullptr);
      QAccessibleInterface* label_accessible = QAccessible::queryAccessibleInterface(label);
      ASSERT_NE(label_accessible, nullptr);
      EXPECT_EQ(label_accessible->text(QAccessible::Name), c.text);
    });
    ProgramMessageBox(c.text, kMbWarning);
    EXPECT_TRUE(checked);
  }
}

// The question has one set of answers whatever the length of its path:
// the one that stands for Escape is never shown.
TEST(MessageBoxes, AQuestionHasTheSameButtonsForAShortAndAVeryLongPath) {
  const auto visible_buttons = [](QMessageBox* box) {
    QStringList captions;
    for (QAbstractButton* button : box->buttons()) {
      // The details button of a text too long for the screen aside.
      if (button->isVisible() && box->buttonRole(button) != QMessageBox::ActionRole)
        captions << WithoutAccessKey(button->text());
    }
    captions.sort();
    return captions;
  };
  const QString question = QString::fromUtf8("次のファイルを削除します。よろしいですか？\n\n");
  QStringList short_buttons;
  QStringList long_buttons;
  WhileUp([&](QMessageBox* box) { short_buttons = visible_buttons(box); });
  EXPECT_EQ(ProgramMessageBox(question + LongPath(60), kMbQuestion), kIdCancel);
  WhileUp([&](QMessageBox* box) {
    EXPECT_FALSE(box->detailedText().isEmpty());
    long_buttons = visible_buttons(box);
  });
  EXPECT_EQ(ProgramMessageBox(question + LongPath(50000), kMbQuestion), kIdCancel);
  EXPECT_EQ(short_buttons.size(), 2);
  EXPECT_EQ(long_buttons, short_buttons);
}

TEST(MessageBoxes, CtrlCCopiesTheWholeTextNotTheShownOne) {
  const QString path = LongPath(100000);
  WhileUp([&](QMessageBox* box) {
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains(QStringLiteral("\n") + path + QStringLiteral("\n")));
    EXPECT_TRUE(copied.contains(QString::fromUtf8("はい   いいえ   すべてはい   中止")));
    EXPECT_FALSE(copied.contains(QChar(0x200B)));
    EXPECT_FALSE(copied.contains(QChar(0x2026)));
  });
  DeletionQuestion(path);
}

TEST(DeletionQuestion, YesNoYesToAllStopInThisOrderEachWithItsAccessKey) {
  const std::pair<Qt::Key, int> keys[] = {
      {Qt::Key_Y, kIdYes}, {Qt::Key_N, kIdNo}, {Qt::Key_A, kIdYesToAll}, {Qt::Key_S, kIdAbort}};
  for (const auto& [key, answer] : keys) {
    QTimer::singleShot(0, [&, key = key] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      std::vector<QAbstractButton*> shown;
      for (QAbstractButton* b : box->buttons()) {
        if (b->isVisible()) shown.push_back(b);
      }
      std::sort(shown.begin(), shown.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
      });
      QStringList captions;
      for (QAbstractButton* b : shown) captions << b->text();
      EXPECT_EQ(captions.join(u' '),
                QString::fromUtf8("はい(&Y) いいえ(&N) すべてはい(&A) 中止(&S)"));
      EXPECT_EQ(box->defaultButton(), shown.front());
      QTest::keyClick(box, key, Qt::AltModifier);
      // Where the access key did not reach the button (no active window on
      // some platforms), nothing else must have answered.
      if (QApplication::activeModalWidget() == box) {
        for (QAbstractButton* b : shown) {
          if (QKeySequence::mnemonic(b->text()) == QKeySequence(Qt::ALT | key)) b->click();
        }
      }
    });
    EXPECT_EQ(DeletionQuestion("q"), answer) << key;
  }
}

TEST(DeletionQuestion, StaysCentredOverTheMainWindowWhateverItsText) {
  QWidget window;
  window.setGeometry(130, 90, 500, 400);
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QPoint centre = window.frameGeometry().center();
  for (const QString& text : {QStringLiteral("short"), LongPath(900), QStringLiteral("s")}) {
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      const QPoint at = box->frameGeometry().center();
      EXPECT_LE(std::abs(at.x() - centre.x()), 1) << at.x();
      EXPECT_LE(std::abs(at.y() - centre.y()), 1) << at.y();
      QTest::keyClick(box, Qt::Key_Escape);
    });
    DeletionQuestion(text);
    QApplication::setActiveWindow(&window);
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
  EXPECT_FALSE(dialogs.shown()[1].text.endsWith('.'));
}

TEST(GeneralErrorReport, GuardedHandlersReportTheirErrorsWithTheStopRule) {
  test::ScriptedDialogs dialogs;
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
