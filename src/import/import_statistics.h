#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace k27305 {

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
