#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/import_driver.h"
#include "import/import_statistics.h"
#include "util/clock.h"
#include "util/date_time.h"

namespace k27305 {

// Where an import run was started.
inline constexpr std::string_view kFrontEndService = "service";
inline constexpr std::string_view kFrontEndCommandLine = "cli";
inline constexpr std::string_view kFrontEndWindow = "window";

// One import attempt as the run record file keeps it: one JSON line in log/runs.jsonl.
struct RunRecord {
  DateTime started;
  DateTime ended;
  double duration_seconds = 0;
  std::string front_end;  // "service", "cli" or "window"
  bool test_mode = false;
  std::string outcome;          // RunOutcomeName of the driver's outcome
  std::string reason;           // why it did not import; empty after a good run
  ImportStatistics statistics;  // all zero when no run started

  // The run ended well: it imported, or there was nothing to import.
  bool Succeeded() const;
  // The run failed, or a check before it refused; a cancelled question or an unsupported operation is
  // neither a success nor a failure.
  bool Failed() const;
  // Errors of the run: connection failures, and one for a failed run.
  int ErrorCount() const;
};

// "imported", "failed", "nothing to import", "cancelled", "not supported", "not available", "refused".
std::string_view RunOutcomeName(ImportOutcome outcome);

// The record as one line of JSON (no line end). "started" comes first, so that retention can read it cheaply.
std::string RunRecordJson(const RunRecord& record);
// A record read back; none, with the reason in `error`, when the line is not one.
std::optional<RunRecord> ParseRunRecord(std::string_view line, std::string* error = nullptr);

// log/runs.jsonl in the process's log folder.
std::string RunRecordsPath();
// Appends the record to RunRecordsPath(); a failure is logged and does not disturb the caller.
void AppendRunRecord(const RunRecord& record);
// Every record of the file that can be read, oldest first; lines that cannot be read are skipped.
std::vector<RunRecord> ReadRunRecords(const std::string& path);

// Notes when a run starts and writes its record when it ends:
//   RunRecorder recorder(kFrontEndCommandLine, test_mode);
//   const ImportResult result = driver.ImportAll(test_mode);
//   recorder.Finish(result);
class RunRecorder {
 public:
  RunRecorder(std::string_view front_end, bool test_mode, const Clock& clock = DefaultClock());
  // Builds the record of `result`, appends it to the run record file and returns it.
  RunRecord Finish(const ImportResult& result);

 private:
  const Clock& clock_;
  RunRecord record_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace k27305
