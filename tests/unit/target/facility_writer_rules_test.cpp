/*
 * Tests the rules of CommonFacilityWriter that don't need a database. It checks how a time is
 * rounded to the slot of a value type code, and which slot and entry times are accepted against a
 * fixed clock. It also checks that a writer without a lock date or a facility writes nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "target/common_facility_writer.h"

namespace k27305 {
namespace {

DateTime At(int hour, int minute, int second = 0) { return DateTime::FromParts(2024, 3, 14, hour, minute, second); }

TEST(FacilityWriterRules, NormalizeDateForVarTypeGivesTheSlotOfTheType) {
  struct Case {
    std::string type;
    DateTime when;
    DateTime normal;
  };
  // At 10:44:59, type "4" rounds to 08:00 (four-hour slots), "3" to 10:30 and "5" to 10:40. "P",
  // "C" and "T" go to midnight, while "9" and "8" keep the time unchanged. An unknown code, an
  // empty code and the lowercase "f" also give midnight, so codes are matched by exact case.
  const DateTime t = At(10, 44, 59);
  const std::vector<Case> cases = {
      {"P", t, At(0, 0)},       {"C", t, At(0, 0)},      {"T", t, At(0, 0)},       {"4", t, At(8, 0)},
      {"G", At(3, 59), At(0, 0)}, {"H", t, At(10, 0)},   {"B", t, At(10, 0)},      {"3", t, At(10, 30)},
      {"Q", At(10, 29), At(10, 0)}, {"F", t, At(10, 30)}, {"X", At(10, 45), At(10, 45)}, {"5", t, At(10, 40)},
      {"1", t, At(10, 44)},     {"S", t, At(10, 44)},    {"9", t, t},              {"8", t, t},
      {"Z", t, At(0, 0)},       {"", t, At(0, 0)},       {"f", t, At(0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonFacilityWriter::NormalizeDateForVarType(c.when, c.type), c.normal)
        << "type '" << c.type << "' at " << c.when.Format("hh:nn:ss");
  }
}

TEST(FacilityWriterRules, CheckDatesForQuilletTakesSlotsFromYesterdayToTheEnteredDay) {
  struct Case {
    std::string name;
    DateTime slot;
    DateTime entered;
    bool expected;
  };
  // Today is 14 March; yesterday starts at 13 March 00:00.
  const std::vector<Case> cases = {
      {"yesterday's start itself", DateTime::FromParts(2024, 3, 13), At(9, 0), false},
      {"one second into yesterday", DateTime::FromParts(2024, 3, 13, 0, 0, 1), At(9, 0), true},
      {"yesterday, entered today", DateTime::FromParts(2024, 3, 13, 18, 0), At(9, 0), true},
      {"today's midnight, entered today", At(0, 0), At(9, 0), true},
      {"today after midnight, entered today", At(8, 0), At(9, 0), false},
      {"yesterday, entered yesterday", DateTime::FromParts(2024, 3, 13, 6, 0),
       DateTime::FromParts(2024, 3, 13, 7, 0), false},
      {"two days ago", DateTime::FromParts(2024, 3, 12, 12, 0), At(9, 0), false},
  };
  // The clock stands at 15:30 on 14 March, which decides what today and yesterday are; the entered
  // times are given separately.
  const ManualClock clock(At(15, 30));
  const CommonFacilityWriter writer(clock);
  for (const Case& c : cases) {
    EXPECT_EQ(writer.CheckDatesForQuillet(c.slot, c.entered), c.expected) << c.name;
  }
}

TEST(FacilityWriterRules, WriterWithoutLockDateOrFacilityWritesNothing) {
  CommonTypeLimsMatchRec record;
  CommonFacilityWriter no_lock_date;
  no_lock_date.facilID("FAC1");
  // Without a lock date, both write calls return false and no logical write is recorded.
  EXPECT_FALSE(no_lock_date.WriteToCorvaneTessary("P", 1, At(10, 0), 1.5, "", 1, nullptr, At(10, 0), record));
  EXPECT_FALSE(no_lock_date.WriteCOMtoCorvaneTessary("P", 1, At(10, 0), "comment"));
  EXPECT_FALSE(no_lock_date.PerfromedLogicalWrite);

  CommonFacilityWriter no_facility;
  no_facility.facilID("");
  no_facility.LockDate(DateTime::FromParts(2000, 1, 1));
  // An empty facility ID refuses the write even with a lock date set, and no connection is left
  // open.
  EXPECT_FALSE(no_facility.WriteToCorvaneTessary("P", 1, At(10, 0), 1.5, "", 1, nullptr, At(10, 0), record));
  EXPECT_FALSE(no_facility.ConnectionAlive());
}

}  // namespace
}  // namespace k27305
