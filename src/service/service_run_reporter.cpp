/*
 * Runs after each finished import. Reported adds the run record to the metrics, rewrites the
 * metrics file from them and sends systemd a one-line status. The constructor seeds the metrics
 * from the run records already stored, so per-facility last-success times carry across restarts.
 */
#include "service/service_run_reporter.h"

#include <cmath>
#include <exception>

#include "config/app_config.h"
#include "config/atomic_file.h"
#include "log/app_log.h"
#include "util/number_text.h"
#include "util/process_flags.h"
#include "util/text.h"

namespace k27305 {

ServiceRunReporter::ServiceRunReporter(const SystemdNotifier& notifier) : notifier_(notifier) {
  metrics_.Seed(ReadRunRecords(RunRecordsPath()));
}

void ServiceRunReporter::Reported(const RunRecord& record) {
  metrics_.Add(record);
  WriteMetricsFile();
  notifier_.Status(RunStatusLine(record));
}

void ServiceRunReporter::WriteMetricsFile() const {
  const std::string path = ConfiguredMetricsFile();
  // With no metrics file configured nothing is written, but Reported still sends the status line.
  if (path.empty()) return;
  try {
    // The node exporter reads it as a user of its own; it holds no secret.
    WriteFileAtomically(path, metrics_.PrometheusText(), FileAccess::kReadableByAll);
  } catch (const std::exception& error) {
    // A failed write is logged and swallowed, so Reported still goes on to send the status line.
    AppLog().WriteLog(std::string("Unable to write the metrics file: ") + error.what(), 0);
  }
}

std::string RunStatusLine(const RunRecord& record) {
  const ImportStatistics& stats = record.statistics;
  std::string line = "Last run " + record.ended.Format("mm/dd/yyyy HH:nn:ss") + " (" +
                     (record.test_mode ? "test" : "real") + "): " + record.outcome;
  if (!record.reason.empty()) line += " (" + record.reason + ")";
  // The duration is rounded to tenths: 4.23 s becomes 42.3, rounds to 42 and is divided back to
  // 4.2.
  line += ", " + std::to_string(stats.values_written) + " values and " +
          std::to_string(stats.comments_written) + " comments written, " +
          std::to_string(stats.skipped_writes + stats.skipped_dont_overwrite) + " skipped, " +
          std::to_string(record.ErrorCount()) + " errors, " +
          FormatShortest(std::round(record.duration_seconds * 10) / 10) + " s";
  return line;
}

std::string ConfiguredMetricsFile() {
  const std::string path = Trimmed(AppConfig().item("OPTIONS\\MONITORING\\METRICS_FILE"));
  // A path starting with / is used as it is. Otherwise "metrics/k.prom" becomes the program folder
  // followed by "/metrics/k.prom".
  if (path.empty() || path.front() == '/') return path;
  return AppFlags().ProgramFolder + "/" + path;
}

}  // namespace k27305
