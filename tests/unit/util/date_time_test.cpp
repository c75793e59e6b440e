/*
 * Tests DateTime as a serial value whose day zero, 1899-12-30, means not set, with its OLE
 * Automation date conversion, pattern formatting and strict ISO parsing. Parsing takes only
 * four-digit years from 1753 through 9999 with two-digit fields, while FromParts and Format still
 * handle earlier years.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "util/date_time.h"

namespace k27305 {
namespace {

TEST(DateTime, DayZeroIsNotSet) {
  EXPECT_FALSE(DateTime().IsSet());
  EXPECT_TRUE(DateTime::FromParts(2024, 1, 2).IsSet());
  // 1899-12-30 is serial zero, the same value as an unset DateTime.
  EXPECT_EQ(DateTime::FromParts(1899, 12, 30).SerialSeconds(), 0);
}

TEST(DateTime, OaDateRoundTrip) {
  const auto d = DateTime::FromParts(2023, 7, 15, 10, 44, 59);
  EXPECT_EQ(DateTime::FromOaDate(d.ToOaDate()), d);
  // 1900-01-01 lies two days after day zero, so its OA date is 2.0.
  EXPECT_DOUBLE_EQ(DateTime::FromParts(1900, 1, 1).ToOaDate(), 2.0);
  EXPECT_EQ(DateTime::FromParts(2023, 7, 15).Weekday(), 7);  // a Saturday
  // Adding a year to 29 February lands on 28 February when the target year has no leap day.
  EXPECT_EQ(DateTime::FromParts(2024, 2, 29).AddMonths(12), DateTime::FromParts(2025, 2, 28));
}

TEST(DateTime, FormatsProgramPatterns) {
  const auto d = DateTime::FromParts(2026, 12, 4, 20, 58, 19);
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // After an hour field "mm" means minutes, elsewhere month; "nn" is minutes; "hh" gives 24-hour
  // time unless AMPM is present, turning 20 into 08 PM; "mmm" is the month name; single letters
  // drop padding and "00" stays literal.
  const Case cases[] = {
      {"mm_dd_yyyy__hh_nn_ss", "12_04_2026__20_58_19"},
      {"mm/dd/yyyy HH:nn:ss", "12/04/2026 20:58:19"},
      {"MM-dd-yyyy HH:mm:ss", "12-04-2026 20:58:19"},
      {"yyyy-mm-ddThh:mm:ssZ", "2026-12-04T20:58:19Z"},
      {"hh:mm:ss", "20:58:19"},
      {"yyyy/m/d h:nn", "2026/12/4 20:58"},
      {"dd-mmm-yyyy hh:mm:ss AMPM", "04-Dec-2026 08:58:19 PM"},
      {"yyyy/mm/dd hh:00:00", "2026/12/04 20:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(d.Format(c.pattern), c.expected) << c.pattern;
}

TEST(DateTime, ParsesIsoTexts) {
  EXPECT_EQ(DateTime::ParseIso("2024-01-02 03:04:05"), DateTime::FromParts(2024, 1, 2, 3, 4, 5));
  // Seconds, and the whole time part, may be left out; missing parts count as zero.
  EXPECT_EQ(DateTime::ParseIso("2024-01-02T03:04"), DateTime::FromParts(2024, 1, 2, 3, 4, 0));
  EXPECT_EQ(DateTime::ParseIso("2024-01-02"), DateTime::FromParts(2024, 1, 2));
  // 30 February is refused, as is trailing text.
  EXPECT_FALSE(DateTime::ParseIso("2024-02-30"));
  EXPECT_FALSE(DateTime::ParseIso("2024-01-02x"));
}

TEST(DateTime, DatesFromOutsideLieBetween1753And9999AndYearsHaveFourDigits) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const Case cases[] = {
      {"0000-02-29 23:59:59", false}, {"0999-01-01", false},         {"1752-12-31 23:59:59", false},
      {"1753-01-01", true},           {"9999-12-31 23:59:59", true}, {"2000-02-29", true},
  };
  for (const Case& c : cases) {
    const std::optional<DateTime> date = DateTime::ParseIso(c.text);
    EXPECT_EQ(date.has_value(), c.accepted) << c.text;
    if (date) {
      // Accepted texts format back to the same date.
      EXPECT_EQ(date->Format("yyyy-mm-dd"), std::string(c.text).substr(0, 10)) << c.text;
    }
  }
  // FromParts is not bound by the parse range, and Format pads years to four digits: 5 becomes
  // 0005.
  EXPECT_EQ(DateTime::FromParts(999, 1, 1).Format("yyyy-mm-dd hh:nn:ss"), "0999-01-01 00:00:00");
  EXPECT_EQ(DateTime::FromParts(5, 3, 1).Format("mm/dd/yyyy"), "03/01/0005");
}

TEST(DateTime, ParseIsoRejectsSignsBlanksAndShortFields) {
  // Each text breaks one rule: a sign, a one-digit field, a blank at either end, hour 24 or
  // slashes.
  for (const char* text : {"2024-01-02T-1:30", "2024-01-02 3:04", "+024-01-02", "2024-01-02 03:04:5",
                           " 2024-01-02", "2024-1-02", "2024-01-02 03:04:05 ", "2024-01-02 24:00", "2024/01/02"}) {
    EXPECT_FALSE(DateTime::ParseIso(text)) << text;
  }
}

}  // namespace
}  // namespace k27305
