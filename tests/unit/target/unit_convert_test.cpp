/*
 * Checks CommonUnitConvert against the default slot table that DefineTree writes into a
 * QENConfiguration. Also checks the dialog settings that are read from and written back to the
 * same keys. A converter reads the configuration in Init, so each test edits keys first and then
 * builds a converter. Slots are numbered from 1 in UnitSlotKey and from 0 in the settings rows.
 */
#include <gtest/gtest.h>

#include "config/qen_configuration.h"
#include "target/common_unit_convert.h"

namespace k27305 {
namespace {

class UnitConvert : public ::testing::Test {
 protected:
  // SetUp writes the default tree before every test; Loaded builds a fresh converter from whatever
  // config_ holds at that moment, so a later edit needs a new Loaded call.
  void SetUp() override { CommonUnitConvert::DefineTree(config_); }
  CommonUnitConvert Loaded() {
    CommonUnitConvert converter;
    converter.Init(config_);
    return converter;
  }
  QENConfiguration config_;
};

TEST_F(UnitConvert, ConvertsWithDefaultTable) {
  const CommonUnitConvert converter = Loaded();
  struct Case {
    double value;
    const char* from;
    const char* to;
    double expected;
  };
  // Worked special codes: 50 degF gives (50 - 32) * 5 / 9 = 10 degC, and 10 degC gives 10 * 9 / 5
  // + 32 = 50. Unit names match regardless of case and of blanks inside or around them; an unknown
  // pair or an empty source unit leaves the value unchanged.
  const Case cases[] = {
      {50, "degF", "DegC", 10},          // special code -1
      {10, "degc", "degf", 50},          // special code -2
      {1, "ng/l", "mg/l", 0.000001},     // multiplication
      {2, "\u00B5g/l", "mg/l", 0.002},   // micro sign
      {3, " MG / L ", "ug/l", 3000},     // trimmed and normalised
      {7, "MG/L", "mg / l", 7},          // same unit after normalisation
      {7, "mg/l", "ppm", 7},             // no slot for the pair
      {7, "", "mg/l", 7},                // no source unit
      {5, "mg/kg", "mcg/kg", 5000},      // slot 12 repeats slot 11
  };
  for (const auto& c : cases) {
    // The 1e-12 tolerance absorbs rounding in products such as 1 * 0.000001.
    EXPECT_NEAR(converter.GetConvertedResult(c.value, c.from, c.to), c.expected, 1e-12)
        << c.value << " " << c.from << " -> " << c.to;
  }
}

TEST_F(UnitConvert, FirstDefinitionOfAPairWins) {
  // Slot 29 redefines ng/l to mg/l with factor 5, yet the default factor still applies: the
  // earlier slot for the same pair is kept.
  config_.item(UnitSlotKey(29, "ENABLED"), "TRUE");
  config_.item(UnitSlotKey(29, "FROMUNIT"), "ng/l");
  config_.item(UnitSlotKey(29, "FACTOR"), "5");
  config_.item(UnitSlotKey(29, "TOUNIT"), "mg/l");
  EXPECT_DOUBLE_EQ(Loaded().GetConvertedResult(1, "ng/l", "mg/l"), 0.000001);
}

TEST_F(UnitConvert, SlotsThatDoNotApply) {
  struct Case {
    const char* name;
    const char* factor;
    const char* enabled;
    double expected;
  };
  const Case cases[] = {
      {"unknown special code", "-3", "TRUE", 4},
      {"slot enabled in lower case", "2", "true", 4},
      {"non-numeric factor counts as 1", "abc", "TRUE", 4},
      {"plain factor", "2.5", "TRUE", 10},
  };
  for (const auto& c : cases) {
    // Each row builds its own configuration so slot 30 does not carry over. A slot applies only
    // when ENABLED is exactly TRUE; an unknown negative code leaves the value alone, and a
    // non-numeric factor multiplies by 1, so 4 stays 4, while 2.5 gives 10.
    QENConfiguration config;
    CommonUnitConvert::DefineTree(config);
    config.item(UnitSlotKey(30, "ENABLED"), c.enabled);
    config.item(UnitSlotKey(30, "FROMUNIT"), "widgets");
    config.item(UnitSlotKey(30, "FACTOR"), c.factor);
    config.item(UnitSlotKey(30, "TOUNIT"), "gadgets");
    CommonUnitConvert converter;
    converter.Init(config);
    EXPECT_DOUBLE_EQ(converter.GetConvertedResult(4, "widgets", "gadgets"), c.expected) << c.name;
  }
}

TEST_F(UnitConvert, MasterSwitchMustBeExactlyTrue) {
  // config_ is reused and each pass overwrites the master switch; any value other than an exact
  // TRUE turns conversion off, so 1 ng/l stays 1.
  for (const char* value : {"true", "FALSE", "YES"}) {
    config_.item("TARGET\\UNITCONVERT\\ENABLED", value);
    EXPECT_DOUBLE_EQ(Loaded().GetConvertedResult(1, "ng/l", "mg/l"), 1) << value;
  }
}

TEST_F(UnitConvert, DialogSettingsRoundTrip) {
  UnitConversionSettings settings = LoadUnitConversionSettings(config_);
  // The dialog has 100 rows: rows 18 and 23 (slots 19 and 24) hold the two temperature codes, and
  // row 0 is slot 1 with the default factor text.
  ASSERT_EQ(settings.rows.size(), 100u);
  EXPECT_EQ(settings.rows[18].type, UnitConversionType::DegreesFToC);
  EXPECT_EQ(settings.rows[23].type, UnitConversionType::DegreesCToF);
  EXPECT_EQ(settings.rows[0].factor, "0.000001");

  settings.enabled = false;
  // The row is saved as slot 41: the units are trimmed, the DegreesCToF type replaces the factor
  // text 7 with -2, the master switch is written as FALSE, and slot 1 keeps its factor.
  settings.rows[40] = {true, "  cfu/ml ", UnitConversionType::DegreesCToF, "7", " x "};
  ApplyUnitConversionSettings(settings, config_);
  EXPECT_EQ(config_.item("TARGET\\UNITCONVERT\\ENABLED"), "FALSE");
  EXPECT_EQ(config_.item(UnitSlotKey(41, "FROMUNIT")), "cfu/ml");
  EXPECT_EQ(config_.item(UnitSlotKey(41, "TOUNIT")), "x");
  EXPECT_EQ(config_.item(UnitSlotKey(41, "FACTOR")), "-2");
  EXPECT_EQ(config_.item(UnitSlotKey(41, "ENABLED")), "TRUE");
  EXPECT_EQ(config_.item(UnitSlotKey(1, "FACTOR")), "0.000001");
}

}  // namespace
}  // namespace k27305
