#pragma once

#include <cstdint>
#include <string_view>

#include "import/import_statistics.h"
#include "util/stop_request.h"

namespace k27305 {

class CustomSource;

// Reads the source's window, retrying a failed read "SOURCE\RECOVERY\ATTEMPTS" times with
// "SOURCE\RECOVERY\SECONDS" between tries (each failure counted in `stats`, a good read's duration and
// records added). False, after "Unable to connect to source.", when no try succeeded or a stop was requested
// during a wait.
bool ReadSourceWithRecovery(CustomSource& source, ImportStatistics& stats, const StopRequest& stop);

// Logs the wait and waits `wait_ms` before a new try; false when a stop was requested meanwhile.
bool WaitBeforeReconnect(std::string_view seconds_text, std::int64_t wait_ms, const StopRequest& stop);

}  // namespace k27305
