#include "start/schedule_service.h"

#include "config/app_config.h"
#include "log/app_log.h"
#include "service/common_nt_service.h"
#include "service/driver_scheduled_import.h"
#include "service/stop_signals.h"
#include "util/stop_request.h"

namespace k27305 {

int RunScheduleService(const std::string& caption, const Clock& clock) {
  // First, so that the signals are blocked in every thread an import may start.
  StopSignalWatcher stop_signals(AppStop());
  AppLog().WriteLog("Service form '" + caption + "' started; the schedule runs until the service is stopped.", 1);
  DriverScheduledImport import(clock, AppStop());
  CommonNTSERVICE service(AppConfig(), AppLog(), import, clock, AppStop());
  service.RunNTService();
  return 0;
}

}  // namespace k27305
