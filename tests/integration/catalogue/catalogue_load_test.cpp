// Loading the variable catalogue from the database: records, symbols, text lists, logbook
// cross-references, and lookups against the loaded records, in both database layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>

#include "catalogue_fixture.h"
#include "target/common_type_var.h"
#include "target/common_var_gatherer.h"
#include "util/decimal_places.h"

namespace k27305::testing {
namespace {

// One load's outputs: the catalogue, built with or without case-insensitive key matching, the
// three parallel lists of logbook cross-references that the load fills, and whether the load
// succeeded.
struct Loaded {
  explicit Loaded(bool ignore_case = false) : catalogue(ignore_case) {}
  CommonTypeVar catalogue;
  std::vector<std::string> logbook_ids;
  std::vector<std::string> facilities;
  std::vector<std::string> locations;
  bool ok = false;
};

class CatalogueLoad : public CatalogueTest {
 protected:
  // Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions
  // returning void; a failed read still fails the test, and the gatherer is returned as it stands.
  CommonVarGatherer Gather() {
    CommonVarGatherer gatherer;
    OdbcConnection root = OpenRoot();
    EXPECT_TRUE(gatherer.ReadCorvaneTessary(InterfaceId(), root));
    return gatherer;
  }

  // A variable's source keys as the data set wrote them.
  std::string Key(const std::string& facility, int varid, const std::string& column) const {
    // Reads the value straight from the test database, so expectations follow the data set instead
    // of repeating its key texts.
    return Db().Query(facility, "select " + column + " from vardesc where varid = " + std::to_string(varid));
  }
  // A text as an SQL literal.
  static std::string Literal(const std::string& text) { return "'" + text + "'"; }

  static void Load(CommonVarGatherer& gatherer, Loaded& loaded) {
    // Entry i of logbook_ids, facilities and locations together describe one cross-reference,
    // which is how the logbook test joins them.
    loaded.ok = loaded.catalogue.ReadCorvaneTessary(gatherer, loaded.logbook_ids, loaded.facilities,
                                                    loaded.locations);
  }

  // Throws with the facility~varid key instead of returning null, so a missing record fails the
  // test readably rather than being dereferenced.
  const CommonTypeVarRec& Record(const Loaded& loaded, std::string_view facility, int varid) {
    const CommonTypeVarRec* record = loaded.catalogue.GetVarRecord(facility, varid);
    if (record == nullptr)
      throw std::runtime_error("no record " + std::string(facility) + "~" + std::to_string(varid));
    return *record;
  }

  static std::vector<std::string> Symbols(const CommonTypeVarRec& record) {
    std::vector<std::string> out;
    VarSymbol symbol;
    // Symbol indices start at 1, and the loop ends at the first index for which GetSymbolByIndex
    // returns false.
    for (int i = 1; record.GetSymbolByIndex(i, symbol); ++i) {
      std::ostringstream text;
      // Each symbol becomes symbol|allow-numeric|rule|factor, for example "<|1|2|0.5" for a symbol
      // that allows a number, with rule 2 and factor 0.5.
      text << symbol.Symbol << "|" << symbol.AllowNumeric << "|" << symbol.Rule << "|" << symbol.factor;
      out.push_back(text.str());
    }
    return out;
  }
};

TEST_P(CatalogueLoad, LoadsARecordPerGatheredVariableWithItsColumns) {
  CommonVarGatherer gatherer = Gather();
  Loaded loaded;
  Load(gatherer, loaded);
  ASSERT_TRUE(loaded.ok);
  // 24 is the 12 enabled variables of this collector in each of the two facilities; variables 13
  // and 14 are left out.
  EXPECT_EQ(loaded.catalogue.RecordCount(), 24);
  EXPECT_EQ(loaded.catalogue.GetVarRecord("FAC1", 13), nullptr);  // disabled
  EXPECT_EQ(loaded.catalogue.GetVarRecord("FAC1", 14), nullptr);  // another collector's

  // The facility is looked up as "fac1" yet the record reports "FAC1", so facility keys match
  // regardless of case even in this case-sensitive catalogue.
  const CommonTypeVarRec& first = Record(loaded, "fac1", 1);
  EXPECT_EQ(first.gFacilID(), "FAC1");
  EXPECT_EQ(first.gID(), 1);
  EXPECT_EQ(first.gNumber(), 101);
  EXPECT_EQ(first.gName(), "Daily value");
  EXPECT_EQ(first.gVarType(), "P");
  EXPECT_EQ(first.gUnits(), "mg/L");
  EXPECT_EQ(first.gDecPlaces(), 2);
  EXPECT_EQ(first.gDesc(), "FAC1 variable 1");
  EXPECT_EQ(first.gDataApproval(), 1);
  // The location and test are compared with the data set's own values; the check after them keeps
  // this from passing on two empty texts.
  EXPECT_EQ(first.gLimsLocation(), Key("FAC1", 1, "lims_loc"));
  EXPECT_EQ(first.gLimsTest(), Key("FAC1", 1, "lims_test"));
  EXPECT_FALSE(first.gLimsLocation().empty());
  EXPECT_EQ(first.gLimsUd1(), "");
  EXPECT_FALSE(first.gAllowSymbol());
  EXPECT_FALSE(first.gLimitToLIST());
  EXPECT_EQ(first.SymbolCount(), 0);

  const CommonTypeVarRec& symbols = Record(loaded, "FAC2", 12);
  EXPECT_TRUE(symbols.gAllowSymbol());
  EXPECT_EQ(symbols.gLimsUd1(), "UD1A");
  EXPECT_EQ(symbols.gLimsUd3(), "UD3A");
  // Symbols come in symbol-table position order with this variable's own rule and factor; symbols
  // that allow no number show 0 for allow-numeric.
  EXPECT_EQ(Symbols(symbols),
            (std::vector<std::string>{"<|1|2|0.5", ">|1|1|1", "ND|0|4|0", "TNTC|0|4|9999", "NS|0|3|0"}));
}

TEST_P(CatalogueLoad, TextListOnlyForTextVariablesThatLimitToIt) {
  CommonVarGatherer gatherer = Gather();
  Loaded loaded;
  Load(gatherer, loaded);
  ASSERT_TRUE(loaded.ok);
  const CommonTypeVarRec& limited = Record(loaded, "FAC1", 3);  // text, limited to LOW/MEDIUM/HIGH
  EXPECT_TRUE(limited.gLimitToLIST());
  // A list entry's index is its 1-based position: " medium " is found at 2 with its blanks trimmed
  // and its case ignored, and an absent entry gives 0.
  EXPECT_EQ(limited.GetTextListHashIndex(" medium "), 2);
  EXPECT_EQ(limited.GetTextListHashIndex("HIGH"), 3);
  EXPECT_EQ(limited.GetTextListHashIndex("NONE"), 0);
  const CommonTypeVarRec& unlimited = Record(loaded, "FAC1", 11);  // text with a list but no limit
  EXPECT_FALSE(unlimited.gLimitToLIST());
  // Without the limit flag the lookup gives 0 even for an entry of the variable's list.
  EXPECT_EQ(unlimited.GetTextListHashIndex("CLEAR"), 0);
}

// The flag columns become text and get null, 'yes', '-1', 'x', 'TRUE' and '1'; the second
// statement resets every flag to '0', restores the data set's two -1 flags and turns the columns
// back into smallint.
TEST_P(CatalogueLoad, OnlyMinusOneMeansTrueEvenWhenTheColumnHoldsText) {
  // Some schemas keep these flags in text columns.
  const ScopedChange as_text(
      Db(), "FAC2",
      "alter table vardesc alter column allowsymbol type varchar(10), alter column limit_to_list type "
      "varchar(10); "
      "update vardesc set allowsymbol = null where varid = 1; update vardesc set allowsymbol = 'yes' where "
      "varid = 2; "
      "update vardesc set allowsymbol = '-1' where varid = 4; update vardesc set allowsymbol = 'x' where "
      "varid = 12; "
      "update vardesc set limit_to_list = 'TRUE' where varid = 3; "
      "update vardesc set limit_to_list = '-1', allowsymbol = '1' where varid = 11",
      "update vardesc set allowsymbol = '0', limit_to_list = '0'; "
      "update vardesc set allowsymbol = '-1' where varid = 12; update vardesc set limit_to_list = '-1' where "
      "varid = 3; "
      "alter table vardesc alter column allowsymbol type smallint using allowsymbol::smallint, "
      "alter column limit_to_list type smallint using limit_to_list::smallint");
  CommonVarGatherer gatherer = Gather();
  Loaded loaded;
  Load(gatherer, loaded);
  ASSERT_TRUE(loaded.ok);
  struct Case {
    int varid;
    bool allow_symbol;
    bool limit_to_list;
  };
  // Only the text '-1' reads as true, here variable 4's allowsymbol and variable 11's
  // limit_to_list; null, 'yes', 'x', 'TRUE' and '1' all read as false.
  const std::vector<Case> cases = {{1, false, false},  {2, false, false}, {4, true, false},
                                   {12, false, false}, {3, false, false}, {11, false, true}};
  for (const Case& c : cases) {
    const CommonTypeVarRec& record = Record(loaded, "FAC2", c.varid);
    EXPECT_EQ(record.gAllowSymbol(), c.allow_symbol) << "variable " << c.varid;
    EXPECT_EQ(record.gLimitToLIST(), c.limit_to_list) << "variable " << c.varid;
  }
  // Variable 11's text flag turned its list on, so a lower-case "cloudy" is found at position 2.
  EXPECT_EQ(Record(loaded, "FAC2", 11).GetTextListHashIndex("cloudy"), 2);
  // Variable 12 of FAC1 still has its five symbols, so the text flag change in FAC2 did not reach
  // it.
  EXPECT_EQ(Record(loaded, "FAC1", 12).SymbolCount(), 5);  // the other facility is untouched
}

// Decimal places that no value can carry would round values away or pad them with thousands of zeros: such a
// variable takes its values as entered, and the log names it.
TEST_P(CatalogueLoad, DecimalPlacesOutOfRangeFallBackToAsEnteredWithALogLine) {
  // Builds the undo statement from the current values before changing them, writing null where the
  // column reads empty.
  std::string undo;
  for (const int varid : {1, 2, 4, 5, 6, 7}) {
    const std::string places = Key("FAC2", varid, "decplaces");
    undo += "update vardesc set decplaces = " + (places.empty() ? std::string("null") : places) +
            " where varid = " + std::to_string(varid) + "; ";
  }
  const ScopedChange places(Db(), "FAC2",
                            "update vardesc set decplaces = 15 where varid = 1; "
                            "update vardesc set decplaces = 16 where varid = 2; "
                            "update vardesc set decplaces = -1 where varid = 4; "
                            "update vardesc set decplaces = 32767 where varid = 5; "
                            "update vardesc set decplaces = 9999 where varid = 6; "
                            "update vardesc set decplaces = null where varid = 7",
                            undo);
  CommonVarGatherer gatherer = Gather();
  Loaded loaded;
  Load(gatherer, loaded);
  ASSERT_TRUE(loaded.ok);
  struct Case {
    int varid;
    int decimals;
    const char* logged;  // the count named by the log line; nullptr: no line
  };
  // 15 is the largest count kept; 16, -1 and 32767 fall back to as-entered with a log line; 9999
  // also gives as-entered but, being one of the values the message accepts, is not logged; null
  // becomes 0 without a line.
  const std::vector<Case> cases = {{1, 15, nullptr},
                                   {2, kDecimalsAsEntered, "16"},
                                   {4, kDecimalsAsEntered, "-1"},
                                   {5, kDecimalsAsEntered, "32767"},
                                   {6, kDecimalsAsEntered, nullptr},
                                   {7, 0, nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(Record(loaded, "FAC2", c.varid).gDecPlaces(), c.decimals) << "variable " << c.varid;
    // For a case without a count the built text has an empty count, and the check only requires
    // that it is absent from the log.
    const std::string line = "Variable " + std::to_string(c.varid) + " of facility FAC2 has " +
                             (c.logged ? c.logged : "") +
                             " decimal places, which is not a whole number from 0 to 15 or 9999; its values "
                             "are written as entered.";
    EXPECT_EQ(Logged(line), c.logged != nullptr) << line;
  }
}

TEST_P(CatalogueLoad, SymbolsFollowTheirPositionInTheSymbolTable) {
  // Position 2 is blank, and the table holds more rows than there are positions.
  const ScopedChange symbols(
      Db(), "QENROOT",
      "update symbols set symbol = '' where id = 2; "
      "insert into symbols (id, symbol, allownumeric) "
      "select i, 'S' || i, 0 from generate_series(6, 20) as i",
      "update symbols set symbol = '>' where id = 2; delete from symbols where id > 5");
  // Variable 12 loses the rule of position 3 and the factor of position 5, to show what a null
  // rule or factor reads as.
  const ScopedChange rules(Db(), "FAC1",
                           "update vardesc set symbolrule3 = null, symbolfactor5 = null where varid = 12",
                           "update vardesc set symbolrule3 = 4, symbolfactor5 = 0 where varid = 12");
  CommonVarGatherer gatherer = Gather();
  Loaded loaded;
  Load(gatherer, loaded);
  ASSERT_TRUE(loaded.ok);
  // Of the 20 rows the catalogue keeps 15 positions, ending at S15.
  ASSERT_EQ(loaded.catalogue.Symbols().size(), 15u);
  EXPECT_EQ(loaded.catalogue.Symbols().back().Symbol, "S15");
  // The record skips the blank position 2 and stops after position 10 with S10; the nulled rule of
  // ND reads as 1, the nulled factor of NS as 0, and positions 6 to 10 show rule 1 and factor 0.
  EXPECT_EQ(Symbols(Record(loaded, "FAC1", 12)),
            (std::vector<std::string>{"<|1|2|0.5", "ND|0|1|0", "TNTC|0|4|9999", "NS|0|3|0", "S6|0|1|0",
                                      "S7|0|1|0", "S8|0|1|0", "S9|0|1|0", "S10|0|1|0"}));
}

TEST_P(CatalogueLoad, LogbookCrossReferencesLeaveBenchSheetsOut) {
  // Adds three settings to FAC2: LBXREF_7 with a text value, a bare LBXREF and LBXREF_9 with a
  // null value; of these only LBXREF_9 gives a row, and its location is empty.
  const ScopedChange settings(
      Db(), "FAC2",
      "insert into settings (setting, curvalue) values ('LBXREF_7', 'Plant 2\\clb:lower'), "
      "('LBXREF', 'too short'), ('LBXREF_9', null)",
      "delete from settings where setting in ('LBXREF_7', 'LBXREF', 'LBXREF_9')");
  CommonVarGatherer gatherer = Gather();
  Loaded loaded;
  Load(gatherer, loaded);
  ASSERT_TRUE(loaded.ok);
  std::vector<std::string> rows;
  // The three lists run in parallel; joining entry i of each and then sorting makes the check
  // independent of the order the load produced.
  for (std::size_t i = 0; i < loaded.logbook_ids.size(); ++i) {
    rows.push_back(loaded.logbook_ids[i] + "|" + loaded.facilities[i] + "|" + loaded.locations[i]);
  }
  std::sort(rows.begin(), rows.end());
  // LBXREF_1 names the location of the first variables.
  EXPECT_EQ(rows, (std::vector<std::string>{"1|FAC1|" + Key("FAC1", 1, "lims_loc"),
                                            "1|FAC2|" + Key("FAC2", 1, "lims_loc"), "9|FAC2|"}));
}

TEST_P(CatalogueLoad, UnreachableFacilityOrMissingVariableCostsOnlyItself) {
  CommonVarGatherer gatherer = Gather();
  // Adds a facility that has no database and a variable that FAC1 has no row for; the load still
  // succeeds with the same 24 records and logs the missing variable.
  gatherer.ADHOCAddVariable("NOSUCH", 1);
  gatherer.ADHOCAddVariable("FAC1", 999);
  Loaded loaded;
  Load(gatherer, loaded);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.catalogue.RecordCount(), 24);
  EXPECT_EQ(loaded.catalogue.GetVarRecord("FAC1", 999), nullptr);
  EXPECT_TRUE(Logged("Variable 999 of facility FAC1 was not found in vardesc"));
}

// Sorted matches, so that a case does not depend on the record map's enumeration order.
std::string LowerText(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Splits on tabs, sorts the parts and joins them with tabs again; an empty text gives an empty
// result.
std::string Sorted(const std::string& matches) {
  std::vector<std::string> parts;
  std::istringstream in(matches);
  for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
  std::sort(parts.begin(), parts.end());
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "\t") + part;
  return out;
}

TEST_P(CatalogueLoad, LookupsAnswerFromTheLoadedKeys) {
  // Variables 1 to 4 share a location and have one test each; 9 to 12 share another; variable 12 also has
  // user-defined keys. Variable 5 gets the keys of variable 1, and variable 2 a list of two tests.
  const std::string loc1 = Key("FAC1", 1, "lims_loc"), loc3 = Key("FAC1", 12, "lims_loc");
  const std::string test1 = Key("FAC1", 1, "lims_test"), test2 = Key("FAC1", 2, "lims_test");
  const std::string test4 = Key("FAC1", 12, "lims_test"), lower1 = LowerText(test1);
  // These checks hold the data set to what the cases assume, and lower1 must differ from test1 for
  // the case checks to mean anything.
  ASSERT_EQ(Key("FAC1", 4, "lims_loc"), loc1);
  ASSERT_EQ(Key("FAC1", 5, "lims_test"), test1);
  ASSERT_NE(lower1, test1);
  // The undo reads variable 5's location before the change is made, because both statements are
  // built before the constructor runs.
  const ScopedChange twin(
      Db(), "FAC1", "update vardesc set lims_loc = " + Literal(loc1) + " where varid = 5",
      "update vardesc set lims_loc = " + Literal(Key("FAC1", 5, "lims_loc")) + " where varid = 5");
  // Variable 2's test becomes a ';'-separated list of its own test and OTHER.
  const ScopedChange list(Db(), "FAC1",
                          "update vardesc set lims_test = " + Literal(test2 + ";OTHER") + " where varid = 2",
                          "update vardesc set lims_test = " + Literal(test2) + " where varid = 2");
  CommonVarGatherer gatherer = Gather();
  struct Case {
    const char* name;
    bool ignore_case;
    std::function<std::string(const CommonTypeVar&)> lookup;
    std::string expected;
  };
  // Each lookup returns tab-separated facility~varid keys. A location-and-test match returns both
  // 1 and 5, and nothing matches across facilities. Case must match unless the catalogue ignores
  // it. When ignoring case, the two-key lookup accepts surrounding blanks, but a leading blank on
  // the location makes the five-key lookup fail. An entry of a test list is found when given with
  // its separator.
  const std::vector<Case> cases = {
      {"location", false, [&](const CommonTypeVar& c) { return c.GetVarFromLoc("FAC1", loc1); },
       "FAC1~1\tFAC1~2\tFAC1~3\tFAC1~4\tFAC1~5"},
      {"same keys twice", false,
       [&](const CommonTypeVar& c) { return c.GetVarFromLocTest("FAC1", loc1, test1); }, "FAC1~1\tFAC1~5"},
      {"other facility", false,
       [&](const CommonTypeVar& c) { return c.GetVarFromLocTest("FAC2", loc1, test1); }, ""},
      {"test in lower case", false,
       [&](const CommonTypeVar& c) { return c.GetVarFromLocTest("FAC1", loc1, lower1); }, ""},
      {"test in lower case ignoring case", true,
       [&](const CommonTypeVar& c) { return c.GetVarFromLocTest("FAC1", loc1, lower1); }, "FAC1~1\tFAC1~5"},
      {"blanks ignoring case", true,
       [&](const CommonTypeVar& c) {
         return c.GetVarFromLocTest("FAC1", " " + loc1 + " ", " " + test1 + " ");
       },
       "FAC1~1\tFAC1~5"},
      {"blanks with user keys", true,
       [&](const CommonTypeVar& c) {
         return c.GetVarFromLocTestUd1Ud2Ud3("FAC1", " " + loc3, test4, "UD1A", "UD2A", "UD3A");
       },
       ""},
      {"all user keys", false,
       [&](const CommonTypeVar& c) {
         return c.GetVarFromLocTestUd1Ud2Ud3("FAC1", loc3, test4, "UD1A", "UD2A", "UD3A");
       },
       "FAC1~12"},
      {"user keys ignoring case", true,
       [&](const CommonTypeVar& c) {
         return c.GetVarFromLocTestUd1Ud2("FAC1", loc3, LowerText(test4), "ud1a", "ud2a");
       },
       "FAC1~12"},
      {"one of a test list", false,
       [&](const CommonTypeVar& c) { return c.GetVarFromLocTestL("FAC1", loc1, "OTHER", ";"); }, "FAC1~2"},
  };
  for (const Case& c : cases) {
    // Each case loads a fresh catalogue with its own case setting from the one gatherer read
    // above.
    Loaded loaded(c.ignore_case);
    Load(gatherer, loaded);
    ASSERT_TRUE(loaded.ok) << c.name;
    EXPECT_EQ(Sorted(c.lookup(loaded.catalogue)), c.expected) << c.name;
  }
}

// Runs every case against both database layouts, each named by LayoutName.
INSTANTIATE_TEST_SUITE_P(BothLayouts, CatalogueLoad, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
