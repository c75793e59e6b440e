/*
 * Accumulates one run's counters and turns them into the closing "Session Statistics :" block,
 * which is logged line by line. Read time is summed per source read. Both rates divide by a time
 * floored at kShortestDuration, so a zero-length run or read cannot divide by zero.
 */
#include "import/import_statistics.h"

#include <algorithm>

#include "log/log_activity.h"
#include "util/number_text.h"
#include "util/round_to_decimals.h"

namespace k27305 {
namespace {

constexpr double kShortestDuration = 0.00001;

}  // namespace

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ImportStatistics::CountSkippedWrite(DateTime slot_date, DateTime lock_date) {
  ++skipped_writes;
  // Exactly one breakdown counter grows with skipped_writes: a slot before the lock date counts as
  // a lock-date skip, any other as an approval skip.
  ++(slot_date < lock_date ? skipped_lock_date : skipped_approval);
}

void ImportStatistics::AddReadStatistics(double seconds, std::int32_t records) {
  // The floor applies to each read, e.g. three reads of 0 s add 0.00003 s in all.
  read_seconds += std::max(seconds, kShortestDuration);
  read_records += records;
}

std::vector<std::string> ImportStatistics::SessionStatisticsLines(double elapsed_seconds) const {
  const double elapsed = std::max(elapsed_seconds, kShortestDuration);
  const double reading = std::max(read_seconds, kShortestDuration);
  // Each line is a space, the padded label, a tab, then the value.
  const auto line = [](const char* label, const std::string& value) { return " " + std::string(label) + "\t" + value; };
  const auto number = [](double value) { return FormatShortest(value); };
  return {
      "Session Statistics :",
      line("# of Logical Write Transactions   : ", std::to_string(logical_writes)),
      line("# of Physical Write Transactions  : ", std::to_string(physical_writes)),
      line("# of Skipped Write Transactions   : ", std::to_string(skipped_writes)),
      line("# of Source Connection Failures   : ", std::to_string(source_failures)),
      line("# of Target Connection Failures   : ", std::to_string(target_failures)),
      line("# Seconds Elapsed                 : ", number(RoundToDecimals(elapsed, 0))),
      line("# Read Total Records              : ", std::to_string(read_records)),
      line("# Read Records per Second         : ", number(RoundToDecimals(read_records / reading, 2))),
      line("# Write Transactions per Second   : ", number(RoundToDecimals(logical_writes / elapsed, 2))),
  };
}

void ImportStatistics::LogSessionStatistics(double elapsed_seconds) const {
  for (const std::string& text : SessionStatisticsLines(elapsed_seconds)) LogActivity(text, 0);
}

}  // namespace k27305
