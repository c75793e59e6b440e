#pragma once

#include "util/clock.h"

namespace k27305 {

class OdbcConnection;

// Measures the database server's clock against the local clock with the routine GETSERVERTIME (one output
// date) and stores the difference in whole seconds (util/time_utils.h, ServerNow). False, keeping the
// previous difference, when the call fails or gives no date.
bool SyncServerTime(OdbcConnection& connection, const Clock& clock = DefaultClock());
// The same on the program-wide root connection; false when it is not open.
bool SyncServerTime();

}  // namespace k27305
