/*
 * Tests the text forms of settings: an extension list, where each dot starts a new item, and
 * integer text, read as decimal or hexadecimal into a 32-bit value. SplitExtensionList and
 * JoinExtensionList are checked against each other, so the default lists must join back to exactly
 * the text they were split from. ParseInteger returns no value on failure, while StrToInt throws
 * ConvertError holding the text.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/extension_list.h"
#include "core/integer.h"

namespace zorvel {
namespace {

using Items = std::vector<std::string>;

// Text before the first dot is dropped, as "abc.def" shows, yet text with no dot at all gives one
// empty item; a blank stays inside the item it follows.
TEST(SplitExtensionList, EveryDotStartsAnItem) {
  static const struct {
    const char* text;
    Items items;
  } cases[] = {
      {"", {}},
      {".bmp.jpg", {".bmp", ".jpg"}},
      {".", {"."}},
      {"..", {".", "."}},
      {".bmp.", {".bmp", "."}},
      {".bmp..jpg", {".bmp", ".", ".jpg"}},
      {"bmp", {""}},
      {"abc.def", {".def"}},
      {"abc.def.gh", {".def", ".gh"}},
      {".bmp .jpg", {".bmp ", ".jpg"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitExtensionList(c.text), c.items) << '"' << c.text << '"';
}

TEST(SplitExtensionList, DefaultsComeBackItemByItemAndJoinBackExactly) {
  const Items image = SplitExtensionList(kDefaultImageExtensions);
  EXPECT_EQ(image, (Items{".bmp", ".jpg", ".jpeg", ".png", ".gif", ".ani", ".cur", ".ico", ".tga",
                          ".tif", ".tiff"}));
  EXPECT_EQ(SplitExtensionList(kDefaultMusicExtensions).size(), 19u);
  EXPECT_EQ(SplitExtensionList(kDefaultVideoExtensions).size(), 20u);
  EXPECT_EQ(SplitExtensionList(kDefaultMusicExtensions).back(), ".mka");
  EXPECT_EQ(SplitExtensionList(kDefaultVideoExtensions)[3], ".wm");
  for (std::string_view text :
       {kDefaultImageExtensions, kDefaultMusicExtensions, kDefaultVideoExtensions}) {
    EXPECT_EQ(JoinExtensionList(SplitExtensionList(text)), text);
  }
  // Byte lengths are pinned as well as items, so editing a default list means updating these
  // counts: 46 is the eleven image items joined with nothing between them (nine of 4 bytes, two of
  // 5).
  EXPECT_EQ(kDefaultImageExtensions.size(), 46u);
  EXPECT_EQ(kDefaultMusicExtensions.size(), 76u);
  EXPECT_EQ(kDefaultVideoExtensions.size(), 78u);
}

// An item holding a second dot cannot survive the text, since the split starts a new item there,
// and a lone empty item joins to "", which splits to no items at all.
TEST(JoinExtensionList, RoundTripsChangeOnlyWhatTheTextCannotHold) {
  EXPECT_EQ(JoinExtensionList({}), "");
  EXPECT_EQ(SplitExtensionList(JoinExtensionList({".tar.gz"})), (Items{".tar", ".gz"}));
  EXPECT_EQ(SplitExtensionList(JoinExtensionList({""})), Items{});
  EXPECT_EQ(SplitExtensionList(JoinExtensionList({".a", ".b"})), (Items{".a", ".b"}));
}

// One leading blank and a sign are allowed, but a sign never goes with a hex prefix, and a
// trailing blank fails; hex up to 32 bits wraps into the signed range, so "$FFFFFFFF" is -1, while
// a 33rd bit or any decimal out of range gives no value.
TEST(IntegerConversion, AcceptsDecimalAndHexadecimalFormsOnly) {
  static const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } cases[] = {
      {"256", 256},
      {" 12", 12},
      {"+5", 5},
      {"-5", -5},
      {"007", 7},
      {"$FF", 255},
      {"0x1F", 31},
      {"0X1f", 31},
      {"x1f", 31},
      {"X10", 16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"12 ", std::nullopt},
      {"+", std::nullopt},
      {" ", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"-$FF", std::nullopt},
      {"true", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << '"' << c.text << '"';
}

// The message puts the text in single quotes before fixed wording; the empty text fails too.
TEST(IntegerConversion, FailureRaisesTheConversionErrorWithTheText) {
  EXPECT_EQ(StrToInt("-5"), -5);
  try {
    StrToInt("abc");
    FAIL() << "no error";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' は整数ではありません");
  }
  EXPECT_THROW(StrToInt(""), ConvertError);
}

}  // namespace
}  // namespace zorvel
