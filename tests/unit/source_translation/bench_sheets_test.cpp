/*
 * Unit tests for reading logbook declarations from settings, listing the system ids a bench-sheet
 * template names, searching names without regard to case, and building the cross-reference that
 * joins declared logbooks to location paths. The last test loads a NimbraReference with locations
 * and reads custom bench sheets from a JSON answer. It then passes both, with a list of
 * declarations, to BuildLogbookXref, which fills a LogbookXref in place.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "source/answer_json.h"
#include "source/bench_sheets.h"

namespace k27305 {
namespace {

// Wraps ParseAnswer with a fixed answer name so each fixture can be written as plain JSON text.
JsonValue Json(std::string_view text) { return ParseAnswer(text, "fixture"); }

TEST(BenchSheets, ReadsLogbookDeclarations) {
  struct Case {
    std::string setting;
    std::string cur_value;
    std::optional<LogbookDeclaration> declared;
  };
  // The logbook number comes from the setting name after the underscore, and the plant and sheet
  // from either side of the CLB: marker in the value. A marker with nothing after it still
  // declares a logbook with an empty sheet name. A lower-case marker, no marker or an empty value
  // declares none.
  const std::vector<Case> cases = {
      {"LBXREF_12", "Plant 1\\CLB:Daily Sheet", LogbookDeclaration{"12", "Plant 1", "Daily Sheet", "FAC1"}},
      {"LBXREF_2", "Plant 1\\CLB:", LogbookDeclaration{"2", "Plant 1", "", "FAC1"}},
      {"LBXREF_1", "Plant 1\\Loc 1.1", std::nullopt},
      {"LBXREF_3", "Plant 1\\clb:Daily Sheet", std::nullopt},
      {"LBXREF_4", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = ReadLogbookDeclaration(c.setting, c.cur_value, "FAC1");
    ASSERT_EQ(got.has_value(), c.declared.has_value()) << c.setting;
    if (!got) continue;
    EXPECT_EQ(got->logbook, c.declared->logbook) << c.setting;
    EXPECT_EQ(got->plant, c.declared->plant) << c.setting;
    EXPECT_EQ(got->bench_sheet, c.declared->bench_sheet) << c.setting;
    EXPECT_EQ(got->facility, c.declared->facility) << c.setting;
  }
}

TEST(BenchSheets, ListsTheSystemIdsATemplateNames) {
  struct Case {
    std::string template_text;
    std::vector<std::string> ids;
  };
  // System ids are gathered depth first through nested Rows, and a numeric id comes back as text.
  // The member name must be exactly SystemID. Null ids, text that is not JSON and empty text all
  // give an empty list rather than an error.
  const std::vector<Case> cases = {
      {R"({"Title":"Daily","Rows":[{"SystemID":"1001","Label":"a"},{"SystemID":1002},{"Rows":[{"SystemID":"X99"}]}]})",
       {"1001", "1002", "X99"}},
      {R"({"Title":"Weekly Sheet","Rows":[]})", {}},
      {R"({"Rows":[{"systemid":"1001"},{"SystemID":null}]})", {}},
      {"SystemID: 1001", {}},  // not JSON
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TemplateSystemIds(c.template_text), c.ids) << c.template_text;
}

TEST(BenchSheets, FindsNamesIgnoringCase) {
  const std::vector<std::string> list = {"Daily Sheet", "WEEKLY", "daily sheet"};
  struct Case {
    std::string value;
    int start;
    int found;
  };
  // The search begins at index start, so "Daily Sheet" from 1 skips entry 0 and finds the
  // lower-case copy at 2. A start of 3, past the end, gives -1, and so does an empty value.
  for (const Case& c : std::vector<Case>{{"daily SHEET", 0, 0}, {"Daily Sheet", 1, 2}, {"weekly", 0, 1},
                                         {"Daily Sheet", 3, -1}, {"Monthly", 0, -1}, {"", 0, -1}}) {
    EXPECT_EQ(FindNoCase(c.value, c.start, list), c.found) << c.value << " from " << c.start;
  }
}

TEST(BenchSheets, CrossReferencesDeclaredLogbooksToTheLocationsOfTheirSheets) {
  NimbraReference reference;
  reference.LoadLocations(Json(R"({"value":[
      {"ID":1001,"Name":"Loc 1.1","ParentID":1000},{"ID":1002,"Name":"Loc 1.2","ParentID":1000},
      {"ID":"A2001","Name":"Loc 2.1","ParentID":2000},
      {"ID":1000,"Name":"Plant 1","ParentID":null},{"ID":2000,"Name":"Plant 2","ParentID":null}]})"));
  // Listed from the last plant to the first, as the platform does; both plants have a "Daily Sheet".
  const std::vector<CustomBenchSheet> sheets = ReadCustomBenchSheets(Json(R"({"value":[
      {"id":2,"locationId":2000,"benchSheetName":"Daily Sheet",
       "template":"{\"Rows\":[{\"SystemID\":\"a2001\"},{\"SystemID\":\"1001\"}]}"},
      {"id":1,"locationId":1000,"benchSheetName":"Daily Sheet",
       "template":"{\"Rows\":[{\"SystemID\":\"1002\"},{\"SystemID\":\"X99\"},{\"SystemID\":\"1001\"}]}"},
      {"id":3,"locationId":1000,"benchSheetName":"Weekly Sheet","template":"{\"Rows\":[]}"}]})"));
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].plant_id, "2000");

  const std::vector<LogbookDeclaration> declarations = {
      {"2", "PLANT 1", "daily sheet", "FAC1"},  // the second sheet of that name, the one of plant 1
      {"3", "plant 2", "Daily Sheet", "FAC1"},
      {"4", "Plant 1", "Weekly Sheet", "FAC1"},  // names no location
      {"5", "Plant 9", "Daily Sheet", "FAC1"},   // no such plant
      {"6", "Plant 2", "Weekly Sheet", "FAC1"},  // plant 2 has no such sheet
  };
  LogbookXref xref{{"old"}, {"OLD"}, {"old"}};
  // Declaration 2 matches plant 1's Daily Sheet (id 1) ignoring case, and its ids 1002, X99 and
  // 1001 give Loc 1.2, nothing and Loc 1.1, so X99 is dropped. Declaration 3 takes plant 2's
  // sheet: a2001 finds A2001 ignoring case, and 1001 still resolves to its plant 1 path. The stale
  // entries set before the call do not survive.
  BuildLogbookXref(declarations, sheets, reference, xref);

  EXPECT_EQ(xref.ids, (std::vector<std::string>{"2", "2", "3", "3"}));
  EXPECT_EQ(xref.facilities, (std::vector<std::string>{"FAC1", "FAC1", "FAC1", "FAC1"}));
  EXPECT_EQ(xref.locations, (std::vector<std::string>{"Plant 1\\Loc 1.2", "Plant 1\\Loc 1.1", "Plant 2\\Loc 2.1",
                                                      "Plant 1\\Loc 1.1"}));

  // An empty declaration list clears the cross-reference instead of keeping the previous four
  // rows.
  BuildLogbookXref({}, sheets, reference, xref);
  EXPECT_TRUE(xref.Empty()) << "without declarations the cross-reference is empty";
}

}  // namespace
}  // namespace k27305
