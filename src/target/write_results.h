#pragma once

#include <cstdint>

#include "util/date_time.h"

namespace k27305 {

// What a facility writer decided for the last value or comment, reset at the start of each write; the import
// run counts and logs it.
struct WriteResults {
  bool PerfromedPhysicalWrite = false;      // stored (never in test mode)
  bool PerfromedLogicalWrite = false;       // passed every check (also in test mode)
  bool ApprovalLevelDisabledWrite = false;  // refused: before the lock date, or stored with a higher status
  DateTime PerfromedWriteDateStamp;         // the slot date the decision was taken for
  std::int16_t PerformedRIVNfieldsLogicalWrite = 0;   // additional-information fields prepared
  std::int16_t PerformedRIVNfieldsPhysicalWrite = 0;  // additional-information fields stored
  bool PerformedBenchSampleWrite = false;             // a bench sample test was completed (WriteToQuillet)

  void ResetResults() { *this = WriteResults{}; }
};

}  // namespace k27305
