#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "util/date_time.h"

namespace k27305 {

// How far one facility of a run got, for the run record.
struct FacilityRunWindow {
  std::string facility;
  DateTime start;  // the window read (not set when the facility was refused before its window was known)
  DateTime end;
  // "imported", "refused: lock date", "refused: no lock date", "source read failed", or "interrupted" (a
  // write gave up or a stop was requested while its records were walked).
  std::string outcome;
  std::int32_t records_read = 0;
};

// The counters of one import run and the "Session Statistics :" block that closes it.
struct ImportStatistics {
  std::int32_t logical_writes = 0;
  std::int32_t physical_writes = 0;
  std::int32_t skipped_writes = 0;
  std::int32_t source_failures = 0;
  std::int32_t target_failures = 0;
  double read_seconds = 0;
  std::int32_t read_records = 0;
  std::int32_t rivn_physical_writes = 0;
  std::int32_t rivn_logical_writes = 0;

  // What the counters above are made of, and what they leave out, for the run record.
  std::int32_t values_written = 0;    // physical value writes
  std::int32_t comments_written = 0;  // physical comment writes
  std::int32_t logbook_entries_written = 0;
  std::int32_t bench_samples_written = 0;
  std::int32_t skipped_lock_date = 0;       // skipped writes dated before the facility's lock date
  std::int32_t skipped_approval = 0;        // skipped writes refused by the stored value's approval level
  std::int32_t skipped_dont_overwrite = 0;  // values left alone because one was already stored
  std::int32_t records_unmatched = 0;       // records matching neither a variable nor a logbook
  std::vector<FacilityRunWindow> facilities;

  // Counts a write the writer refused: dated before `lock_date`, else refused by the approval level.
  void CountSkippedWrite(DateTime slot_date, DateTime lock_date);
  // Adds one successful source read; a duration below 0.00001 s counts as 0.00001 s.
  void AddReadStatistics(double seconds, std::int32_t records);
  // The heading and the nine lines, for a run that took `elapsed_seconds`.
  std::vector<std::string> SessionStatisticsLines(double elapsed_seconds) const;
  // Writes the block to the log at level 0.
  void LogSessionStatistics(double elapsed_seconds) const;
};

// Seconds from `start` to now on the monotonic clock, so a run over midnight or a clock change still counts.
double SecondsSince(std::chrono::steady_clock::time_point start);

}  // namespace k27305
