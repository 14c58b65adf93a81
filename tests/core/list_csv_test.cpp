/*
 * Checks the text of the saved list's CSV file: its start with the byte order mark and header row,
 * when a cell gets quotes and how quotes inside it are doubled, and the cells of one line (shown
 * path, character count, byte count, size, modified time). It also checks that the time cell is
 * written in local time and is left empty for years before 1.
 */
#include "core/list_csv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

namespace zorvel {
namespace {

TEST(ListCsv, StartsWithTheByteOrderMarkAndTheHeader) {
  EXPECT_EQ(CsvFileStart(), "\xEF\xBB\xBFパス,文字数,バイト数,サイズ,更新日時\r\n");
}

TEST(ListCsv, QuotesOnlyCellsThatNeedIt) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/a/b.txt", "/a/b.txt"},
      {"/a/x,y.txt", "\"/a/x,y.txt\""},
      {"/a/say \"hi\".txt", "\"/a/say \"\"hi\"\".txt\""},
      {"/a/line\nbreak", "\"/a/line\nbreak\""},
      {"/a/cr\rhere", "\"/a/cr\rhere\""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvCell(c.in), c.out) << c.in;
}

TEST(ListCsv, ALineHoldsBothLengthsTheSizeAndTheTime) {
  const std::string path = "/共有/報告,最終.txt";
  std::string out;
  AppendCsvLine(&out, path, path, CsvFileFacts{1234, 0});
#ifdef _WIN32
  // The path has 13 characters, seven of them ASCII, so 12 + 7 = 19.
  const std::string bytes = "19";  // six Japanese characters take two bytes each
#else
  // Elsewhere the count is the UTF-8 size, where each Japanese character takes three bytes: 6 × 3
  // + 7 = 25.
  const std::string bytes = std::to_string(path.size());
#endif
  // 13 is the character count, and the comma in the path forces the quotes.
  const std::string start = "\"/共有/報告,最終.txt\",13," + bytes + ",1234,";
  ASSERT_EQ(out.substr(0, start.size()), start);
  EXPECT_TRUE(std::regex_match(out.substr(start.size()),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\r\n)")))
      << out;
}

TEST(ListCsv, AFileThatCouldNotBeLookedUpLeavesItsCellsEmpty) {
  std::string out;
  AppendCsvLine(&out, "/a/gone", "/a/gone", std::nullopt);
  // "/a/gone" gives 7 characters and 7 bytes; with no facts the size and time cells stay empty.
  EXPECT_EQ(out, "/a/gone,7,7,,\r\n");
}

TEST(ListCsv, LengthsCountTheFileSystemsNameNotTheShownText) {
  // On Linux a name that is not UTF-8 is shown with replacement characters;
  // its lengths are the name's own.
  std::string out;
  AppendCsvLine(&out, "/a/\xFF", "/a/\xEF\xBF\xBD", std::nullopt);
  // The cell shows the second argument, while both 4s come from the four bytes of the first.
  EXPECT_EQ(out, "/a/\xEF\xBF\xBD,4,4,,\r\n");
}

#ifndef _WIN32
TEST(ListCsv, TheTimeIsTheUsersLocalTime) {
  // TZ is saved and restored, and tzset runs after each change so the local-time conversion reads
  // the new zone.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  ::setenv("TZ", "JST-9", 1);
  ::tzset();
  // JST-9 is nine hours ahead of UTC, so second 0 reads as 09:00.
  EXPECT_EQ(CsvTimeText(0), "1970-01-01 09:00:00");
  EXPECT_EQ(CsvTimeText(1766000000), "2025-12-18 04:33:20");
  // No cell starts with "-", which a spreadsheet takes for a formula.
  EXPECT_EQ(CsvTimeText(-62167252000), "");  // in the year 0
  EXPECT_EQ(CsvTimeText(-62135629200), "0001-01-01 00:00:00");
  if (old) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}
#endif

}  // namespace
}  // namespace zorvel
