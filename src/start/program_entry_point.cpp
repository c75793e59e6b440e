/*
 * Starts the program from its joined command line, then runs either the schedule service or the
 * window. A std::exception thrown on this path is logged and turned into kExitStartFailed.
 */
#include "start/program_entry_point.h"

#include <exception>

#include "log/app_log.h"
#include "start/program_identity.h"
#include "start/program_start.h"
#include "start/schedule_service.h"

namespace k27305 {

int Main(int argc, char** argv, const WindowLauncher& launch_window, const ServiceRunner& run_service,
         const Clock& clock) {
  try {
    StartRequest request;
    request.command_line = JoinArguments(argc, argv);
    request.mode = ModeFromCommandLine(request.command_line);
    request.clock = &clock;
    // A failed start-up returns before any service or window runs.
    if (!StartProgram(request)) return kExitStartFailed;

    if (request.mode == RunMode::kService) {
      // With no runner supplied, the program's own schedule loop runs under the product name.
      if (!run_service) return RunScheduleService(std::string(kProductName), clock);
      return run_service(std::string(kProductName));
    }
    return launch_window(InteractiveCaption());
  } catch (const std::exception& error) {
    AppLog().WriteLog(std::string("Main() failed in ProgramEntryPoint: ") + error.what(), 0);
    return kExitStartFailed;
  }
}

}  // namespace k27305
