/*
 * Drives the unattended imports: RunNTService ticks once a minute until a stop is requested. Each
 * tick reloads a schedule changed in the file, checks whether the next run time has passed and, if
 * so, rereads the configuration and runs the import. next_run_, schedule_ and file_stamp_ carry
 * over between ticks, and busy_ keeps overlapping ticks apart.
 */
#include "service/common_nt_service.h"

#include <algorithm>

#include "service/schedule.h"
#include "util/process_flags.h"

namespace k27305 {

CommonNTSERVICE::CommonNTSERVICE(QENConfiguration& config, QENLoggerTXT& log, ScheduledImport& import,
                                 const Clock& clock, const StopRequest& stop)
    : config_(config), log_(log), import_(import), clock_(clock), stop_(stop) {
  // Taken before the first schedule is read, so the first tick does not treat the file as changed.
  file_stamp_ = StampOfConfigFile(config_.ConfigPath());
  ComputeNextRun(true);
}

void CommonNTSERVICE::RunNTService() {
  // Called once before the first tick so that the mode is logged at start-up.
  TestModeRequested();
  do {
    if (heartbeat_ != nullptr) heartbeat_->Beat();
    MyMinuteTimer_Timer();
  } while (!WaitForNextTick());
  log_.WriteLog("Service stop requested; the schedule has ended.", 0);
}

bool CommonNTSERVICE::WaitForNextTick() {
  if (heartbeat_ == nullptr) return stop_.WaitFor(kTickInterval);
  const auto tick_ends = std::chrono::steady_clock::now() + kTickInterval;
  // With a heartbeat the wait is cut into slices no longer than the beat interval, recomputing
  // what is left from the steady clock, so beating does not stretch the tick.
  for (auto left = kTickInterval; left.count() > 0;
       left = std::chrono::duration_cast<std::chrono::milliseconds>(tick_ends -
                                                                    std::chrono::steady_clock::now())) {
    if (stop_.WaitFor(std::min(left, heartbeat_->BeatInterval()))) return true;
    heartbeat_->Beat();
  }
  return false;
}

void CommonNTSERVICE::MyMinuteTimer_Timer() {
  if (busy_.exchange(true)) return;
  PickUpChangedSchedule();
  if (!stop_.Requested() && IsTimeToRun()) RunDueImport();
  busy_ = false;
}

void CommonNTSERVICE::ComputeNextRun(bool initial) {
  schedule_ = ReadScheduleSettings(config_);
  next_run_ = ComputeNextRunTime(schedule_, clock_.Now(), initial);
}

// The window and the command line save the schedule to the file; the service would otherwise only see it
// when the old schedule next falls due, which for a daily run can be a day away.
void CommonNTSERVICE::PickUpChangedSchedule() {
  const ConfigFileStamp stamp = StampOfConfigFile(config_.ConfigPath());
  if (stamp == file_stamp_) return;
  // Stored even when the read then fails, so a failed read is retried only after the file changes
  // again.
  file_stamp_ = stamp;
  if (!config_.ReadConfig() || ReadScheduleSettings(config_) == schedule_) return;
  ComputeNextRun(true);
  log_.WriteLog("The schedule was changed in the configuration file. Will next wake up at : " +
                    next_run_.Format("mm/dd/yyyy HH:nn:ss"),
                0);
}

bool CommonNTSERVICE::IsTimeToRun() {
  if (clock_.Now() < next_run_) return false;
  // next_run_ moves on before the import runs, so RunDueImport logs the following wake-up time.
  ComputeNextRun(false);
  return true;
}

void CommonNTSERVICE::RunDueImport() {
  const bool read = config_.ReadConfig();
  // Refreshed after this tick's own read so the next tick does not reload the same file.
  file_stamp_ = StampOfConfigFile(config_.ConfigPath());
  if (read) {
    log_.Verbosity(LogLevelFromText(config_.item("OPTIONS\\LOG_VERBOSITY")));
    log_.AssertVerbosity();
    import_.ImportAllLinked(AppFlags().CsvInputMode, TestModeRequested());
  }
  log_.WriteLog("Going to Sleep mode. Will next wake up at : " + next_run_.Format("mm/dd/yyyy HH:nn:ss"), 0);
}

// Unattended runs honour the stored real/test choice; the choice is logged when first seen and when it changes.
bool CommonNTSERVICE::TestModeRequested() {
  // Only the exact value "NO" selects test mode; any other value means real mode.
  const bool test_mode = config_.item("OPTIONS\\AUTOMATED_IMPORT\\REAL_OPERATION_MODE") == "NO";
  if (logged_test_mode_ != test_mode) {
    log_.WriteLog(test_mode ? "Unattended imports run in TEST mode (OPTIONS\\AUTOMATED_IMPORT\\REAL_OPERATION_MODE "
                            "is NO): nothing will be written to Corvane Tessary."
                          : "Unattended imports run in REAL mode.",
                0);
    logged_test_mode_ = test_mode;
  }
  return test_mode;
}

}  // namespace k27305
