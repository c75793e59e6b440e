/*
 * Runs the unattended schedule in the calling thread until a stop is requested. A systemd notifier
 * taken from the environment feeds a watchdog and a run reporter. The import driver is handed to
 * the service loop, and the watchdog serves both as the loop's heartbeat and as the import
 * progress sink. Readiness is announced only after all of this is wired up. The progress sink is
 * cleared before stopping is reported, because the watchdog is destroyed when the function
 * returns.
 */
#include "start/schedule_service.h"

#include "config/app_config.h"
#include "import/import_progress.h"
#include "log/app_log.h"
#include "service/common_nt_service.h"
#include "service/driver_scheduled_import.h"
#include "service/service_run_reporter.h"
#include "service/service_watchdog.h"
#include "service/stop_signals.h"
#include "service/systemd_notify.h"
#include "util/stop_request.h"

namespace k27305 {

int RunScheduleService(const std::string& caption, const Clock& clock) {
  // First, so that the signals are blocked in every thread an import may start.
  StopSignalWatcher stop_signals(AppStop());
  AppLog().WriteLog("Service form '" + caption + "' started; the schedule runs until the service is stopped.", 1);
  const SystemdNotifier systemd = SystemdNotifier::FromEnvironment();
  ServiceWatchdog watchdog(systemd);
  ServiceRunReporter reporter(systemd);
  DriverScheduledImport import(clock, AppStop());
  import.Reporter(&reporter);
  CommonNTSERVICE service(AppConfig(), AppLog(), import, clock, AppStop());
  service.Heartbeat(&watchdog);
  SetImportProgressSink(&watchdog);
  systemd.Ready();
  systemd.Status("Waiting for the first scheduled run");
  service.RunNTService();
  SetImportProgressSink(nullptr);
  systemd.Stopping();
  return 0;
}

}  // namespace k27305
