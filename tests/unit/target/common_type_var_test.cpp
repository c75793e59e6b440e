/*
 * Tests CommonTypeVar, a catalogue of records keyed by facility and id. Its lookups return the
 * keys of matching records, joined by tabs, in the form "FACILITY~id". Whether location and test
 * are compared ignoring case, and trimmed, is fixed when the catalogue is constructed. The lookup
 * results are checked first as sets of keys, then against a full scan that also fixes their order.
 */
#include <gtest/gtest.h>

#include <random>

#include "target/common_type_var.h"

namespace k27305 {
namespace {

// The three user-defined fields default to empty, which the location-only lookups ignore.
CommonTypeVarRec Var(std::string facility, int id, std::string loc, std::string test, std::string ud1 = "",
                     std::string ud2 = "", std::string ud3 = "") {
  CommonTypeVarRec rec;
  rec.facilID(facility);
  rec.id(id);
  rec.LimsLocation(loc);
  rec.LimsTest(test);
  rec.LimsUD1(ud1);
  rec.LimsUD2(ud2);
  rec.LimsUD3(ud3);
  return rec;
}

// Ids 12 and 15 differ only in UD1, id 20 differs only in letter case, and id 21 holds a
// ';'-separated test list. PLANT2 reuses id 12, so keys stay apart only by facility.
CommonTypeVar Catalogue(bool ignore_case) {
  CommonTypeVar catalogue(ignore_case);
  catalogue.ResetRecords(8);
  catalogue.AddRecord(Var("PLANT1", 12, "Inlet", "pH", "A", "X", "1"));
  catalogue.AddRecord(Var("PLANT1", 15, "Inlet", "pH", "B", "X", "1"));
  catalogue.AddRecord(Var("PLANT1", 20, "INLET", "PH"));
  catalogue.AddRecord(Var("PLANT1", 21, "Inlet", "Cl2;Free Cl2"));
  catalogue.AddRecord(Var("PLANT2", 12, "Inlet", "pH"));
  return catalogue;
}

TEST(CommonTypeVar, LookupsByCaseRule) {
  struct Case {
    const char* name;
    bool ignore_case;
    std::string (*lookup)(const CommonTypeVar&);
    std::string expected;
  };
  // Note the asymmetry: with ignore case, the given location and test are trimmed in the plain
  // lookups but not in the UD lookups. A facility given in the wrong case finds nothing.
  const Case cases[] = {
      {"exact location and test", false,
       [](const CommonTypeVar& c) { return c.GetVarFromLocTest("PLANT1", "Inlet", "pH"); }, "PLANT1~12\tPLANT1~15"},
      {"lower-case test does not match upper case", false,
       [](const CommonTypeVar& c) { return c.GetVarFromLocTest("PLANT1", "INLET", "ph"); }, ""},
      {"ignore case matches every spelling", true,
       [](const CommonTypeVar& c) { return c.GetVarFromLocTest("PLANT1", "inlet", "PH"); },
       "PLANT1~12\tPLANT1~15\tPLANT1~20"},
      {"ignore case trims given keys", true,
       [](const CommonTypeVar& c) { return c.GetVarFromLocTest("PLANT1", " Inlet ", " pH"); },
       "PLANT1~12\tPLANT1~15\tPLANT1~20"},
      {"blanks are not trimmed without ignore case", false,
       [](const CommonTypeVar& c) { return c.GetVarFromLocTest("PLANT1", " Inlet", "pH"); }, ""},
      {"user-defined lookups do not trim", true,
       [](const CommonTypeVar& c) { return c.GetVarFromLocTestUd1("PLANT1", " Inlet", "pH", "a"); }, ""},
      {"UD1 narrows", true,
       [](const CommonTypeVar& c) { return c.GetVarFromLocTestUd1("PLANT1", "Inlet", "pH", "b"); }, "PLANT1~15"},
      {"UD1 UD2 UD3", false,
       [](const CommonTypeVar& c) { return c.GetVarFromLocTestUd1Ud2Ud3("PLANT1", "Inlet", "pH", "A", "X", "1"); },
       "PLANT1~12"},
      {"test list item", false,
       [](const CommonTypeVar& c) { return c.GetVarFromLocTestL("PLANT1", "Inlet", "Free Cl2", ";"); }, "PLANT1~21"},
      {"location only", false, [](const CommonTypeVar& c) { return c.GetVarFromLoc("PLANT2", "Inlet"); },
       "PLANT2~12"},
      {"facility must be given exactly", false,
       [](const CommonTypeVar& c) { return c.GetVarFromLocTest("plant1", "Inlet", "pH"); }, ""},
  };
  for (const auto& c : cases) {
    const CommonTypeVar catalogue = Catalogue(c.ignore_case);
    const std::string got = c.lookup(catalogue);
    // Matches come in the record map's order; compare as sets of items plus the order check below.
    auto split = [](const std::string& s) {
      std::vector<std::string> items;
      std::size_t start = 0;
      while (!s.empty() && start <= s.size()) {
        const auto tab = s.find('\t', start);
        items.push_back(s.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
      }
      std::sort(items.begin(), items.end());
      return items;
    };
    EXPECT_EQ(split(got), split(c.expected)) << c.name;
  }
}

// The indexed lookups must agree with a scan of every record in the record map's key order.
TEST(CommonTypeVar, IndexedLookupEqualsFullScanInKeyOrder) {
  // A fixed seed makes the 3000 random records the same on every run.
  std::mt19937 random(7);
  const int count = 3000;
  CommonTypeVar catalogue(false);
  catalogue.ResetRecords(count);
  // This table is sized exactly like the catalogue's record map, so its keys() come out in the
  // same order. Each value is the index of the record in all.
  HashTable<int> order;  // same sizing as the catalogue's record map
  order.SetSize(count * 2, count * 2, std::max(16, count / 4));
  std::vector<CommonTypeVarRec> all;
  for (int i = 0; i < count; ++i) {
    const std::string facility = "F" + std::to_string(random() % 3);
    auto rec = Var(facility, static_cast<int>(random() % 5000), "L" + std::to_string(random() % 20),
                   "T" + std::to_string(random() % 10));
    // Random ids can repeat within a facility, and AddRecord refuses such duplicates. Only
    // accepted records enter the reference scan.
    if (catalogue.AddRecord(rec)) {
      order.Add(CommonTypeVar::RecordKey(facility, rec.gID()), static_cast<int>(all.size()));
      all.push_back(rec);
    }
  }
  for (int probe = 0; probe < 200; ++probe) {
    const std::string facility = "F" + std::to_string(probe % 3);
    const std::string loc = "L" + std::to_string(probe % 20);
    const std::string test = "T" + std::to_string(probe % 10);
    std::string expected;
    // The expected result is built in key order, joined by tabs, the same way the catalogue joins
    // its matches.
    for (const auto& key : order.keys()) {
      const auto& rec = all[static_cast<std::size_t>(order.item(key))];
      if (rec.gFacilID() == facility && rec.gLimsLocation() == loc && rec.gLimsTest() == test) {
        if (!expected.empty()) expected += '\t';
        expected += key;
      }
    }
    // Strings are compared whole here, so unlike the previous test, the order of the keys is
    // checked too.
    EXPECT_EQ(catalogue.GetVarFromLocTest(facility, loc, test), expected) << facility << loc << test;
  }
}

TEST(CommonTypeVar, DuplicateKeysAreRefused) {
  CommonTypeVar catalogue(false);
  catalogue.ResetRecords(2);
  EXPECT_TRUE(catalogue.AddRecord(Var("p1", 1, "a", "b")));
  // "P1" and "p1" with the same id are refused as a duplicate even without ignore case. Lookup
  // under either spelling finds the first record.
  EXPECT_FALSE(catalogue.AddRecord(Var("P1", 1, "c", "d")));
  ASSERT_NE(catalogue.GetVarRecord("P1", 1), nullptr);
  EXPECT_EQ(catalogue.GetVarRecord("p1", 1)->gLimsLocation(), "a");
  // An id that was never added gives nullptr.
  EXPECT_EQ(catalogue.GetVarRecord("P1", 2), nullptr);
}

}  // namespace
}  // namespace k27305
