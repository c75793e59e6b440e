#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/qen_configuration.h"
#include "util/date_time.h"

namespace k27305 {

// The unattended schedule as read from the configuration at one tick.
struct ScheduleSettings {
  bool hourly = false;    // tested first
  bool minutely = false;  // tested second; daily applies when neither is on
  int daily_hour = 0;
  int daily_minute = 1;
  int hourly_minute = 1;
  int minutely_minutes = 10;

  bool operator==(const ScheduleSettings&) const = default;
};

ScheduleSettings ReadScheduleSettings(const QENConfiguration& config);

// What tells whether a configuration file was saved again: its modification time and size.
struct ConfigFileStamp {
  std::int64_t modified_ns = 0;
  std::uintmax_t size = 0;
  bool operator==(const ConfigFileStamp&) const = default;
};
// The stamp of the file now; all zero when it cannot be read.
ConfigFileStamp StampOfConfigFile(const std::string& path);

// When the next import is due. `initial` computes the first run after start (a time already passed today is
// due at once); otherwise the run that follows one starting now.
DateTime ComputeNextRunTime(const ScheduleSettings& schedule, DateTime now, bool initial);

// The next run the schedule would take, for the schedule dialog's "next run" line: for the daily and hourly
// schedules the first scheduled time at or after `now`; for every N minutes `now` + N (N below 0 counts as
// 0), since a running service imports N minutes after the start of its previous run.
DateTime NextScheduledRun(const ScheduleSettings& schedule, DateTime now);

// The schedule in words: "daily at 00:01", "hourly at minute 15", "every 10 minutes".
std::string ScheduleDescription(const ScheduleSettings& schedule);

// The log level for a configured text: numbers above 9 act as 9, below 0 as 0, anything else as 0.
int LogLevelFromText(std::string_view text);

}  // namespace k27305
