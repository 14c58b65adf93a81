// What every toolkit's real boxes share: how a text too long for the screen
// is cut, the buttons' order and access keys, and what Ctrl+C copies.
#include <gtest/gtest.h>

#include <string>

#include "ui/vcl/dialogs.h"

namespace zorvel::vcl {
namespace {

TEST(ElideMiddle, KeepsTheBeginningAndTheEndAndNeverSplitsACharacter) {
  static const struct {
    std::string text;
    std::size_t max_chars;
    std::string expected;
  } cases[] = {
      {"", 10, ""},
      {"abcdefghij", 10, "abcdefghij"},
      {"abcdefghijk", 10, "abc\u2026fghijk"},
      {"/a/b/c/file.txt", 8, "/a\u2026e.txt"},
      // Three-byte characters: counted as one each, cut between them.
      {"あいうえおかきくけこさ", 10, "あいう\u2026かきくけこさ"},
      // Four-byte characters at both ends.
      {"\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605", 4,
       "\U0001F600\u2026\U0001F604\U0001F605"},
      // An invalid byte counts as one character and is kept as it is.
      {"\xff\xfe\xfd\xfc\xfb\xfa", 5, "\xff\u2026\xfc\xfb\xfa"},
      // A stray continuation byte at the cut.
      {"abcdef\x80\x80xy", 6, "ab\u2026\x80xy"},
      // Fewer than three allowed still shows both ends.
      {"abcdef", 1, "a\u2026f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string shown = ElideMiddle(c.text, c.max_chars);
    EXPECT_EQ(shown, c.expected);
    EXPECT_LE(CharacterCount(shown), std::max<std::size_t>(c.max_chars, 3));
  }
}

TEST(ElideMiddle, AMegabytePathKeepsItsFileName) {
  std::string path = "/";
  while (path.size() < 4'300'000) path += "folder-name-of-twenty/";
  path += "目的のファイル.txt";
  const std::string shown = ElideMiddle(path, 2000);
  EXPECT_EQ(CharacterCount(shown), 2000u);
  EXPECT_EQ(shown.substr(0, 8), "/folder-");
  EXPECT_EQ(shown.substr(shown.size() - 26), "/目的のファイル.txt");
}

TEST(BoxButtons, TheAnswerForAllIsNeverFirstAndEveryButtonHasItsOwnAccessKey) {
  MessageRequest request;
  EXPECT_EQ(BoxButtons(request).size(), 1u);
  EXPECT_EQ(BoxButtons(request)[0].answer, kIdOk);
  request.yes_no = true;
  request.yes_to_all = true;
  const auto buttons = BoxButtons(request);
  ASSERT_EQ(buttons.size(), 4u);
  const int answers[] = {kIdYes, kIdNo, kIdYesToAll, kIdAbort};
  const char* captions[] = {"はい(&Y)", "いいえ(&N)", "すべてはい(&A)", "中止(&S)"};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    EXPECT_EQ(buttons[i].answer, answers[i]) << i;
    EXPECT_STREQ(buttons[i].caption, captions[i]);
  }
  request.yes_to_all = false;
  ASSERT_EQ(BoxButtons(request).size(), 2u);
  EXPECT_EQ(BoxButtons(request)[0].answer, kIdYes);
}

TEST(ClipboardText, HoldsTheWholeTextInTheSystemsLines) {
  MessageRequest request;
  request.caption = "Zorvel";
  request.text = "次のファイルを削除します。よろしいですか？\n\n/a/b.txt";
  request.yes_no = true;
  request.yes_to_all = true;
  EXPECT_EQ(ClipboardText(request),
            "---------------------------\nZorvel\n---------------------------\n"
            "次のファイルを削除します。よろしいですか？\n\n/a/b.txt\n"
            "---------------------------\nはい   いいえ   すべてはい   中止   \n"
            "---------------------------\n");
  request.yes_no = false;
  request.yes_to_all = false;
  request.details = "x\ny";
  EXPECT_EQ(ClipboardText(request),
            "---------------------------\nZorvel\n---------------------------\n"
            "次のファイルを削除します。よろしいですか？\n\n/a/b.txt\n"
            "---------------------------\nOK   \n---------------------------\nx\ny\n"
            "---------------------------\n");
}

}  // namespace
}  // namespace zorvel::vcl
