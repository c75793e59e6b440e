#include <gtest/gtest.h>

#include "import/common_import_csv_from_csv.h"

namespace k27305 {
namespace {

TEST(CsvInputValueOf, RoundsNumbersToTheRowAndKeepsOtherTexts) {
  struct Case {
    Variant result;
    const char* decimals;
    const char* vartype;
    std::optional<std::string> text;  // none: the row cannot take a value
    double number;
  };
  const Case cases[] = {
      {std::string("7.123"), "2", "P", "7.12", 7.12},
      {7.125, "2", "P", "7.13", 7.13},
      {std::string("1.5"), "3", "P", "1.500", 1.5},
      {std::string("12.5"), "9999", "P", "12.5", 12.5},
      {std::string("ND"), "2", "P", "ND", 0},
      {std::string("<0.5"), "9999", "P", "<0.5", 0},
      {std::string("Brown \"muddy\""), "0", "T", "Brown \"muddy\"", 0},
      {std::string("3"), "0", "Q", "3", 3},
      {std::string("7.1"), "two", "P", std::nullopt, 0},
      {std::string("7.1"), "1.5", "P", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const CsvVariable row{"Inlet", "pH", "", c.decimals, c.vartype};
    const std::optional<CsvInputValue> value = CsvInputValueOf(c.result, row);
    const std::string name = VariantText(c.result) + " with " + c.decimals + " " + c.vartype;
    ASSERT_EQ(value.has_value(), c.text.has_value()) << name;
    if (!value) continue;
    EXPECT_EQ(value->text, *c.text) << name;
    EXPECT_DOUBLE_EQ(value->number, c.number) << name;
  }
}

TEST(CommonImportCSVFromCSV, MatchesTheFirstRowIgnoringCaseAndBlanks) {
  CommonVarGathererCSV variables;
  for (const char* text :
       {"Inlet;pH;;2;P", "Tank 1*!* north;Temp;K1;1;P", "Inlet;pH;;3;P", "Inlet;pH;B;1;P"}) {
    ASSERT_TRUE(variables.ADHOCAddVariable("CSVLIMS", text));
  }
  CommonImportCSVFromCSV run;
  run.ReloadVarArray(variables);
  ASSERT_EQ(run.VarArray().size(), 4u);
  EXPECT_EQ(run.VarArray()[1].location, "Tank 1, north");

  struct Case {
    const char* location;
    const char* test;
    Variant ud1;
    std::optional<std::size_t> row;
  };
  const Case cases[] = {
      {" inlet ", "PH", Variant(), 0},
      {"Inlet", "pH", std::string(" b"), 3},
      {"TANK 1, NORTH", "temp", std::string("k1"), 1},
      {"Tank 1, north", "Temp", Variant(), std::nullopt},
      {"Outlet", "pH", Variant(), std::nullopt},
  };
  for (const Case& c : cases) {
    CommonTypeLimsMatchRec rec;
    rec.LimsLocation = c.location;
    rec.LimsTest = c.test;
    rec.LimsUD1 = c.ud1;
    EXPECT_EQ(run.MatchRow(rec), c.row) << c.location << "/" << c.test;
  }
}

}  // namespace
}  // namespace k27305
