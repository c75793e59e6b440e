#pragma once

#include <string>

#include "support/tessary_db.h"

namespace k27305::testing {

// Every table that an import writes, as text: the run rows of the root schema, and per facility the value
// tables with their audit trails, additional information and comments, the logbook entries and the bench
// tables. Rows come in a fixed order, NULL shows as "<null>", the times of writing (any time after the
// workload's own dates) show as "<written>" and what describes the machine of the run as "<host>".
std::string DumpStoredResults(const TessaryDb& db);

// Empties the facility tables of the dump, numbering their rows from 1 again, as in a freshly loaded data
// set.
void EmptyStoredResults(const TessaryDb& db);

}  // namespace k27305::testing
