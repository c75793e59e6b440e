// Numbers become value texts in plain decimal notation, in the database's value text and in CSV files alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/common_facility_writer_csv.h"
#include "import/common_import_csv_from_csv.h"
#include "import/value_rules.h"
#include "util/number_text.h"

namespace k27305 {
namespace {

// A type P variable in mg/l with the given decimals and a '<' symbol defined with rule 0 and
// factor 0.
CommonTypeVarRec Variable(int decimals) {
  CommonTypeVarRec var;
  var.Vartype("P");
  var.DecPlaces(decimals);
  var.Units("mg/l");
  var.AllowSymbol(true);
  var.AddSymbol("<", true, 0, 0);
  return var;
}

TEST(ValueText, IsPlainDecimalPaddedAfterItsLastDigit) {
  struct Case {
    Variant result;
    int decimals;
    const char* value_text;  // database value text and CSV input value
    double number;
  };
  // Exponent forms, whether numbers or text, become plain decimals. A fixed decimal count rounds
  // or pads after the last digit, and the number written is the rounded one: -1.25e-4 to 5 places
  // gives -0.00013, and 0.000012345 to 6 gives 0.000012. As entered keeps the digits the result
  // shows, including trailing zeros in text.
  const std::vector<Case> cases = {
      {0.00005, 6, "0.000050", 0.00005},
      {0.00005, kDecimalsAsEntered, "0.00005", 0.00005},
      {std::string("5E-05"), 6, "0.000050", 0.00005},
      {std::string("5E-05"), kDecimalsAsEntered, "0.00005", 0.00005},
      {std::string("2.5e-05"), kDecimalsAsEntered, "0.000025", 0.000025},
      {0.0001, 4, "0.0001", 0.0001},
      {0.0001, kDecimalsAsEntered, "0.0001", 0.0001},
      {1.5e-07, 8, "0.00000015", 1.5e-07},
      {2.5e-05, 7, "0.0000250", 2.5e-05},
      {1.5e21, 6, "1500000000000000000000", 1.5e21},
      {1e15, 2, "1000000000000000", 1e15},
      {std::string("1.2e3"), kDecimalsAsEntered, "1200", 1200},
      {-0.00005, 6, "-0.000050", -0.00005},
      {-1.25e-4, 5, "-0.00013", -0.00013},
      {0.000012345, 6, "0.000012", 0.000012},
      {1.5, 3, "1.500", 1.5},
      {15.0, 3, "15", 15},
      {std::string("12.50"), kDecimalsAsEntered, "12.50", 12.5},
  };
  // The converter is never initialised, so it converts nothing.
  CommonUnitConvert converter;  // not initialised: converts nothing
  for (const Case& c : cases) {
    const std::string name = VariantText(c.result) + " with " + std::to_string(c.decimals) + " decimals";
    const ValueOutcome out = DecideValue(c.result, Variable(c.decimals), &converter, "mg/l");
    EXPECT_TRUE(out.write_value) << name;
    EXPECT_EQ(out.value_text, c.value_text) << name;
    EXPECT_DOUBLE_EQ(out.number, c.number) << name;

    // The same result read through the CSV import path, with the decimals given as text, must give
    // the same value text. A CSV value field is the shortest form of the number, not the padded
    // text.
    const CsvVariable row{"Inlet", "Lead", "", std::to_string(c.decimals), "P"};
    const std::optional<CsvInputValue> csv = CsvInputValueOf(c.result, row);
    ASSERT_TRUE(csv) << name;
    EXPECT_EQ(csv->text, c.value_text) << "CSV input, " << name;
    EXPECT_EQ(CsvValueField("P", csv->number, csv->text), FormatShortest(csv->number)) << "CSV output, " << name;
    EXPECT_EQ(CsvValueField("P", c.number, ""), FormatShortest(c.number)) << "CSV output, " << name;
  }
}

TEST(ValueText, SymbolsAndTextsKeepTheirShapeWithAPlainNumber) {
  struct Case {
    Variant value;
    int decimals;
    const char* formatted;
    int as_entered;  // DecimalPlacesOf with "as entered"
  };
  // A symbol keeps its prefix, with its number made plain and padded. Text without a number is
  // only trimmed. With a fixed count, DecimalPlacesOf returns that count whatever the value.
  const std::vector<Case> cases = {
      {std::string("<2.5e-05"), 7, "<0.0000250", 6},
      {std::string("<0.5"), 2, "<0.50", 1},
      {std::string(" ND "), 2, "ND", 4},
      {std::string("no number"), 3, "no number", 9},
      {std::string("-3"), 2, "-3", 2},
      {0.00005, 6, "0.000050", 5},
      {1e-20, 0, "0.00000000000000000001", 20},
  };
  for (const Case& c : cases) {
    const std::string name = VariantText(c.value);
    EXPECT_EQ(FormatValueText(c.value, c.decimals), c.formatted) << name;
    EXPECT_EQ(DecimalPlacesOf(c.value, kDecimalsAsEntered), c.as_entered) << name;
    EXPECT_EQ(DecimalPlacesOf(c.value, 3), 3) << name;
  }
}

// The '<' is split off, the exponent number after it is made plain and padded to six places, and
// the number written is the bare value.
TEST(ValueText, SymbolWithANumberInExponentFormIsStoredPlain) {
  CommonUnitConvert converter;
  const ValueOutcome out = DecideValue(std::string("<5E-05"), Variable(6), &converter, "mg/l");
  EXPECT_TRUE(out.write_value);
  EXPECT_EQ(out.value_text, "<0.000050");
  EXPECT_DOUBLE_EQ(out.number, 0.00005);
}

TEST(ValueText, DecimalPlacesFromAFileAreACountAValueCanCarry) {
  struct Case {
    const char* text;
    std::optional<int> places;
  };
  // Decimal places from a file must be a plain whole number from 0 to 15, surrounding spaces
  // allowed, and the text 9999 reads as kDecimalsAsEntered. Negatives, exponents, fractions,
  // words, empty text, nan and larger counts are refused.
  const std::vector<Case> cases = {
      {"0", 0},          {"15", 15},           {"9999", kDecimalsAsEntered}, {" 2 ", 2},
      {"16", {}},        {"-1", {}},           {"1e10", {}},                 {"1e12", {}},
      {"99999999", {}},  {"2000000000", {}},   {"1.5", {}},                  {"two", {}},
      {"", {}},          {"nan", {}},          {"1e400", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadDecimalPlaces(c.text), c.places) << "'" << c.text << "'";
  // A CSV row whose decimals text is refused yields no input value at all.
  for (const char* decimals : {"1e10", "99999999", "2000000000"}) {
    const CsvVariable row{"Inlet", "Lead", "", decimals, "P"};
    EXPECT_FALSE(CsvInputValueOf(std::string("1.5"), row)) << decimals;
  }
}

}  // namespace
}  // namespace k27305
