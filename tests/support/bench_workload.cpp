/*
 * Builds the nimbra-sim tenant options from the workload's fields. For example, the defaults give
 * `--days 31` and `--readings-per-day 24`, starting on 2024-03-09.
 */
#include "support/bench_workload.h"

namespace k27305::testing {

NimbraSimOptions BenchWorkload::Tenant() const {
  return NimbraSimOptions{{"--plants", "3", "--locations-per-plant", "3", "--location-depth", "1",
                           "--parameters-per-location", "4", "--days", std::to_string(days),
                           "--readings-per-day", std::to_string(readings_per_day), "--start-date",
                           FirstDay().Format("yyyy-mm-dd"), "--log-entries", "27"}};
}

}  // namespace k27305::testing
