/*
 * Keeps running totals of import runs and renders them as Prometheus text exposition output. Seed
 * replays earlier run records only to learn each facility's last successful real import. Add then
 * folds each new run into the totals, updates those per-facility times and keeps a copy of the run
 * as the last one. PrometheusText reads all three pieces of state and writes each metric family as
 * HELP and TYPE lines followed by its samples, through the local MetricsText builder.
 */
#include "service/run_metrics.h"

#include "util/number_text.h"
#include "util/time_utils.h"

namespace k27305 {
namespace {

// A label value with backslash, double quote and line feed escaped as the text format asks.
std::string LabelValue(std::string_view text) {
  // The text is walked once: a backslash or a double quote gets a backslash put before it, and a
  // line feed becomes a backslash followed by n, so a"b becomes a\"b.
  std::string escaped;
  for (const char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    if (c == '\n') {
      escaped += "\\n";
      continue;
    }
    escaped += c;
  }
  return escaped;
}

// Accumulates exposition text in one string. Family must be called before that family's samples,
// since Sample writes only the sample line.
class MetricsText {
 public:
  void Family(std::string_view name, std::string_view type, std::string_view help) {
    text_ += "# HELP " + std::string(name) + " " + std::string(help) + "\n";
    text_ += "# TYPE " + std::string(name) + " " + std::string(type) + "\n";
  }
  void Sample(std::string_view name, double value, std::string_view label = {},
              std::string_view label_value = {}) {
    text_ += name;
    // The label block is written only when a label name is given; with an empty label name the
    // label value is dropped too and the line holds just the name and the value.
    if (!label.empty()) text_ += "{" + std::string(label) + "=\"" + LabelValue(label_value) + "\"}";
    text_ += " " + FormatShortest(value) + "\n";
  }
  // Counter and Gauge each pair one HELP/TYPE header with a single unlabelled sample.
  void Counter(std::string_view name, std::string_view help, double value) {
    Family(name, "counter", help);
    Sample(name, value);
  }
  void Gauge(std::string_view name, std::string_view help, double value) {
    Family(name, "gauge", help);
    Sample(name, value);
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace

// The local wall time is turned into UTC before the Unix seconds are counted.
std::int64_t UnixSecondsOfLocal(DateTime local) { return UnixSecondsFromDateTime(LocalToUtc(local)); }

std::vector<std::string> FacilitiesImported(const RunRecord& record) {
  std::vector<std::string> facilities;
  // A test-mode run stores nothing, so it never counts as a successful import of any facility.
  if (record.test_mode) return facilities;
  for (const FacilityRunWindow& window : record.statistics.facilities) {
    // Only a window whose outcome is exactly "imported" counts; every other outcome text is left
    // out.
    if (window.outcome == "imported") facilities.push_back(window.facility);
  }
  return facilities;
}

void RunMetrics::Seed(const std::vector<RunRecord>& history) {
  // Records are replayed in vector order, so when several records imported a facility, the last
  // one in the vector sets its time.
  for (const RunRecord& record : history) NoteSuccesses(record);
}

void RunMetrics::NoteSuccesses(const RunRecord& record) {
  for (const std::string& facility : FacilitiesImported(record)) {
    // Every facility the run imported gets the same time, the end of the run, which overwrites any
    // earlier value.
    last_success_[facility] = UnixSecondsOfLocal(record.ended);
  }
}

void RunMetrics::Add(const RunRecord& record) {
  const ImportStatistics& stats = record.statistics;
  // Indexing the map creates a zero count for an outcome text seen for the first time and then
  // increments it.
  ++totals_.runs[record.outcome];
  totals_.records_read += stats.read_records;
  totals_.logical_writes += stats.logical_writes;
  totals_.values += stats.values_written;
  totals_.comments += stats.comments_written;
  totals_.logbook_entries += stats.logbook_entries_written;
  totals_.bench_samples += stats.bench_samples_written;
  totals_.skipped_lock_date += stats.skipped_lock_date;
  totals_.skipped_approval += stats.skipped_approval;
  totals_.skipped_dont_overwrite += stats.skipped_dont_overwrite;
  totals_.skipped_no_match += stats.records_unmatched;
  totals_.source_failures += stats.source_failures;
  totals_.target_failures += stats.target_failures;
  // Failed runs are counted apart from the per-outcome counts, using the record's own Failed test.
  if (record.Failed()) ++totals_.failed_runs;
  NoteSuccesses(record);
  // The record is copied into the optional so the last-run gauges can be written later without the
  // caller's record.
  last_run_ = record;
}

std::string RunMetrics::PrometheusText() const {
  MetricsText m;
  // The runs header is written even before any run, so the family has no samples until Add has
  // been called.
  m.Family("k27305_runs_total", "counter", "Import runs of the service since it started, by outcome.");
  // std::map iterates in key order, so the outcome samples come out sorted by outcome text, e.g.
  // failed before imported.
  for (const auto& [outcome, count] : totals_.runs) {
    m.Sample("k27305_runs_total", static_cast<double>(count), "outcome", outcome);
  }
  m.Counter("k27305_records_read_total", "Source records read since the service started.",
            static_cast<double>(totals_.records_read));
  m.Counter("k27305_logical_writes_total",
            "Values and comments that passed every check since the service started.",
            static_cast<double>(totals_.logical_writes));
  m.Family("k27305_written_total", "counter",
           "What the service stored in Corvane Tessary since it started, by kind.");
  m.Sample("k27305_written_total", static_cast<double>(totals_.values), "kind", "value");
  m.Sample("k27305_written_total", static_cast<double>(totals_.comments), "kind", "comment");
  m.Sample("k27305_written_total", static_cast<double>(totals_.logbook_entries), "kind", "logbook_entry");
  m.Sample("k27305_written_total", static_cast<double>(totals_.bench_samples), "kind", "bench_sample");
  m.Family("k27305_skipped_total", "counter", "Values not written since the service started, by reason.");
  m.Sample("k27305_skipped_total", static_cast<double>(totals_.skipped_lock_date), "reason", "lock_date");
  m.Sample("k27305_skipped_total", static_cast<double>(totals_.skipped_approval), "reason", "approval_level");
  m.Sample("k27305_skipped_total", static_cast<double>(totals_.skipped_dont_overwrite), "reason",
           "dont_overwrite");
  m.Sample("k27305_skipped_total", static_cast<double>(totals_.skipped_no_match), "reason", "no_match");
  m.Family("k27305_errors_total", "counter", "Errors since the service started, by kind.");
  m.Sample("k27305_errors_total", static_cast<double>(totals_.source_failures), "kind", "source_connection");
  m.Sample("k27305_errors_total", static_cast<double>(totals_.target_failures), "kind", "target_connection");
  // failed_run counts runs, while the two connection kinds add up the failure counts that each
  // run's statistics report.
  m.Sample("k27305_errors_total", static_cast<double>(totals_.failed_runs), "kind", "failed_run");
  m.Family("k27305_last_success_timestamp_seconds", "gauge",
           "When the last successful real import of each facility ended (Unix time).");
  // Facilities come out sorted by name. A facility seeded from history and not imported since
  // still shows its seeded time.
  for (const auto& [facility, seconds] : last_success_) {
    m.Sample("k27305_last_success_timestamp_seconds", static_cast<double>(seconds), "facility", facility);
  }
  // The last-run gauges are left out entirely until the first Add, rather than written as zero.
  if (last_run_) {
    m.Gauge("k27305_last_run_timestamp_seconds", "When the last run ended (Unix time).",
            static_cast<double>(UnixSecondsOfLocal(last_run_->ended)));
    m.Gauge("k27305_last_run_duration_seconds", "How long the last run took.", last_run_->duration_seconds);
    // The boolean is passed as 1 or 0 because every sample value is a double.
    m.Gauge("k27305_last_run_success", "1 when the last run imported or had nothing to import, else 0.",
            last_run_->Succeeded() ? 1 : 0);
  }
  return m.Text();
}

}  // namespace k27305
