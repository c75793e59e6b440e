#pragma once

#include <string_view>
#include <vector>

#include "import/run_record.h"
#include "service/health_check.h"
#include "service/service_manager.h"
#include "util/clock.h"

namespace k27305 {

// Gathers what a status check judges: the schedule of the configuration, the service's state, the run
// records of the program folder and, read-only from Corvane Tessary, the facilities linked to the collector
// with their stored last-run dates. What cannot be read is named in the facts' problems.
HealthFacts GatherHealthFacts(ServiceManager& services, std::string_view service_name,
                              const Clock& clock = DefaultClock());

// Each facility's last successful import and last error, from real runs (test runs write nothing and are
// left out). A run that failed counts as an error of each facility it did not import; one refused before it
// reached any facility, as an error of every facility listed so far.
void ApplyRunRecords(const std::vector<RunRecord>& records, std::vector<FacilityFacts>& facilities);

}  // namespace k27305
