/*
 * Checks text-to-number parsing, shortest round-trip formatting without exponents, clamping of
 * whole parts into an integer range, and decimal rounding half away from zero. Parsing and
 * formatting are tested together, so every formatted value must parse back to the same double.
 */
#include "util/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "util/round_to_decimals.h"

namespace k27305 {
namespace {

TEST(NumberText, ParsesPlainDecimalTextsOnly) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // Surrounding spaces and tabs are allowed but a trailing newline is not; commas, hex, inf, nan,
  // trailing junk and values that overflow a double, such as 1e400, are refused.
  const std::vector<Case> cases = {
      {"1", 1.0},
      {" 2.5 ", 2.5},
      {"\t-3\t", -3.0},
      {"+4", 4.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"1.5E-2", 0.015},
      {"-0.1", -0.1},
      {"007", 7.0},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"abc", std::nullopt},
      {"1,5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e", std::nullopt},
      {"e3", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e400", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"1\n", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseDouble(c.text), c.expected) << "'" << c.text << "'";
    // IsNumeric must agree with ParseDouble on every case, so a text counts as numeric exactly
    // when it parses.
    EXPECT_EQ(IsNumeric(c.text), c.expected.has_value()) << "'" << c.text << "'";
  }
}

TEST(NumberText, FormatsShortestRoundTripTextWithoutExponent) {
  struct Case {
    double value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0.1, "0.1"},
      {2.35, "2.35"},
      {100, "100"},
      {-1234.5, "-1234.5"},
      {-0.0, "0"},
      {1e20, "100000000000000000000"},
      {5e-05, "0.00005"},
      {-1.5e-07, "-0.00000015"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatShortest(c.value), c.text) << c.text;
    // Each formatted text must parse back to the very double it came from.
    EXPECT_EQ(ParseDouble(FormatShortest(c.value)), c.value) << c.text;
  }
  const double smallest = std::numeric_limits<double>::denorm_min();
  // The smallest subnormal, about 4.94e-324, needs only one significant digit to round-trip, so it
  // prints as 5 in the 324th decimal place.
  EXPECT_EQ(FormatShortest(smallest), "0." + std::string(323, '0') + "5");
  const std::string largest = FormatShortest(-std::numeric_limits<double>::max());
  // The largest double has 309 integer digits, so with the minus sign the text is 310 characters
  // long.
  EXPECT_EQ(largest.size(), 310u);
  EXPECT_EQ(largest.find_first_of("eE."), std::string::npos) << largest;
  EXPECT_EQ(ParseDouble(largest), -std::numeric_limits<double>::max());
  // PlainNumberText rewrites exponent forms and trims blanks, but returns non-numeric text
  // unchanged.
  EXPECT_EQ(PlainNumberText("5E-05"), "0.00005");
  EXPECT_EQ(PlainNumberText(" 1.2e3 "), "1200");
  EXPECT_EQ(PlainNumberText("1.50"), "1.50") << "a plain text keeps the decimals it was entered with";
  EXPECT_EQ(PlainNumberText("e-mail"), "e-mail");
}

TEST(NumberText, WholePartIsHeldWithinTheGivenRange) {
  struct Case {
    double value;
    std::int64_t low;
    std::int64_t high;
    std::int64_t expected;
  };
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // The fraction is dropped toward zero before clamping, so -2.9 gives -2; infinities clamp to the
  // nearer bound, and NaN goes to the low bound.
  const Case cases[] = {
      {2.9, 0, 10, 2},
      {-2.9, -10, 10, -2},
      {1e300, 0, 10, 10},
      {-1e300, 0, 10, 0},
      {kInf, -5, 5, 5},
      {-kInf, -5, 5, -5},
      {kNaN, -5, 5, -5},
      {9.3e18, kMin, kMax, kMax},
      {-9.3e18, kMin, kMax, kMin},
      {-9.223372036854775808e18, kMin, kMax, kMin},
      {9.2233720368547748e18, kMin, kMax, 9223372036854774784},
      {32767.9, -32768, 32767, 32767},
  };
  // Near 2^63: 9.3e18 is above the int64 maximum and clamps, -2^63 converts exactly, and
  // 9.2233720368547748e18 is the largest double below 2^63, converting exactly to
  // 9223372036854774784.
  for (const Case& c : cases) {
    EXPECT_EQ(WholePartInRange(c.value, c.low, c.high), c.expected) << c.value;
  }
}

TEST(RoundToDecimals, RoundsHalfAwayFromZeroInDecimal) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  // In binary, 2.345 and 1.005 sit slightly below their decimal text, yet both round up, so
  // rounding follows the decimal value. Negative decimals round to tens and beyond, and 17
  // decimals leave 0.1 + 0.2 unchanged.
  const std::vector<Case> cases = {
      {2.345, 2, 2.35},        {-2.345, 2, -2.35},    {2.5, 0, 3},
      {-2.5, 0, -3},           {1234.5678, -1, 1230}, {45, -1, 50},
      {-45, -1, -50},          {1.005, 2, 1.01},      {1.15 * 3, 1, 3.5},
      {0.125, 2, 0.13},        {9.995, 2, 10},        {999.5, 0, 1000},
      {0.0096, 2, 0.01},       {0.1 + 0.2, 1, 0.3},   {1.5, 5, 1.5},
      {123.456, -5, 0},        {1e300, 2, 1e300},     {0.1 + 0.2, 17, 0.1 + 0.2},
      {1.23456789, 4, 1.2346},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundToDecimals(c.value, c.decimals), c.expected)
        << FormatShortest(c.value) << " to " << c.decimals << " decimals";
  }
}

TEST(RoundToDecimals, ZeroResultsArePositiveAndSpecialValuesPass) {
  // -0.004 rounds to a zero that must not keep its minus sign, and -0.0 itself comes back as +0.
  for (const double v : {0.004, -0.004, -0.0}) {
    const double r = RoundToDecimals(v, 2);
    EXPECT_EQ(r, 0.0) << v;
    EXPECT_FALSE(std::signbit(r)) << v;
  }
  EXPECT_TRUE(std::isnan(RoundToDecimals(std::numeric_limits<double>::quiet_NaN(), 2)));
  EXPECT_EQ(RoundToDecimals(std::numeric_limits<double>::infinity(), 2),
            std::numeric_limits<double>::infinity());
  const double max = std::numeric_limits<double>::max();
  EXPECT_EQ(RoundToDecimals(max, -308), max);  // 2e308 would not fit a double
}

}  // namespace
}  // namespace k27305
