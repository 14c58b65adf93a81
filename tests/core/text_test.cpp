/*
 * Tests the text helpers: trimming of system error messages, the stop added to error reports,
 * fixed message wordings, and strict UTF-8 to UTF-16 conversion. TrimSystemErrorText drops
 * trailing control bytes, blanks and dots and caps the text at 255 bytes on a UTF-8 character
 * boundary. WithReportPeriod adds "." only when the last byte sorts above it. Utf8ToUtf16 gives no
 * value for any input that is not well-formed UTF-8.
 */
#include "core/text.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace zorvel {
namespace {

// Trailing dots, blanks, tabs and line ends are removed together, however they mix, while a dot
// inside the text stays: "a.b. \t." becomes "a.b" and "..." becomes empty.
TEST(SystemErrorText, TrimsTrailingControlBytesBlanksAndStops) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"No such file or directory", "No such file or directory"},
      {"ファイルが見つかりません。\r\n", "ファイルが見つかりません。"},
      {"Access denied.  \r\n", "Access denied"},
      {"...", ""},
      {"", ""},
      {"a.b. \t.", "a.b"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSystemErrorText(c.in), c.out) << "input: " << c.in;
}

TEST(SystemErrorText, CutsAt255BytesWithoutSplittingACharacter) {
  EXPECT_EQ(TrimSystemErrorText(std::string(300, 'x')), std::string(255, 'x'));
  // 85 three-byte characters are 255 bytes; one more byte would split the 86th.
  std::string kana;
  // Ninety characters make 270 bytes, past the cap, so the cut must land on a character boundary.
  for (int i = 0; i < 90; ++i) kana += "あ";
  const std::string cut = TrimSystemErrorText(kana);
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_EQ(TrimSystemErrorText("x" + kana).size(), 253u);  // 1 + 84 * 3
}

// The test goes by the last byte: every byte of a multibyte UTF-8 character is 0x80 or above, so
// such an ending gets a stop, while "." itself and lower bytes such as "," are left alone.
TEST(GeneralErrorReport, AppendsAStopAfterCharactersAboveTheStop) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"'abc' は整数ではありません", "'abc' は整数ではありません."},  // double-byte last
      {"ends with a stop.", "ends with a stop."},
      {"ends with a paren)", "ends with a paren)"},  // ")" is 0x29, below "."
      {"ends with a comma,", "ends with a comma,"},
      {"ends with a slash/", "ends with a slash/."},  // "/" is 0x2F, above "."
      {"abc", "abc."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WithReportPeriod(c.in), c.out) << "input: " << c.in;
}

// The count is written with no digit grouping, as 1000000 shows; each error type sets its argument
// inside fixed text.
TEST(Texts, CountLineAndDesignedErrors) {
  EXPECT_EQ(CountLine(0), "全 0 ファイル");
  EXPECT_EQ(CountLine(1000000), "全 1000000 ファイル");
  EXPECT_STREQ(ListInsertError().what(), "行を挿入できません");
  EXPECT_STREQ(ConvertError("abc").what(), "'abc' は整数ではありません");
  EXPECT_STREQ(WriteError("/x/zorvel.ini").what(), "/x/zorvel.ini に書き込めません");
}

// Refused cases cover stray continuation bytes, overlong forms, surrogates, code points above
// U+10FFFF, lead bytes from 0xF5, cut-short sequences and Shift-JIS bytes; an embedded NUL is
// valid and kept.
TEST(Utf8ToUtf16, ConvertsValidTextAndRefusesEverythingElse) {
  using namespace std::string_view_literals;
  static const struct {
    std::string_view in;
    bool valid;
    std::u16string_view out;
  } cases[] = {
      {"", true, u""},
      {"abc", true, u"abc"},
      {"a\0b"sv, true, u"a\0b"sv},
      {"\xC3\xA9", true, u"\u00E9"},
      {"表\\ファイル", true, u"表\\ファイル"},
      {"\xEF\xBF\xBF", true, u"\uFFFF"},
      {"\xF0\x9F\x98\x80", true, u"\U0001F600"},  // two units
      {"\xF4\x8F\xBF\xBF", true, u"\U0010FFFF"},
      {"\x80", false, u""},              // a continuation byte first
      {"\xC0\x80", false, u""},          // overlong NUL
      {"\xC1\xBF", false, u""},          // overlong
      {"\xE0\x80\x80", false, u""},      // overlong
      {"\xF0\x80\x80\x80", false, u""},  // overlong
      {"\xED\xA0\x80", false, u""},      // a surrogate
      {"\xED\xBF\xBF", false, u""},      // a surrogate
      {"\xF4\x90\x80\x80", false, u""},  // above U+10FFFF
      {"\xF5\x80\x80\x80", false, u""},
      {"\xE3\x81", false, u""},  // cut short
      {"\xE3\x81"
       "a",
       false, u""},  // a continuation missing
      {"a\xFF", false, u""},
      {"\x95\x5C", false, u""},  // Shift-JIS "表"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.in));
    const std::optional<std::u16string> out = Utf8ToUtf16(c.in);
    // ASSERT stops the case before an empty result is dereferenced below.
    ASSERT_EQ(out.has_value(), c.valid);
    if (c.valid) {
      EXPECT_TRUE(*out == c.out);
    }
  }
  // A code point above U+FFFF becomes a surrogate pair, so the size counts two units for one
  // character.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80")->size(), 2u);
}

}  // namespace
}  // namespace zorvel
