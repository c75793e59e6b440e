/*
 * Converts DateTime values to and from Unix seconds by shifting their serial count by the 1970
 * epoch, and moves between local time and UTC with the platform's offset at an instant. It also
 * keeps two process-wide atomics: the measured server clock offset, and the local time that
 * ServerNow last read.
 */
#include "util/time_utils.h"

#include <atomic>

namespace k27305 {
namespace {

// Day number of 1970-01-01 counted from 1899-12-30.
constexpr std::int64_t kUnixEpochDays = 25569;

// Atomics let any thread read or set these without a lock; they order nothing else.
std::atomic<std::int64_t> g_server_offset{0};
std::atomic<std::int64_t> g_last_server_now_local{0};

}  // namespace

std::int64_t UnixSecondsFromDateTime(DateTime utc) {
  // 1970-01-01 00:00:00 is serial day 25569, so it maps to 0.
  return utc.SerialSeconds() - kUnixEpochDays * kSecondsPerDay;
}

DateTime DateTimeFromUnixSeconds(std::int64_t unix_seconds) {
  return DateTime::FromSerialSeconds(unix_seconds + kUnixEpochDays * kSecondsPerDay);
}

std::int64_t TimeZoneOffsetSeconds(std::optional<DateTime> local) {
  // Without a local time, the offset in force now is returned.
  if (!local) return TimeZoneOffsetAtInstant(CurrentUnixSeconds());
  const std::int64_t wall = UnixSecondsFromDateTime(*local);
  // Offsets on either side of any change near this time; zones change at most once within two days.
  const std::int64_t before = TimeZoneOffsetAtInstant(wall - kSecondsPerDay);
  const std::int64_t after = TimeZoneOffsetAtInstant(wall + kSecondsPerDay);
  // An offset fits when reading wall minus that offset as UTC gives back the same offset. Example,
  // +1h to +2h at 01:00 UTC: local 02:30 fits neither, so the earlier +1h is used; going back from
  // +2h to +1h, local 02:30 fits both, and +2h (before) wins.
  const bool before_fits = TimeZoneOffsetAtInstant(wall - before) == before;
  const bool after_fits = TimeZoneOffsetAtInstant(wall - after) == after;
  if (before_fits) return before;  // also the earlier of two occurrences
  if (after_fits) return after;
  return before;  // a skipped local time
}

DateTime UtcToLocal(DateTime utc) {
  return utc.AddSeconds(TimeZoneOffsetAtInstant(UnixSecondsFromDateTime(utc)));
}

DateTime LocalToUtc(std::optional<DateTime> local) {
  if (!local) return DateTimeFromUnixSeconds(CurrentUnixSeconds());
  // Applies the chosen offset, so a skipped or repeated local time gets the conversion described
  // for TimeZoneOffsetSeconds.
  return local->AddSeconds(-TimeZoneOffsetSeconds(local));
}

std::int64_t ServerOffsetSeconds() { return g_server_offset.load(); }

void SetServerOffsetSeconds(std::int64_t seconds) { g_server_offset.store(seconds); }

DateTime ServerNow(const Clock& clock) {
  const DateTime local = clock.Now();
  // Records the plain local reading, before the server offset is added.
  g_last_server_now_local.store(local.SerialSeconds());
  return local.AddSeconds(ServerOffsetSeconds());
}

// Before any ServerNow call the atomic is 0, giving serial second 0.
DateTime LastServerNowLocal() { return DateTime::FromSerialSeconds(g_last_server_now_local.load()); }

}  // namespace k27305
