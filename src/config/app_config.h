#pragma once

#include <string_view>

#include "config/qen_configuration.h"

namespace k27305 {

// The process-wide configuration tree. Start-up defines and loads it; tests may use their own instances.
QENConfiguration& AppConfig();

// The whole part of the number a process-wide setting holds ("2.5" gives 2), held within the range of int
// ("1e300" gives the largest int); 0 when it holds no number.
int WholeNumberSetting(std::string_view key);

}  // namespace k27305
