/*
 * ReadSourceWithRecovery runs a source read up to the configured number of attempts. Before each
 * attempt it empties the source's records. After a failed attempt it counts the failure, drops the
 * connection and waits; the wait ends early if a stop is requested. WalkSourceRecords then goes
 * through the records the successful read left in the source, checking for a stop before each
 * record and reporting progress after it. The read must come before the walk, because the walk
 * only moves the source's record cursor forward from where it stands.
 */
#include "import/source_read_recovery.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

#include "config/app_config.h"
#include "import/import_progress.h"
#include "log/app_log.h"
#include "log/log_activity.h"
#include "source/custom_source.h"

namespace k27305 {

bool WalkSourceRecords(CustomSource& source, const StopRequest& stop,
                       const std::function<bool(const CommonTypeLimsMatchRec&, int)>& handle) {
  // The total is fixed before the walk starts, so every progress report is measured against the
  // same count.
  const int read = static_cast<int>(source.RecordCount());
  ReportRecordsWalked(0, read);
  int record_number = 1;
  for (; !source.EOF_LimsRec(); source.MoveNext_LimsRec(), ++record_number) {
    if (stop.Requested()) {
      LogActivity("Import stopped on request; the facility's last-run date is not stored.", 0);
      return false;
    }
    const CommonTypeLimsMatchRec* rec = source.Get_LimsRec();
    // A null record is skipped but still takes a number. If record 3 is null, the next record
    // handed over is numbered 4.
    if (rec != nullptr && !handle(*rec, record_number)) return false;
    ReportRecordsWalked(record_number, read);
  }
  return true;
}

bool ReadSourceWithRecovery(CustomSource& source, ImportStatistics& stats, const StopRequest& stop) {
  const int attempts = WholeNumberSetting("SOURCE\\RECOVERY\\ATTEMPTS");
  const std::string seconds_text = AppConfig().item("SOURCE\\RECOVERY\\SECONDS");
  // The delay is built in 64 bits, so a setting of 30 gives 30000 ms without int overflow; the raw
  // text is kept only for the log line.
  const std::int64_t wait_ms =
      static_cast<std::int64_t>(WholeNumberSetting("SOURCE\\RECOVERY\\SECONDS")) * 1000;
  for (int attempt = 1;; ++attempt) {
    // When the attempts setting is 0 or less, this returns false before any read is made.
    if (attempt > attempts) {
      LogActivity("Unable to connect to source.", 0);
      return false;
    }
    if (AppLog().ShouldLog(3)) AppLog().WriteLog("TXT_Query(): " + source.LogCustomSourceQuery(), 3);
    const auto started = std::chrono::steady_clock::now();
    // The reader appends: a try that failed half-way must not leave its records for the next one to repeat.
    source.DiscardRecords();
    bool error = false;
    source.ReadLIMSdata(error);
    if (!error) {
      stats.AddReadStatistics(SecondsSince(started), static_cast<std::int32_t>(source.RecordCount()));
      return true;
    }
    ++stats.source_failures;
    LogActivity(
        "Connection error occured while communicating with source. Will attempt to re-connect to source "
        "for " +
            std::to_string(attempts - attempt + 1) + " times",
        1);
    source.DestroyConnection();
    if (!WaitBeforeReconnect(seconds_text, wait_ms, stop)) return false;
  }
}

bool WaitBeforeReconnect(std::string_view seconds_text, std::int64_t wait_ms, const StopRequest& stop) {
  LogActivity("Waiting for " + std::string(seconds_text) + " seconds before attempting to re-connect ... ",
              1);
  // A negative delay is clamped to 0. A true result from WaitFor means a stop arrived during the
  // wait.
  if (stop.WaitFor(std::chrono::milliseconds(std::max<std::int64_t>(0, wait_ms)))) {
    LogActivity("Import stopped on request while waiting to re-connect.", 0);
    return false;
  }
  return true;
}

}  // namespace k27305
