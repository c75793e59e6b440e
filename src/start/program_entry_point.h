#pragma once

#include <functional>
#include <string>

#include "util/clock.h"

namespace k27305 {

// Shows the main window with the given caption and runs its event loop; returns the process exit code.
// The window front end supplies it.
using WindowLauncher = std::function<int(const std::string& caption)>;

// Runs the unattended schedule under the given form caption until the service is stopped; returns the
// process exit code.
using ServiceRunner = std::function<int(const std::string& caption)>;

// Exit code of Main besides those of the window and the schedule runner.
inline constexpr int kExitStartFailed = 1;

// The program: starts up (see StartProgram), then opens the main window or runs the schedule, as the
// command line says. An empty `run_service` runs the program's own schedule (RunScheduleService), which
// ends with 0 after a clean stop.
int Main(int argc, char** argv, const WindowLauncher& launch_window, const ServiceRunner& run_service = {},
         const Clock& clock = DefaultClock());

}  // namespace k27305
