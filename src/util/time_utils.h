#pragma once

#include <cstdint>
#include <optional>

#include "util/clock.h"
#include "util/date_time.h"

namespace k27305 {

// Local time and UTC through the system's time-zone database (the TZ environment variable is honoured
// and re-read on every call). DateTime values are wall-clock times; the functions say which zone.

// Seconds since 1970-01-01 00:00:00 for a wall-clock time read as UTC, and back.
std::int64_t UnixSecondsFromDateTime(DateTime utc);
DateTime DateTimeFromUnixSeconds(std::int64_t unix_seconds);

// Local time minus UTC in seconds at an instant (seconds since 1970 UTC).
std::int64_t TimeZoneOffsetAtInstant(std::int64_t unix_seconds);
// The current instant in seconds since 1970 UTC.
std::int64_t CurrentUnixSeconds();

// Local time minus UTC in seconds for a local date-time, or for now. A local time that does not exist
// (skipped when clocks go forward) takes the offset in force before the change; a local time that occurs
// twice (when clocks go back) takes the earlier occurrence, i.e. the offset before the change.
std::int64_t TimeZoneOffsetSeconds(std::optional<DateTime> local = std::nullopt);

// The local date-time of a UTC date-time (using the offset at that instant).
DateTime UtcToLocal(DateTime utc);
// The UTC date-time of a local date-time (see TimeZoneOffsetSeconds for skipped and repeated times);
// without one, the current UTC time.
DateTime LocalToUtc(std::optional<DateTime> local = std::nullopt);

// The target database server's clock minus the local clock, in whole seconds (0 until measured).
std::int64_t ServerOffsetSeconds();
void SetServerOffsetSeconds(std::int64_t seconds);
// The local time now plus the server offset.
DateTime ServerNow(const Clock& clock = DefaultClock());
// The local time that the last ServerNow call used (not set before the first call).
DateTime LastServerNowLocal();

}  // namespace k27305
