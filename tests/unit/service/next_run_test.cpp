/*
 * Checks, through one table, the next-run time and the one-line schedule text that
 * NextScheduledRun and ScheduleDescription give for daily, hourly and every-N-minutes settings.
 * Each row fixes a schedule, a clock reading and both expected outputs. The loop runs both helpers
 * on the same row and names the row on failure.
 */
#include <gtest/gtest.h>

#include "service/schedule.h"

namespace k27305 {
namespace {

// All times fall in March 2026 and the day defaults to the 10th, so a day of 11 marks a run pushed
// to the next day.
DateTime At(int hour, int minute, int day = 10, int second = 0) {
  return DateTime::FromParts(2026, 3, day, hour, minute, second);
}

// Every schedule field is set from a positional argument, so rows differ only in these numbers; n
// goes to minutely_minutes.
ScheduleSettings Make(bool hourly, bool minutely, int daily_hour, int daily_minute, int hourly_minute,
                      int n) {
  ScheduleSettings s;
  s.hourly = hourly;
  s.minutely = minutely;
  s.daily_hour = daily_hour;
  s.daily_minute = daily_minute;
  s.hourly_minute = hourly_minute;
  s.minutely_minutes = n;
  return s;
}

TEST(NextScheduledRun, TheDialogsNextRunLine) {
  struct Case {
    const char* name;
    ScheduleSettings schedule;
    DateTime now;
    DateTime expected;
    std::string description;
  };
  // A daily slot equal to now is returned as now, but one second later it moves to the next day.
  // Hourly takes precedence when both flags are set. A minute count of zero or below gives now and
  // the text every minute.
  const Case cases[] = {
      {"daily, later today", Make(false, false, 18, 30, 1, 10), At(10, 0), At(18, 30), "daily at 18:30"},
      {"daily, passed today", Make(false, false, 0, 1, 1, 10), At(10, 0), At(0, 1, 11), "daily at 00:01"},
      {"daily, exactly now", Make(false, false, 10, 0, 1, 10), At(10, 0), At(10, 0), "daily at 10:00"},
      {"daily, a second after", Make(false, false, 10, 0, 1, 10), At(10, 0, 10, 1), At(10, 0, 11),
       "daily at 10:00"},
      {"hourly :15 at 10:05", Make(true, false, 0, 1, 15, 10), At(10, 5), At(10, 15), "hourly at minute 15"},
      {"hourly :15 at 10:20", Make(true, false, 0, 1, 15, 10), At(10, 20), At(11, 15), "hourly at minute 15"},
      {"hourly across midnight", Make(true, false, 0, 1, 15, 10), At(23, 20), At(0, 15, 11),
       "hourly at minute 15"},
      {"hourly wins over minutely", Make(true, true, 0, 1, 15, 10), At(10, 20), At(11, 15),
       "hourly at minute 15"},
      {"every 10 minutes", Make(false, true, 0, 1, 1, 10), At(10, 3), At(10, 13), "every 10 minutes"},
      {"every 0 minutes", Make(false, true, 0, 1, 1, 0), At(10, 3), At(10, 3), "every minute"},
      {"every -5 minutes", Make(false, true, 0, 1, 1, -5), At(10, 3), At(10, 3), "every minute"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextScheduledRun(c.schedule, c.now), c.expected) << c.name;
    EXPECT_EQ(ScheduleDescription(c.schedule), c.description) << c.name;
  }
}

}  // namespace
}  // namespace k27305
