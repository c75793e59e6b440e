/*
 * Checks the conversions the ODBC layer relies on: UTF-8 to SQLWCHAR text and back, reading a
 * DbValue as text, floating-point number, whole number or date, parsing date text, and how
 * OdbcError describes itself and recognises a lost connection. Each reader gets typical input and
 * broken input. Broken input must either raise a known exception or turn into replacement
 * characters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "odbc/column_values.h"
#include "odbc/db_value.h"
#include "odbc/odbc_error.h"
#include "odbc/odbc_text.h"

namespace k27305 {
namespace {

TEST(OdbcText, RoundTripsUtf8ThroughUtf16) {
  // The samples cover empty text and characters of two, three and four UTF-8 bytes, and each must
  // come back byte for byte.
  const std::string samples[] = {"", "plain", "Müller °C µg/L", "日本語", "emoji \xF0\x9F\x98\x80 end"};
  for (const std::string& text : samples) EXPECT_EQ(FromSqlWide(ToSqlWide(text)), text) << text;
  EXPECT_EQ(ToSqlWide("\xF0\x9F\x98\x80").size(), 2u);  // a surrogate pair
}

TEST(OdbcText, BrokenInputBecomesReplacementCharacters) {
  // One invalid byte becomes one replacement character, with its neighbours left as they were.
  EXPECT_EQ(FromSqlWide(ToSqlWide("a\xFF"
                                  "b")),
            "a\xEF\xBF\xBD"
            "b");
  // A three-byte sequence cut after two bytes yields two replacement characters, one for each
  // leftover byte.
  EXPECT_EQ(FromSqlWide(ToSqlWide("cut \xE2\x82")), "cut \xEF\xBF\xBD\xEF\xBF\xBD");
  // FromSqlWide also takes a pointer and a count; an unpaired high surrogate between x and y
  // becomes one replacement character.
  const SQLWCHAR lone_surrogate[] = {'x', 0xD800, 'y'};
  EXPECT_EQ(FromSqlWide(lone_surrogate, 3), "x\xEF\xBF\xBDy");
}

TEST(DbValue, ReadsValuesAsTheTypeTheCallerNeeds) {
  // A default-constructed DbValue is null, and each reader returns an empty optional for it
  // instead of throwing.
  const DbValue null_value;
  EXPECT_FALSE(DbValueText(null_value, "c").has_value());
  EXPECT_FALSE(DbValueDouble(null_value, "c").has_value());
  EXPECT_FALSE(DbValueDateTime(null_value, "c").has_value());

  // Numbers print in their shortest form, so 0.1 stays 0.1, and dates print as year-month-day
  // hours:minutes:seconds.
  EXPECT_EQ(DbValueText(DbValue(0.1), "c"), "0.1");
  EXPECT_EQ(DbValueText(DbValue(std::int64_t{42}), "c"), "42");
  EXPECT_EQ(DbValueText(DbValue(DateTime::FromParts(2024, 3, 1, 5, 6, 7)), "c"), "2024-03-01 05:06:07");
  // Text is trimmed before it is parsed; a whole-valued text "12.0" or double 7.0 reads as an
  // integer.
  EXPECT_EQ(DbValueDouble(DbValue(std::string(" 2.5 ")), "c"), 2.5);
  EXPECT_EQ(DbValueInt64(DbValue(std::string("12.0")), "c"), 12);
  EXPECT_EQ(DbValueInt64(DbValue(7.0), "c"), 7);
  // A fraction of a second is dropped, so .250 compares equal to the same time without it.
  EXPECT_EQ(DbValueDateTime(DbValue(std::string("2024-03-01 05:06:07.250")), "c"),
            DateTime::FromParts(2024, 3, 1, 5, 6, 7));
}

TEST(DbValue, UnreadableValuesNameTheColumnAndTheValue) {
  struct Case {
    const char* name;
    DbValue value;
    int as;  // 0 double, 1 int64, 2 date
  };
  const Case cases[] = {
      {"text as number", DbValue(std::string("abc")), 0},      {"fraction as whole number", DbValue(2.5), 1},
      {"text as whole number", DbValue(std::string("1e")), 1}, {"number as date", DbValue(3.0), 2},
      {"text as date", DbValue(std::string("yesterday")), 2},
  };
  // Only std::invalid_argument is caught: a call that returns records a failure, and any other
  // exception type escapes and fails the test. Each message must quote the column name as
  // 'RESULT'. In the rows, 2.5 is no whole number, "1e" is no complete number and 3.0 is no date.
  for (const Case& c : cases) {
    try {
      if (c.as == 0) DbValueDouble(c.value, "RESULT");
      if (c.as == 1) DbValueInt64(c.value, "RESULT");
      if (c.as == 2) DbValueDateTime(c.value, "RESULT");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find("'RESULT'"), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
}

// Dates from database texts and settings, in both written forms; a year the databases cannot store is none,
// whichever form carries it (a fuzz run found "2-03-0952" read as the year 952).
TEST(ParseDateText, ReadsBothFormsWithinTheYearsTheDatabasesStore) {
  struct Case {
    const char* text;
    std::optional<DateTime> expected;
  };
  // The ISO form (space or T, optional fraction, blanks around it) and the month/day/year form
  // (slashes or dashes, 12-hour clock with PM) are both read. Years 1753 and 9999 pass while 1752,
  // 0100 and 0999 give none, and so does a 30 February.
  const std::vector<Case> cases = {
      {"2024-03-09 13:05:07", DateTime::FromParts(2024, 3, 9, 13, 5, 7)},
      {" 2024-03-09T13:05:07.123 ", DateTime::FromParts(2024, 3, 9, 13, 5, 7)},
      {"3/9/2024 1:05:07 PM", DateTime::FromParts(2024, 3, 9, 13, 5, 7)},
      {"12-31-9999", DateTime::FromParts(9999, 12, 31)},
      {"1/1/1753", DateTime::FromParts(1753, 1, 1)},
      {"2-03-0952", std::nullopt},
      {"12/31/1752 23:59:59", std::nullopt},
      {"1/1/0100", std::nullopt},
      {"0999-01-01", std::nullopt},
      {"2/30/2024", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDateText(c.text), c.expected) << c.text;
}

TEST(OdbcError, GivesNumberAndDescription) {
  // The first three arguments are the SQLSTATE, the native number and the message;
  // NumberDescription joins them as number, dash, message and the SQLSTATE in brackets.
  const OdbcError error("28P01", 210, "password authentication failed for user \"REDOZA\"", "connect");
  EXPECT_EQ(error.NumberDescription(),
            "210 - password authentication failed for user \"REDOZA\" (SQLSTATE 28P01)");
}

TEST(OdbcError, TellsALostConnectionFromOtherFailures) {
  struct Case {
    const char* sqlstate;
    bool lost;
  };
  // The first four states must count as a lost connection; the other four, the empty one included,
  // must not.
  const Case cases[] = {{"08S01", true},  {"08001", true},  {"57P01", true},  {"57P03", true},
                        {"28P01", false}, {"42P01", false}, {"HY010", false}, {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(OdbcError(c.sqlstate, 1, "m", "c").ConnectionLost(), c.lost) << c.sqlstate;
}

}  // namespace
}  // namespace k27305
