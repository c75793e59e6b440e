#pragma once

#include "config/qen_configuration.h"

namespace k27305 {

// The process-wide configuration tree. Start-up defines and loads it; tests may use their own instances.
QENConfiguration& AppConfig();

}  // namespace k27305
