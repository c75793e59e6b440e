/*
 * Tests CommonTypeVarRec: finding positions in its tab-separated text list, and the cap on how
 * many symbols it keeps.
 */
#include <gtest/gtest.h>

#include "target/common_type_var_rec.h"

namespace k27305 {
namespace {

TEST(CommonTypeVarRec, TextListPositions) {
  CommonTypeVarRec rec;
  // The items are "Clear", " cloudy ", an empty item, "Clear" and "RAIN". The empty item still
  // takes position 3, so "RAIN" sits at 5.
  rec.LoadTextListHash("Clear\t cloudy \t\tClear\tRAIN");
  struct Case {
    const char* text;
    int expected;
  };
  // Lookup ignores case and blanks and returns the first match, so "clear" gives 1, not 4. Blank
  // or unknown text gives 0.
  const Case cases[] = {{"clear", 1}, {" CLOUDY", 2}, {"rain", 5}, {"", 0}, {"   ", 0}, {"snow", 0}};
  for (const auto& c : cases) EXPECT_EQ(rec.GetTextListHashIndex(c.text), c.expected) << c.text;
}

TEST(CommonTypeVarRec, KeepsAtMostTenSymbols) {
  CommonTypeVarRec rec;
  // Twelve symbols are offered but only the first ten are kept. Symbol i has AllowNumeric set when
  // i is even and a factor of i*0.5, so S2 has factor 1.0.
  for (int i = 1; i <= 12; ++i) rec.AddSymbol("S" + std::to_string(i), i % 2 == 0, i, i * 0.5);
  EXPECT_EQ(rec.SymbolCount(), 10);
  VarSymbol symbol;
  ASSERT_TRUE(rec.GetSymbolByIndex(2, symbol));
  EXPECT_EQ(symbol.Symbol, "S2");
  EXPECT_TRUE(symbol.AllowNumeric);
  EXPECT_EQ(symbol.Rule, 2);
  EXPECT_DOUBLE_EQ(symbol.factor, 1.0);
  // Symbol indexes run from 1 to 10; 0 and 11 are out of range.
  EXPECT_FALSE(rec.GetSymbolByIndex(0, symbol));
  EXPECT_FALSE(rec.GetSymbolByIndex(11, symbol));
}

}  // namespace
}  // namespace k27305
