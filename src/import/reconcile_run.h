#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "import/reconcile_comparison.h"
#include "util/clock.h"
#include "util/date_time.h"
#include "util/stop_request.h"

namespace k27305 {

struct ReconcileRequest {
  DateTime from;
  DateTime to;
  std::string facility;  // one facility, or empty for every facility linked to the collector
};

// The outcome for one facility.
struct FacilityReconciliation {
  std::string facility;
  // Why the facility could not be compared (its source read failed, ...); empty when it was.
  std::string problem;
  DateTime lock_date;
  int slots = 0;
  int equal = 0;
  int missing = 0;
  int different_value = 0;
  int different_comment = 0;
  int held_lock_date = 0;
  int held_approval = 0;
  int held_dont_overwrite = 0;

  int HeldBack() const { return held_lock_date + held_approval + held_dont_overwrite; }
  void Count(const SlotComparison& comparison);
};

struct ReconcileReport {
  // Why nothing could be compared; empty when the comparison ran.
  std::string failure;
  std::vector<FacilityReconciliation> facilities;
  std::vector<SlotComparison> not_equal;  // every slot that is not equal, in facility, variable, slot order

  bool Ran() const { return failure.empty(); }
  // Facilities that could not be compared.
  int Problems() const;
  // Slots missing in the database or holding another value or comment than an import would leave.
  int MissingOrDifferent() const;
};

// Reads the cloud's measurements of the window exactly as an import would (the same source reads, matching,
// value rules and order of records, through the import run with writers that store nothing), and compares
// what the import would leave in each variable's slot with what Corvane Tessary holds. Records before a
// facility's lock date are read too, so that what the lock date keeps out is reported as held back. Every
// Tessary connection of the process is opened read-only while it runs, and no logbook entry is written.
ReconcileReport Reconcile(const ReconcileRequest& request, const Clock& clock = DefaultClock(),
                          const StopRequest& stop = AppStop());

// "FAC1: 24 slots: 22 equal, 1 missing, 1 different value, 0 different comment, 0 held back (lock date 0,
// approval level 0, don't overwrite 0)"; a facility that could not be compared says why.
std::string ReconcileSummaryLine(const FacilityReconciliation& facility);
// The totals of every facility in the same form, named "Total".
FacilityReconciliation ReconcileTotals(const ReconcileReport& report);

// Every slot that is not equal as CSV with a header line: facility, variable id and number, name, slot,
// outcome, rule, expected and stored value, expected and stored comment.
void WriteReconcileCsv(std::ostream& out, const std::vector<SlotComparison>& rows);

}  // namespace k27305
