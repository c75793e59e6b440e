/*
 * Tests how a time of day is rounded down to the start of its detail slot for a given number of
 * values per day. It also checks which detail code and slot length in minutes each count maps to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "target/data_dd_int.h"

namespace k27305 {
namespace {

// The date is fixed at 14 March 2024, so only the time of day varies between cases.
DateTime At(int hour, int minute, int second = 0) { return DateTime::FromParts(2024, 3, 14, hour, minute, second); }

TEST(DetailSlot, SlotStartByValuesPerDay) {
  struct Case {
    int per_day;
    DateTime when;
    DateTime start;
  };
  // With 96 values a day a slot is 1440/96 = 15 minutes, so 10:44:59 falls to 10:30 and 10:45
  // starts its own slot. With 6 a day, slots are 240 minutes and 23:00 falls to 20:00. The counts
  // 1, 7 and 86400 all give midnight.
  const std::vector<Case> cases = {
      {96, At(10, 44, 59), At(10, 30)},  {96, At(10, 45), At(10, 45)},   {96, At(0, 0), At(0, 0)},
      {96, At(23, 59, 59), At(23, 45)},  {6, At(3, 59), At(0, 0)},       {6, At(23, 0), At(20, 0)},
      {6, At(4, 0), At(4, 0)},           {24, At(13, 59, 59), At(13, 0)}, {48, At(7, 29, 59), At(7, 0)},
      {48, At(7, 30), At(7, 30)},        {288, At(10, 37), At(10, 35)},  {288, At(10, 34, 59), At(10, 30)},
      {1440, At(10, 37, 42), At(10, 37)}, {86400, At(10, 37, 42), At(0, 0)}, {1, At(18, 5), At(0, 0)},
      {7, At(18, 5), At(0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SlotStartFor(c.when, c.per_day), c.start)
        << c.per_day << " a day at " << c.when.Format("hh:nn:ss");
  }
}

TEST(DetailSlot, CodeAndMinutesByValuesPerDay) {
  struct Case {
    int per_day;
    std::string code;
    int minutes;
  };
  // Counts without a table of their own (per-second values included) fall back to the hourly code.
  const std::vector<Case> cases = {{6, "4", 240},  {24, "H", 60},   {48, "3", 30},      {96, "F", 15},
                                   {288, "5", 5},  {1440, "1", 1},  {86400, "H", 0},    {1, "H", 1440}};
  for (const Case& c : cases) {
    EXPECT_EQ(DetailCodeForIntervals(c.per_day), c.code) << c.per_day;
    EXPECT_EQ(MinutesPerIntervalFor(c.per_day), c.minutes) << c.per_day;
  }
}

}  // namespace
}  // namespace k27305
