#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "config/qen_configuration.h"
#include "log/qen_logger_txt.h"
#include "service/schedule.h"
#include "service/scheduled_import.h"
#include "service/service_heartbeat.h"
#include "util/clock.h"
#include "util/date_time.h"
#include "util/stop_request.h"

namespace k27305 {

// The unattended schedule: a tick every minute decides whether an import is due, reloads the configuration,
// applies the log level and runs the import of every linked variable. A schedule saved to the configuration
// file while the service waits takes effect at the next tick.
class CommonNTSERVICE {
 public:
  static constexpr std::chrono::milliseconds kTickInterval{60000};

  CommonNTSERVICE(QENConfiguration& config, QENLoggerTXT& log, ScheduledImport& import,
                  const Clock& clock = DefaultClock(), const StopRequest& stop = AppStop());

  // Ticks at once, then every minute, until a stop is requested. Returns after the running import ended.
  void RunNTService();
  // One tick; a tick arriving while the previous one still runs returns at once.
  void MyMinuteTimer_Timer();

  // Beats at every tick and while waiting for the next one; nullptr (the default) for none. Not owned.
  void Heartbeat(ServiceHeartbeat* heartbeat) { heartbeat_ = heartbeat; }

  void ComputeNextRun(bool initial);
  bool IsTimeToRun();
  DateTime NextRun() const { return next_run_; }

 private:
  void RunDueImport();
  bool TestModeRequested();
  // Waits a tick interval, beating meanwhile; true when a stop was requested.
  bool WaitForNextTick();
  void PickUpChangedSchedule();

  QENConfiguration& config_;
  QENLoggerTXT& log_;
  ScheduledImport& import_;
  const Clock& clock_;
  const StopRequest& stop_;
  DateTime next_run_;
  ScheduleSettings schedule_;
  ConfigFileStamp file_stamp_;
  std::atomic<bool> busy_{false};
  std::optional<bool> logged_test_mode_;
  ServiceHeartbeat* heartbeat_ = nullptr;
};

}  // namespace k27305
