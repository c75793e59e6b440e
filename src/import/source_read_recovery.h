#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "import/import_statistics.h"
#include "util/stop_request.h"

namespace k27305 {

class CustomSource;
struct CommonTypeLimsMatchRec;

// Reads the source's window, retrying a failed read "SOURCE\RECOVERY\ATTEMPTS" times with
// "SOURCE\RECOVERY\SECONDS" between tries (each failure counted in `stats`, a good read's duration and
// records added). Each try starts from no records, so the source holds exactly the records of the good read.
// False, after "Unable to connect to source.", when no try succeeded or a stop was requested during a wait.
bool ReadSourceWithRecovery(CustomSource& source, ImportStatistics& stats, const StopRequest& stop);

// Hands the records of the source's last read to `handle` in order, numbered from 1, while it answers true.
// False when a record could not be handled, or when a stop was requested (logged: the facility's last-run
// date is then not stored).
bool WalkSourceRecords(CustomSource& source, const StopRequest& stop,
                       const std::function<bool(const CommonTypeLimsMatchRec&, int)>& handle);

// Logs the wait and waits `wait_ms` before a new try; false when a stop was requested meanwhile.
bool WaitBeforeReconnect(std::string_view seconds_text, std::int64_t wait_ms, const StopRequest& stop);

}  // namespace k27305
