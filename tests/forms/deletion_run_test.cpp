// The counts of the deletion's progress and summary, grouped by thousands.
#include <gtest/gtest.h>

#include "ui/forms/deletion_run.h"

namespace zorvel::ui {
namespace {

TEST(GroupedNumberTest, ThousandsAreGroupedByCommas) {
  static const struct {
    long long n;
    const char* text;
  } cases[] = {
      {0, "0"},          {999, "999"},           {1000, "1,000"},     {-999, "-999"},
      {-1000, "-1,000"}, {1234567, "1,234,567"}, {100000, "100,000"}, {-12345678, "-12,345,678"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.n), c.text) << c.n;
}

}  // namespace
}  // namespace zorvel::ui
