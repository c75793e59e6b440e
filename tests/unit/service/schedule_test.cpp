/*
 * Tests ComputeNextRunTime with and without its initial flag, and the clamping done by
 * LogLevelFromText. Each builder sets only the fields of one mode and leaves the rest at the
 * ScheduleSettings defaults, and the daily rows rely on those defaults to stay daily.
 */
#include <gtest/gtest.h>

#include "service/schedule.h"

namespace k27305 {
namespace {

// Whole-minute times on 10 March 2026; a day of 11 marks the next day.
DateTime At(int hour, int minute, int day = 10) { return DateTime::FromParts(2026, 3, day, hour, minute); }

ScheduleSettings Daily(int hour, int minute) {
  ScheduleSettings s;
  s.daily_hour = hour;
  s.daily_minute = minute;
  return s;
}
ScheduleSettings Hourly(int minute) {
  ScheduleSettings s;
  s.hourly = true;
  s.hourly_minute = minute;
  return s;
}
ScheduleSettings EveryMinutes(int n) {
  ScheduleSettings s;
  s.minutely = true;
  s.minutely_minutes = n;
  return s;
}

TEST(Schedule, NextRunTimes) {
  ScheduleSettings both = Hourly(15);
  both.minutely = true;  // hourly wins when both are on
  struct Case {
    const char* name;
    ScheduleSettings schedule;
    DateTime now;
    bool initial;
    DateTime expected;
  };
  // With initial true, the slot of the current period is returned even when it has passed, so a
  // first run happens at once. With false, the next slot strictly after now is returned: a run at
  // 10:15 gives 11:15, and 23:59 gives 23:59 the next day.
  const Case cases[] = {
      {"daily, first run today, already passed", Daily(0, 1), At(10, 0), true, At(0, 1)},
      {"daily, after a run", Daily(0, 1), At(10, 0), false, At(0, 1, 11)},
      {"daily at 23:59 after a run", Daily(23, 59), At(23, 59), false, At(23, 59, 11)},
      {"hourly :15 started 10:20", Hourly(15), At(10, 20), true, At(10, 15)},
      {"hourly :15 after run at 10:20", Hourly(15), At(10, 20), false, At(11, 15)},
      {"hourly :15 started 10:05", Hourly(15), At(10, 5), true, At(10, 15)},
      {"hourly :15 after run at 10:15", Hourly(15), At(10, 15), false, At(11, 15)},
      {"hourly across midnight", Hourly(15), At(23, 15), false, At(0, 15, 11)},
      {"every 10 minutes, first", EveryMinutes(10), At(10, 3), true, At(10, 3)},
      {"every 10 minutes, after run", EveryMinutes(10), At(10, 3), false, At(10, 13)},
      {"every 0 minutes", EveryMinutes(0), At(10, 3), false, At(10, 3)},
      {"hourly and minutely both on", both, At(10, 20), false, At(11, 15)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComputeNextRunTime(c.schedule, c.now, c.initial), c.expected) << c.name;
  }
}

TEST(Schedule, LogLevelFromText) {
  struct Case {
    const char* text;
    int expected;
  };
  // Text above 9 gives 9 and text below 0 gives 0. Text that is not a number, the empty text
  // included, gives 0.
  const Case cases[] = {{"3", 3}, {"12", 9}, {"-4", 0}, {"abc", 0}, {"", 0}, {"9", 9}};
  for (const auto& c : cases) EXPECT_EQ(LogLevelFromText(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace k27305
