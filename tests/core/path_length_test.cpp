#include "core/path_length.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvel {
namespace {

TEST(PathLength, CountsUtf16UnitsOfUtf8Text) {
  static const struct {
    const char* text;
    std::size_t units;
  } cases[] = {
      {"", 0},
      {"/tmp/a.txt", 10},
      {"日本語", 3},            // three bytes each, one unit each
      {"é", 1},                 // two bytes, one unit
      {"\xF0\x9F\x98\x80", 2},  // above U+FFFF: a surrogate pair
      {"a\xFF"
       "b",
       3},                  // a stray byte counts as one
      {"\xE6\x97", 2},      // a cut sequence: each byte counts
      {"\xC0\xAF", 2},      // an overlong form is no character
      {"\xED\xA0\x80", 3},  // an encoded surrogate is none either
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16Length(c.text), c.units) << c.text;
}

TEST(PathLength, TheUnitDecidesWhatIsCounted) {
  const std::string path = "/データ/写真.jpg";
  EXPECT_EQ(PathLength(path, LengthUnit::kChars), 11u);
  for (const LengthUnit unit : {LengthUnit::kBytes, LengthUnit::kChars}) {
    EXPECT_EQ(PathLength("/データ/", "写真.jpg", unit), PathLength(path, unit));
  }
#ifdef _WIN32
  // Code page 932: two bytes for each of the five Japanese characters.
  EXPECT_EQ(PathLength(path, LengthUnit::kBytes), 16u);
#else
  EXPECT_EQ(PathLength(path, LengthUnit::kBytes), path.size());
#endif
}

TEST(PathLength, UnitNamesReadBackIgnoringCase) {
  for (const LengthUnit unit : {LengthUnit::kBytes, LengthUnit::kChars}) {
    EXPECT_EQ(ParseLengthUnit(LengthUnitName(unit)), unit);
  }
  EXPECT_EQ(ParseLengthUnit("CHARS"), LengthUnit::kChars);
  EXPECT_EQ(ParseLengthUnit("Bytes"), LengthUnit::kBytes);
  for (const char* bad : {"", "byte", "characters", " bytes", "chars\n"}) {
    EXPECT_FALSE(ParseLengthUnit(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace zorvel
