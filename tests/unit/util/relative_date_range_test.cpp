/*
 * Checks RelativeDateRange, which turns an offered range name and a reference time into a start
 * and an end, along with the list of names that RelativeDateRangeNames offers. Cases compare
 * formatted text so that a failure shows both times readably.
 */
#include "util/relative_date_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace k27305 {
namespace {

DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromParts(y, mo, d, h, mi, s);
}

// Renders to the second; nn is the minutes field.
std::string Text(DateTime value) { return value.Format("yyyy-mm-dd hh:nn:ss"); }

TEST(RelativeDateRange, EveryEntryGivesItsRange) {
  struct Case {
    const char* name;
    DateTime reference;
    DateTime start;
    DateTime end;
  };
  // A mid-afternoon reference with seconds shows which ranges cut to the minute and which cut to
  // midnight.
  const DateTime may15 = At(2026, 5, 15, 14, 37, 20);
  // Whole-day ranges end at midnight of the reference day, while TODAY, YESTERDAY AND TODAY and
  // ALL end at the reference minute with seconds dropped. LAST 45 DAYS from 15 May goes back 15
  // days to 30 April, then 30 more to 31 March. "30 DAYS 3 DAYS AGO" ends three days back, on 12
  // May, and starts 30 days before that. In leap year 2024, seven days before 1 March is 23
  // February.
  const std::vector<Case> cases = {
      {"LAST HOUR", may15, At(2026, 5, 15, 13), At(2026, 5, 15, 14)},
      {"LAST HOUR", At(2026, 5, 15, 0, 10), At(2026, 5, 14, 23), At(2026, 5, 15, 0)},
      {"TODAY", may15, At(2026, 5, 15), At(2026, 5, 15, 14, 37)},
      {"YESTERDAY", may15, At(2026, 5, 14), At(2026, 5, 15)},
      {"YESTERDAY AND TODAY", may15, At(2026, 5, 14), At(2026, 5, 15, 14, 37)},
      {"LAST 7 DAYS", may15, At(2026, 5, 8), At(2026, 5, 15)},
      {"LAST 7 DAYS", At(2024, 3, 1, 9), At(2024, 2, 23), At(2024, 3, 1)},
      {"LAST 30 DAYS", may15, At(2026, 4, 15), At(2026, 5, 15)},
      {"LAST 45 DAYS", may15, At(2026, 3, 31), At(2026, 5, 15)},
      {"LAST 60 DAYS", may15, At(2026, 3, 16), At(2026, 5, 15)},
      {"LAST 90 DAYS", may15, At(2026, 2, 14), At(2026, 5, 15)},
      {"LAST 120 DAYS", may15, At(2026, 1, 15), At(2026, 5, 15)},
      {"LAST 180 DAYS", may15, At(2025, 11, 16), At(2026, 5, 15)},
      {"30 DAYS 3 DAYS AGO", may15, At(2026, 4, 12), At(2026, 5, 12)},
      {"30 DAYS 5 DAYS AGO", may15, At(2026, 4, 10), At(2026, 5, 10)},
      {"180 DAYS 7 DAYS AGO", may15, At(2025, 11, 9), At(2026, 5, 8)},
      {"LAST MONTH", may15, At(2026, 4, 1), At(2026, 5, 1)},
      {"LAST MONTH", At(2026, 3, 31, 23, 59), At(2026, 2, 1), At(2026, 3, 1)},
      {"LAST MONTH", At(2026, 1, 1), At(2025, 12, 1), At(2026, 1, 1)},
      {"MONTH TO DATE", may15, At(2026, 5, 1), At(2026, 5, 15)},
      {"MONTH TO DATE", At(2026, 5, 1, 8), At(2026, 5, 1), At(2026, 5, 1)},
      {"LAST QUATER", may15, At(2026, 1, 1), At(2026, 4, 1)},
      {"LAST QUARTER", may15, At(2026, 1, 1), At(2026, 4, 1)},
      {"LAST QUARTER", At(2026, 1, 1), At(2025, 10, 1), At(2026, 1, 1)},
      {"LAST QUARTER", At(2026, 12, 31, 23), At(2026, 7, 1), At(2026, 10, 1)},
      {"QUATER TO DATE", may15, At(2026, 4, 1), At(2026, 5, 15)},
      {"QUARTER TO DATE", At(2026, 3, 31, 12), At(2026, 1, 1), At(2026, 3, 31)},
      {"LAST YEAR", may15, At(2025, 1, 1), At(2026, 1, 1)},
      {"LAST YEAR", At(2025, 1, 1), At(2024, 1, 1), At(2025, 1, 1)},
      {"YEAR TO DATE", may15, At(2026, 1, 1), At(2026, 5, 15)},
      {"YEAR TO DATE", At(2024, 12, 31, 18), At(2024, 1, 1), At(2024, 12, 31)},
      {"ALL", may15, At(1970, 1, 1), At(2026, 5, 15, 14, 37)},
      {"last 7 days", may15, At(2026, 5, 8), At(2026, 5, 15)},
      {"Quarter To Date", may15, At(2026, 4, 1), At(2026, 5, 15)},
  };
  for (const Case& c : cases) {
    // Names match regardless of letter case, and both the QUATER and QUARTER spellings resolve.
    const std::optional<DateTimeRange> range = RelativeDateRange(c.name, c.reference);
    // A missing range stops the case here, since there is no start or end to compare.
    ASSERT_TRUE(range) << c.name << " at " << Text(c.reference);
    EXPECT_EQ(Text(range->start), Text(c.start)) << c.name << " at " << Text(c.reference);
    EXPECT_EQ(Text(range->end), Text(c.end)) << c.name << " at " << Text(c.reference);
  }
}

TEST(RelativeDateRange, TheOfferedListHoldsEveryEntryInOrderAndEachHasARange) {
  const std::vector<std::string>& names = RelativeDateRangeNames();
  // Thirty-six names in all; only the first 21 and the last two are pinned.
  ASSERT_EQ(names.size(), 36u);
  const std::vector<std::string> head = {
      "LAST HOUR",         "TODAY",         "YESTERDAY",          "YESTERDAY AND TODAY", "LAST 7 DAYS",
      "LAST MONTH",        "MONTH TO DATE", "LAST QUATER",        "QUATER TO DATE",      "LAST YEAR",
      "YEAR TO DATE",      "LAST 30 DAYS",  "LAST 45 DAYS",       "LAST 60 DAYS",        "LAST 90 DAYS",
      "LAST 120 DAYS",     "LAST 180 DAYS", "30 DAYS 3 DAYS AGO", "30 DAYS 5 DAYS AGO",  "30 DAYS 7 DAYS AGO",
      "45 DAYS 3 DAYS AGO"};
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(head.size())), head);
  EXPECT_EQ(names[names.size() - 2], "180 DAYS 7 DAYS AGO");
  EXPECT_EQ(names.back(), "ALL");
  for (const std::string& name : names) {
    // Every offered name must resolve, so the list and the parser cannot drift apart.
    EXPECT_TRUE(RelativeDateRange(name, At(2026, 5, 15, 14, 37, 20))) << name;
  }
}

TEST(RelativeDateRange, AnEntryThatIsNotOfferedGivesNoRange) {
  // Matching is exact apart from letter case: doubled or trailing spaces, missing spaces, negative
  // counts and day counts not in the list all give no range.
  for (const char* name : {"", "LAST 8 DAYS", "30 DAYS 4 DAYS AGO", "31 DAYS 3 DAYS AGO", "LAST  7 DAYS",
                           "LAST 7 DAYS ", "NEXT WEEK", "LAST -7 DAYS", "LAST 7DAYS"}) {
    EXPECT_FALSE(RelativeDateRange(name, At(2026, 5, 15))) << "'" << name << "'";
  }
}

}  // namespace
}  // namespace k27305
