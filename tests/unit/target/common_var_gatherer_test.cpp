/*
 * Tests CommonVarGatherer, which collects variable ids per facility. Facility names are compared
 * ignoring case. Each facility keeps a comma-prefixed list of its ids in the order they were
 * added, together with the totals. A cursor walks the facilities and, inside each one, its
 * variables.
 */
#include "target/common_var_gatherer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace k27305 {
namespace {

TEST(CommonVarGatherer, AddsEachVariableOncePerFacilityWhateverTheCase) {
  struct Step {
    const char* facility;
    int varid;
    const char* list;  // of FAC1 afterwards
    int total;
  };
  // For example, "Fac1" 12 repeats the 12 already added under "fac1": the call still returns true,
  // but the list stays ",12,1" and the total stays 2.
  const std::vector<Step> steps = {
      {"fac1", 12, ",12", 1},    {"FAC1", 1, ",12,1", 2},   {"Fac1", 12, ",12,1", 2},
      {"FAC1", 2, ",12,1,2", 3}, {"FAC1", 1, ",12,1,2", 3}, {"FAC2", 12, ",12,1,2", 4},
  };
  CommonVarGatherer gatherer;
  for (const Step& step : steps) {
    const std::string name = std::string(step.facility) + " " + std::to_string(step.varid);
    EXPECT_TRUE(gatherer.ADHOCAddVariable(step.facility, step.varid)) << name;
    EXPECT_EQ(gatherer.FacilityVariables("FAC1"), step.list) << name;
    EXPECT_EQ(gatherer.TotalVariable(), step.total) << name;
  }
  EXPECT_EQ(gatherer.TotalFacility(), 2);
  EXPECT_TRUE(gatherer.ListsVariable("fac1", 12));
  EXPECT_TRUE(gatherer.ListsVariable("FAC2", 12));
  EXPECT_FALSE(gatherer.ListsVariable("FAC2", 1));
  EXPECT_FALSE(gatherer.ListsVariable("FAC3", 12));
  // Clear empties everything, so the next add starts a fresh list.
  gatherer.Clear();
  EXPECT_EQ(gatherer.TotalFacility(), 0);
  EXPECT_EQ(gatherer.TotalVariable(), 0);
  EXPECT_FALSE(gatherer.ListsVariable("FAC1", 12));
  gatherer.ADHOCAddVariable("FAC1", 12);
  EXPECT_EQ(gatherer.FacilityVariables("FAC1"), ",12");
}

TEST(CommonVarGatherer, CursorWalksEveryFacilityAndItsVariablesThenStops) {
  CommonVarGatherer gatherer;
  // On an empty gatherer, MoveFirst lands at the end of both levels, and MoveNext_Variable does
  // not move past it.
  gatherer.MoveFirst();
  EXPECT_TRUE(gatherer.EOF_Facility());
  EXPECT_TRUE(gatherer.EOF_Variable());
  gatherer.MoveNext_Variable();
  EXPECT_TRUE(gatherer.EOF_Variable());

  gatherer.ADHOCAddVariable("A", 3);
  gatherer.ADHOCAddVariable("B", 7);
  gatherer.ADHOCAddVariable("A", 4);
  std::vector<std::string> seen;
  // The inner loop has no start of its own, so MoveFirst and MoveNext_Facility must each place the
  // cursor on the first variable of the facility they reach.
  for (gatherer.MoveFirst(); !gatherer.EOF_Facility(); gatherer.MoveNext_Facility()) {
    for (; !gatherer.EOF_Variable(); gatherer.MoveNext_Variable()) {
      seen.push_back(gatherer.Current_Facility() + "~" + std::to_string(gatherer.Current_Variable()));
    }
  }
  // The facility order is not fixed by this test, so the visits are sorted before comparison.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"A~3", "A~4", "B~7"}));
  EXPECT_TRUE(gatherer.EOF_Variable());
  // Past the end, the current facility reads as empty text and the current variable as 0.
  EXPECT_EQ(gatherer.Current_Facility(), "");
  EXPECT_EQ(gatherer.Current_Variable(), 0);
}

}  // namespace
}  // namespace k27305
