#pragma once

#include <string>

#include "import/run_record.h"
#include "service/run_metrics.h"
#include "service/systemd_notify.h"

namespace k27305 {

// What the service does after each run besides the run record: the metrics file (when
// "OPTIONS\MONITORING\METRICS_FILE" names one) and the status line systemd shows.
class ServiceRunReporter {
 public:
  // Remembers each facility's last successful import from the run records so far. The notifier must outlive
  // the reporter.
  explicit ServiceRunReporter(const SystemdNotifier& notifier);

  void Reported(const RunRecord& record);

  const RunMetrics& Metrics() const { return metrics_; }

 private:
  void WriteMetricsFile() const;

  const SystemdNotifier& notifier_;
  RunMetrics metrics_;
};

// The status line of a run: "Last run 03/08/2026 06:00:12 (real): imported, 120 values and 3 comments
// written, 0 skipped, 0 errors, 4.2 s".
std::string RunStatusLine(const RunRecord& record);

// The configured metrics file; empty when none is configured. A relative path is taken from the program
// folder.
std::string ConfiguredMetricsFile();

}  // namespace k27305
