#include "service/common_nt_service.h"

#include "service/schedule.h"
#include "util/process_flags.h"

namespace k27305 {

CommonNTSERVICE::CommonNTSERVICE(QENConfiguration& config, QENLoggerTXT& log, ScheduledImport& import,
                                 const Clock& clock, const StopRequest& stop)
    : config_(config), log_(log), import_(import), clock_(clock), stop_(stop) {
  ComputeNextRun(true);
}

void CommonNTSERVICE::RunNTService() {
  TestModeRequested();
  do {
    MyMinuteTimer_Timer();
  } while (!stop_.WaitFor(kTickInterval));
  log_.WriteLog("Service stop requested; the schedule has ended.", 0);
}

void CommonNTSERVICE::MyMinuteTimer_Timer() {
  if (busy_.exchange(true)) return;
  if (!stop_.Requested() && IsTimeToRun()) RunDueImport();
  busy_ = false;
}

void CommonNTSERVICE::ComputeNextRun(bool initial) {
  next_run_ = ComputeNextRunTime(ReadScheduleSettings(config_), clock_.Now(), initial);
}

bool CommonNTSERVICE::IsTimeToRun() {
  if (clock_.Now() < next_run_) return false;
  ComputeNextRun(false);
  return true;
}

void CommonNTSERVICE::RunDueImport() {
  if (config_.ReadConfig()) {
    log_.Verbosity(LogLevelFromText(config_.item("OPTIONS\\LOG_VERBOSITY")));
    log_.AssertVerbosity();
    import_.ImportAllLinked(AppFlags().CsvInputMode, TestModeRequested());
  }
  log_.WriteLog("Going to Sleep mode. Will next wake up at : " + next_run_.Format("mm/dd/yyyy HH:nn:ss"), 0);
}

// Unattended runs honour the stored real/test choice; the choice is logged when first seen and when it changes.
bool CommonNTSERVICE::TestModeRequested() {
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
