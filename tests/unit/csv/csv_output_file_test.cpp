/*
 * Checks three CSV output helpers against fixed expectations. ExpandFileName fills date tokens in
 * a file-name template from one fixed time. UnusableCsvFileName decides which names may be written
 * inside the output folder. CsvDataLine builds one quoted data row. Each test runs a table of
 * cases and prints the input with any failure, so a failing case names itself.
 */
#include "csv/csv_output_file.h"

#include <gtest/gtest.h>

namespace k27305 {
namespace {

TEST(ExpandFileName, ReplacesTheFirstOfEachTokenAsTheTemplateSays) {
  const DateTime when = DateTime::FromParts(2024, 3, 4, 9, 5, 0);
  struct Case {
    const char* file_template;
    const char* expected;
  };
  // Only the first occurrence of a token is replaced: a repeated {dd}, or {mm} after {m}, stays
  // literal. {m} gives 3 without padding, upper-case tokens act like lower-case ones, and an
  // unknown token such as {yyy} is left unchanged.
  const Case cases[] = {
      {"Results_{yyyy}{mm}{dd}_{hh}{nn}.csv", "Results_20240304_0905.csv"},
      {"Results_{yyyy}{m}{dd}.csv", "Results_2024304.csv"},
      {"Results_{YYYY}{MM}{DD}.csv", "Results_20240304.csv"},
      {"{yy}-{d}-{h}-{n}", "24-4-9-5"},
      {"{dd}_{dd}.csv", "04_{dd}.csv"},
      {"{m}{mm}.csv", "3{mm}.csv"},
      {"plain.csv", "plain.csv"},
      {"{yyy}.csv", "{yyy}.csv"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpandFileName(c.file_template, when), c.expected) << c.file_template;
  }
}

TEST(UnusableCsvFileName, RefusesNamesThatLeaveTheOutputFolder) {
  struct Case {
    const char* name;
    bool usable;
  };
  // A name is usable only as a plain name inside the folder. Empty, '.', '..', a leading '../' or
  // any slash is refused, while a name that merely starts with '..' is accepted. A value comes
  // back only when the name is refused.
  const Case cases[] = {
      {"Results_20240304.csv", true}, {"..results.csv", true}, {"", false},  {"../escape.csv", false},
      {"sub/out.csv", false},         {"..", false},           {".", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!UnusableCsvFileName(c.name).has_value(), c.usable) << "'" << c.name << "'";
  }
}

// The slot time fills the first two fields as year/month/day hour:minute, with month, day and hour
// unpadded. Every field is wrapped in double quotes, inner quotes are doubled, commas and
// backslashes stay as they are, and the row ends with CRLF.
TEST(CsvDataLine, QuotesEveryFieldAndDoublesQuotesInside) {
  const DateTime slot = DateTime::FromParts(2024, 3, 4, 9, 5, 0);
  EXPECT_EQ(CsvDataLine(slot, "Plant 1\\Inlet", "pH", "7.12"),
            "\"2024/3/4 9:05\",\"2024/3/4 9:05\",\"Plant 1\\Inlet\",\"pH\",\"7.12\"\r\n");
  EXPECT_EQ(
      CsvDataLine(DateTime::FromParts(2024, 12, 31, 23, 59, 0), "Tank 1, north", "Colour", "Brown \"muddy\""),
      "\"2024/12/31 23:59\",\"2024/12/31 23:59\",\"Tank 1, north\",\"Colour\",\"Brown \"\"muddy\"\"\"\r\n");
}

}  // namespace
}  // namespace k27305
