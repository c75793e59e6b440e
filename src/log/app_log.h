#pragma once

#include "log/qen_logger_txt.h"

namespace k27305 {

// The process-wide log on the system clock. Start-up configures it; tests may point it at a temporary folder.
QENLoggerTXT& AppLog();

}  // namespace k27305
