/*
 * Reads the unattended-import schedule from the configuration and works out when the next run is
 * due. ReadScheduleSettings builds ScheduleSettings from items under one configuration prefix.
 * ComputeNextRunTime and NextScheduledRun then test hourly first, then every N minutes, then
 * daily. StampOfConfigFile gives a modification-time-and-size pair for telling whether the
 * configuration file changed.
 */
#include "service/schedule.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "util/number_text.h"

namespace k27305 {
namespace {

constexpr std::string_view kSchedule = "OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\";

int NumberOrZero(const QENConfiguration& config, std::string_view name) {
  const auto value = ParseDouble(config.item(std::string(kSchedule) + std::string(name)));
  if (!value || !std::isfinite(*value)) return 0;
  return static_cast<int>(std::clamp(*value, -1e9, 1e9));
}

}  // namespace

ScheduleSettings ReadScheduleSettings(const QENConfiguration& config) {
  ScheduleSettings s;
  // Only the exact text YES turns a flag on. A missing number reads as 0, not as the struct's
  // default.
  s.hourly = config.item(std::string(kSchedule) + "HOURLY") == "YES";
  s.minutely = config.item(std::string(kSchedule) + "MINUTELY") == "YES";
  s.daily_hour = NumberOrZero(config, "DAILY_HOUR");
  s.daily_minute = NumberOrZero(config, "DAILY_MINUTE");
  s.hourly_minute = NumberOrZero(config, "HOURLY_MINUTE");
  s.minutely_minutes = NumberOrZero(config, "MINUTELY_MINUTE");
  return s;
}

ConfigFileStamp StampOfConfigFile(const std::string& path) {
  std::error_code error;
  const auto modified = std::filesystem::last_write_time(path, error);
  if (error) return {};
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return {};
  return {std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count(), size};
}

DateTime ComputeNextRunTime(const ScheduleSettings& schedule, DateTime now, bool initial) {
  const DateTime today = now.DateOnly();
  if (schedule.hourly) {
    // Hourly runs at the current hour and the configured minute. For example, at 14:37 with minute
    // 15 this gives 14:15: the initial call returns that passed time (due at once), and any later
    // call returns 15:15.
    const DateTime next = today.AddMinutes(now.Hour() * 60 + schedule.hourly_minute);
    return initial ? next : next.AddHours(1);
  }
  if (schedule.minutely) {
    return initial ? now : now.AddMinutes(schedule.minutely_minutes);
  }
  // Daily works the same way one day apart: at 07:30 with 06:00 configured, the initial call gives
  // 06:00 today and any later call gives 06:00 tomorrow.
  const DateTime next = today.AddMinutes(schedule.daily_hour * 60 + schedule.daily_minute);
  return initial ? next : next.AddDays(1);
}

DateTime NextScheduledRun(const ScheduleSettings& schedule, DateTime now) {
  // Hourly wins over minutely, so the every-N-minutes branch is taken only when hourly is off.
  if (!schedule.hourly && schedule.minutely) return now.AddMinutes(std::max(0, schedule.minutely_minutes));
  const DateTime first = ComputeNextRunTime(schedule, now, true);
  // Hourly minute 15 at 14:37 gives 14:15 first, which is before now, so 15:15 is returned; at
  // 14:10 the answer would be 14:15.
  return first >= now ? first : ComputeNextRunTime(schedule, now, false);
}

std::string ScheduleDescription(const ScheduleSettings& schedule) {
  // two pads 0 to 9 with a leading zero, so hour 6 and minute 1 give 06:01; other values are
  // written as they are.
  const auto two = [](int value) { return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value); };
  if (schedule.hourly) return "hourly at minute " + std::to_string(schedule.hourly_minute);
  if (schedule.minutely) {
    const int n = std::max(0, schedule.minutely_minutes);
    return n <= 1 ? std::string("every minute") : "every " + std::to_string(n) + " minutes";
  }
  return "daily at " + two(schedule.daily_hour) + ":" + two(schedule.daily_minute);
}

int LogLevelFromText(std::string_view text) {
  const auto value = ParseDouble(text);
  if (!value || !std::isfinite(*value)) return 0;
  // The fraction is dropped after clamping, so "3.9" gives 3.
  return static_cast<int>(std::clamp(*value, 0.0, 9.0));
}

}  // namespace k27305
