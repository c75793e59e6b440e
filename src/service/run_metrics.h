#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/run_record.h"

namespace k27305 {

// The service's import runs as Prometheus metrics in the text exposition format, for the node exporter's
// textfile collector: totals since the service started, the last run, and the last successful import of
// each facility (remembered across restarts through the run records).
class RunMetrics {
 public:
  // Takes each facility's last successful import from earlier runs.
  void Seed(const std::vector<RunRecord>& history);
  void Add(const RunRecord& record);
  std::string PrometheusText() const;

 private:
  struct Totals {
    std::map<std::string, std::int64_t> runs;  // by outcome
    std::int64_t records_read = 0;
    std::int64_t logical_writes = 0;
    std::int64_t values = 0;
    std::int64_t comments = 0;
    std::int64_t logbook_entries = 0;
    std::int64_t bench_samples = 0;
    std::int64_t skipped_lock_date = 0;
    std::int64_t skipped_approval = 0;
    std::int64_t skipped_dont_overwrite = 0;
    std::int64_t skipped_no_match = 0;
    std::int64_t source_failures = 0;
    std::int64_t target_failures = 0;
    std::int64_t failed_runs = 0;
  };
  void NoteSuccesses(const RunRecord& record);

  Totals totals_;
  std::optional<RunRecord> last_run_;
  std::map<std::string, std::int64_t> last_success_;  // facility -> Unix seconds
};

// Unix seconds of a local time.
std::int64_t UnixSecondsOfLocal(DateTime local);

// The facilities a real run imported: their records were all walked, whatever happened to later facilities.
std::vector<std::string> FacilitiesImported(const RunRecord& record);

}  // namespace k27305
