/*
 * Checks the value rules that turn a source result into what is written for a variable. These
 * include SQL date literals for each database kind and text helpers for symbols, decimals and
 * comments. DecideValue either picks the number and value text to write or leaves the trimmed
 * result over as leftover text. NumericVar and TextVar build the two variable shapes the cases
 * need.
 */
#include "import/value_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace k27305 {
namespace {

// Kind 1 gives a TO_DATE call using a 12-hour clock and a month abbreviation, and kind 2 gives a
// quoted yyyy-mm-dd hh:mm:ss string. Any other kind gives an empty string.
TEST(ValueRules, SqlDateLiteral) {
  const auto d = DateTime::FromParts(2026, 12, 13, 21, 5, 0);
  EXPECT_EQ(SqlDateLiteral(d, 1), "TO_DATE('13-Dec-2026 09:05:00 PM','dd-Mon-yyyy HH:MI:SS AM')");
  EXPECT_EQ(SqlDateLiteral(d, 2), "'2026-12-13 21:05:00'");
  EXPECT_EQ(SqlDateLiteral(d, 3), "");
}

TEST(ValueRules, TextHelpers) {
  EXPECT_EQ(PrefixBeforeNumber("<0.5"), "<");
  EXPECT_EQ(PrefixBeforeNumber("-3"), "");
  EXPECT_EQ(PrefixBeforeNumber("> -3"), "> ");
  EXPECT_EQ(PrefixBeforeNumber("  ND "), "ND");
  EXPECT_EQ(FormatValueText(1.5, 3), "1.500");
  EXPECT_EQ(FormatValueText(15.0, 3), "15");
  EXPECT_EQ(FormatValueText(std::string(" ND "), 2), "ND");
  EXPECT_EQ(DecimalPlacesOf(std::string("12.50"), kDecimalsAsEntered), 2);
  EXPECT_EQ(DecimalPlacesOf(std::string("12.50"), 1), 1);
  EXPECT_EQ(CombineComment(std::string(" red "), " cloudy "), "red; cloudy");
  EXPECT_EQ(CombineComment(std::nullopt, "  "), std::nullopt);
  EXPECT_EQ(CombineComment(std::nullopt, " x "), "x");
}

// A type P variable in mg/l with two symbols: '<' built from the arguments, and whole-word ND with
// rule 4 and factor 0.1.
CommonTypeVarRec NumericVar(int decimals, int rule = 0, double factor = 0, bool allow_numeric = true) {
  CommonTypeVarRec var;
  var.Vartype("P");
  var.DecPlaces(decimals);
  var.Units("mg/l");
  var.AllowSymbol(true);
  var.AddSymbol("<", allow_numeric, rule, factor);
  var.AddSymbol("ND", false, 4, 0.1);
  return var;
}

// A type T variable, limited when asked to the tab-separated list Clear and Cloudy.
CommonTypeVarRec TextVar(bool limit) {
  CommonTypeVarRec var;
  var.Vartype("T");
  var.LimitToLIST(limit);
  if (limit) var.LoadTextListHash("Clear\tCloudy");
  return var;
}

TEST(ValueRules, DecideValue) {
  CommonUnitConvert converter;  // not initialised: converts nothing
  struct Case {
    const char* name;
    CommonTypeVarRec var;
    Variant result;
    bool write;
    double number;
    std::string text;
    std::optional<std::string> leftover;
  };
  // Rule 2 halves the number after '<' (0.5 gives 0.25), rule 3 multiplies it by the factor (0.5 ×
  // 10 = 5), and rule 4 on ND writes its factor 0.1. The text keeps the symbol and is padded to
  // the decimals. An unknown symbol, or text with no number, writes nothing and leaves the trimmed
  // text over. A listed text writes its list position, matched ignoring case (cloudy is 2), and
  // Rain without a list writes 1.
  const Case cases[] = {
      {"numeric, rounded", NumericVar(2), 3.14159, true, 3.14, "3.14", std::nullopt},
      {"numeric text, as entered", NumericVar(kDecimalsAsEntered), std::string("12.5"), true, 12.5, "12.5",
       std::nullopt},
      {"padded to decimals", NumericVar(3), 1.5, true, 1.5, "1.500", std::nullopt},
      {"symbol rule 2", NumericVar(2, 2), std::string("<0.5"), true, 0.25, "<0.50", std::nullopt},
      {"symbol rule 3", NumericVar(2, 3, 10), std::string("<0.5"), true, 5, "<0.50", std::nullopt},
      {"whole-word symbol rule 4", NumericVar(2), std::string("ND"), true, 0.1, "ND", std::nullopt},
      {"unknown symbol", NumericVar(2), std::string(">5"), false, 0, "", std::string(">5")},
      {"no number, not a symbol", NumericVar(2), std::string(" broken "), false, 0, "", std::string("broken")},
      {"listed text", TextVar(true), std::string("cloudy"), true, 2, "cloudy", std::nullopt},
      {"unlisted text", TextVar(true), std::string("Rain"), false, 0, "", std::string("Rain")},
      {"text without list", TextVar(false), std::string("Rain"), true, 1, "Rain", std::nullopt},
  };
  for (const auto& c : cases) {
    // The units passed equal the variable's, and the converter is uninitialised, so no conversion
    // touches the numbers.
    const ValueOutcome out = DecideValue(c.result, c.var, &converter, "mg/l");
    EXPECT_EQ(out.write_value, c.write) << c.name;
    EXPECT_DOUBLE_EQ(out.number, c.number) << c.name;
    EXPECT_EQ(out.value_text, c.text) << c.name;
    EXPECT_EQ(out.leftover, c.leftover) << c.name;
  }
}

// A conversion or symbol factor that overflows gives no number a database can hold: nothing is written, and
// the result stays as the comment.
TEST(ValueRules, ResultsThatBecomeInfiniteAreNotWritten) {
  struct Case {
    const char* name;
    CommonTypeVarRec var;
    Variant result;
  };
  // 1e300 × 1e300 and 2 × 1.7e308 both overflow a double.
  const Case cases[] = {
      {"symbol factor overflows", NumericVar(2, 3, 1e300), std::string("<1e300")},
      {"rule 6 doubles the reading beyond the double range", NumericVar(kDecimalsAsEntered, 6),
       std::string("<1.7e308")},
  };
  for (const Case& c : cases) {
    // No converter is passed. The number reported must still be finite, and the whole original
    // text becomes the leftover.
    const ValueOutcome out = DecideValue(c.result, c.var, nullptr, "mg/l");
    EXPECT_FALSE(out.write_value) << c.name;
    EXPECT_TRUE(std::isfinite(out.number)) << c.name;
    EXPECT_EQ(out.leftover, VariantText(c.result)) << c.name;
  }
}

// With AllowSymbol off, '<' is not read as a symbol even though it is defined, so nothing is
// written and the trimmed text is left over.
TEST(ValueRules, SymbolsNeedAllowSymbol) {
  CommonTypeVarRec var = NumericVar(2, 2);
  var.AllowSymbol(false);
  const ValueOutcome out = DecideValue(std::string("<0.5 "), var, nullptr, "");
  EXPECT_FALSE(out.write_value);
  EXPECT_EQ(out.leftover, "<0.5");
}

}  // namespace
}  // namespace k27305
