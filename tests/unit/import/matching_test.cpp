/*
 * Exercises the matching layer of the import. CustomSourceMatchFinder looks up catalogue variables
 * for a source record by facility, location and test, then is walked like a cursor with EOF_,
 * MoveNext and CurrentTypeVarRec. Its logbook path matches against cross-reference tables.
 * CommonRIVNnavigator loads a column map from configuration and transposes one source record into
 * target fields.
 */
#include <gtest/gtest.h>

#include "import/common_rivn_navigator.h"
#include "import/custom_source_match_finder.h"

namespace k27305 {
namespace {

// Builds a catalogue variable holding only the facility, the id and the location/test pair that
// matching compares.
CommonTypeVarRec Var(std::string facility, int id, std::string loc, std::string test) {
  CommonTypeVarRec rec;
  rec.facilID(facility);
  rec.id(id);
  rec.LimsLocation(loc);
  rec.LimsTest(test);
  return rec;
}

// Builds a source record whose result and flag default to empty variants, which the custom-result
// cases treat as null.
CommonTypeLimsMatchRec Record(std::string loc, std::string test, Variant result = {}, Variant flag = {}) {
  CommonTypeLimsMatchRec rec;
  rec.LimsLocation = std::move(loc);
  rec.LimsTest = std::move(test);
  rec.LimsResult = std::move(result);
  rec.LimsResultFLAG = std::move(flag);
  return rec;
}

TEST(CustomSourceMatchFinder, HandsOutEveryMatchOnce) {
  // The PLANT2 entry has the same location and test as the PLANT1 ones, so it shows that the
  // facility filters the matches.
  CommonTypeVar catalogue(false);
  catalogue.ResetRecords(4);
  catalogue.AddRecord(Var("PLANT1", 12, "Inlet", "pH"));
  catalogue.AddRecord(Var("PLANT1", 15, "Inlet", "pH"));
  catalogue.AddRecord(Var("PLANT2", 12, "Inlet", "pH"));
  const auto record = Record("Inlet", "pH", 7.2);

  CustomSourceMatchFinder finder;
  ASSERT_TRUE(finder.MatchExists(catalogue, record, "PLANT1"));
  ASSERT_TRUE(finder.MatchExists(catalogue, record, "PLANT1"));  // the same items again are dropped
  // Two PLANT1 variables matched and the repeated call added nothing, so the count stays at 2.
  EXPECT_EQ(finder.RecordCound(), 2);
  std::vector<int> ids;
  // The order in which matches are handed out is not checked, so the ids are sorted before
  // comparing. Each current variable carries the record's result as its custom result.
  for (; !finder.EOF_(); finder.MoveNext()) {
    const CommonTypeVarRec* var = finder.CurrentTypeVarRec();
    ASSERT_NE(var, nullptr);
    ids.push_back(var->gID());
    EXPECT_EQ(std::get<double>(finder.getCustomResult()), 7.2);
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{12, 15}));

  // Without a match the finder starts at EOF with no current variable, so callers check EOF_
  // before reading.
  CustomSourceMatchFinder none;
  EXPECT_FALSE(none.MatchExists(catalogue, Record("Outlet", "pH"), "PLANT1"));
  EXPECT_TRUE(none.EOF_());
  EXPECT_EQ(none.CurrentTypeVarRec(), nullptr);
}

TEST(CustomSourceMatchFinder, CustomResult) {
  CommonTypeVar catalogue(true);  // ignore case: Inlet matches INLET
  catalogue.ResetRecords(1);
  catalogue.AddRecord(Var("PLANT1", 1, "INLET", "PH"));
  struct Case {
    const char* name;
    Variant result;
    Variant flag;
    Variant expected;
  };
  // A non-blank flag and the result are joined with one space ('< 0.5'), and a blank flag gives
  // the bare result. A flag without a result keeps the trailing space ('ND '). No result and no
  // flag stays null.
  const Case cases[] = {
      {"flag and result", 0.5, std::string("<"), std::string("< 0.5")},
      {"blank flag", 0.5, std::string("  "), 0.5},
      {"flag without result", Variant{}, std::string("ND"), std::string("ND ")},
      {"null result stays null", Variant{}, Variant{}, Variant{}},
  };
  for (const auto& c : cases) {
    const auto record = Record("Inlet", "pH", c.result, c.flag);
    CustomSourceMatchFinder finder;
    ASSERT_TRUE(finder.MatchExists(catalogue, record, "PLANT1")) << c.name;
    // getCustomResult gives an empty variant until CurrentTypeVarRec has been called, so the order
    // of these calls matters.
    EXPECT_EQ(finder.getCustomResult(), Variant{}) << "no current variable yet: " << c.name;
    ASSERT_NE(finder.CurrentTypeVarRec(), nullptr);
    EXPECT_EQ(finder.getCustomResult(), c.expected) << c.name;
  }
}

TEST(CustomSourceMatchFinder, LogbookMatch) {
  // The declared table holds parallel lists of ids, facilities and locations. The process-wide
  // SourceLogbookXref is filled here and must be emptied at the end, because it outlives the test.
  LogbookXref declared{{"7", "9"}, {"PLANT1", "PLANT2"}, {" inlet ", "Outlet"}};
  SourceLogbookXref() = LogbookXref{{"11"}, {"PLANT1"}, {"Well 3"}};
  struct Case {
    const char* name;
    const char* location;
    const char* test;
    bool found;
    int id;
  };
  // Locations match after trimming and ignoring case: ' inlet ' matches Inlet and Well 3 matches
  // WELL 3. The test must be the upper-case LOGBOOK, and an entry counts only for the requested
  // facility. Id 7 comes from the declared table and 11 from the source table.
  const Case cases[] = {
      {"declared cross-reference", "Inlet", "LOGBOOK", true, 7},
      {"source cross-reference", "WELL 3", "LOGBOOK", true, 11},
      {"lower-case test is no logbook record", "Inlet", "logbook", false, 0},
      {"other facility's location", "Outlet", "LOGBOOK", false, 0},
  };
  for (const auto& c : cases) {
    CustomSourceMatchFinder finder;
    int id = 0;
    EXPECT_EQ(finder.MatchExistsLogbook(id, Record(c.location, c.test), "PLANT1", declared), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(id, c.id) << c.name;
    }
  }
  int id = 0;
  // With an empty declared table, and a source table holding only Well 3, Inlet finds nothing.
  EXPECT_FALSE(CustomSourceMatchFinder().MatchExistsLogbook(id, Record("Inlet", "LOGBOOK"), "PLANT1", {}));
  // Empties the shared table so later tests do not see this test's entry.
  SourceLogbookXref() = {};
}

TEST(CommonRIVNnavigator, LoadsMapAndTransposes) {
  QENConfiguration config;
  // DefineTree fills the configuration with the navigator's keys, and the map stays off until
  // TARGET\\RIVN\\ENABLED is TRUE.
  CommonRIVNnavigator::DefineTree(config);
  CommonRIVNnavigator navigator;
  EXPECT_FALSE(navigator.LoadMap(config));  // switched off
  EXPECT_EQ(navigator.Count_Map(), 0);

  config.item("TARGET\\RIVN\\ENABLED", "TRUE");
  // Writes entry MAPn under the RIVN key path with its ENABLED, SOURCEID and TARGETID items.
  auto set = [&](int n, const char* source, const char* target, const char* enabled = "TRUE") {
    const std::string prefix = "TARGET\\RIVN\\MAP" + std::to_string(n) + "\\";
    config.item(prefix + "ENABLED", enabled);
    config.item(prefix + "SOURCEID", source);
    config.item(prefix + "TARGETID", target);
  };
  set(3, "AI_COLUMN_1", "PLANT1.COLA");
  set(4, "AI_COLUMN_1", "PLANT1.COLB");  // a second column for the same field keeps the first
  set(5, "AI_COLUMN_2", "PLANT2.COLC", "true");
  set(512, "AI_COLUMN_3", "PLANT1.COLD");
  // Two entries remain. MAP3 serves AI_COLUMN_1, and MAP4 repeats that field and is dropped.
  // MAP512 serves AI_COLUMN_3. MAP5 stays off because only the exact text TRUE enables an entry.
  ASSERT_TRUE(navigator.LoadMap(config));
  EXPECT_EQ(navigator.Count_Map(), 2);

  navigator.SourceRecord_New();
  // Source field names match whatever their case, and an empty value still produces its target
  // field.
  navigator.SourceRecord_addTo("ai_column_1", "x");
  navigator.SourceRecord_addTo("AI_COLUMN_3", "");
  navigator.SourceRecord_addTo("AI_COLUMN_2", "ignored: entry disabled");
  // Only targets whose facility prefix equals the requested facility come out, with the prefix
  // stripped: PLANT1.COLA becomes COLA. Asking for PLANT9 gives no fields.
  const auto result = navigator.TransposeSource2Result(navigator.SourceRecord_download(), "PLANT1", nullptr);
  EXPECT_EQ(result.Count(), 2);
  EXPECT_EQ(result.item("COLA"), "x");
  EXPECT_TRUE(result.Exists("COLD"));
  EXPECT_EQ(navigator.TransposeSource2Result(navigator.SourceRecord_download(), "PLANT9", nullptr).Count(), 0);
}

}  // namespace
}  // namespace k27305
