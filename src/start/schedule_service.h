#pragma once

#include <string>

#include "util/clock.h"

namespace k27305 {

// Runs the unattended schedule until SIGTERM or SIGINT asks it to stop; 0 after a clean stop. Start-up must
// have run. `caption` names the service form (there is no window).
int RunScheduleService(const std::string& caption, const Clock& clock = DefaultClock());

}  // namespace k27305
