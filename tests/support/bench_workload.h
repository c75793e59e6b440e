#pragma once
// The workload of the import benchmark, shared with the tests that prove a run's stored results: the "demo"
// data set of the database stand-in (three facilities of twelve variables; bench sample definitions for two
// of them) fed by a nimbra-sim tenant of three plants with three locations of four parameters each, read
// hourly, with notes, value symbols and location log entries.

#include <string>
#include <vector>

#include "support/nimbra_sim.h"
#include "util/date_time.h"

namespace k27305::testing {

inline constexpr const char* kBenchDataSet = "demo";
inline constexpr const char* kBenchFacilities = "NORTHWTP~SOUTHWWTP~RIVERPS";

struct BenchWorkload {
  int days = 31;
  int readings_per_day = 24;

  // The tenant's readings start on this day (UTC).
  static DateTime FirstDay() { return DateTime::FromParts(2024, 3, 9); }
  // The import window: every change time of the tenant lies inside it.
  DateTime WindowStart() const { return FirstDay(); }
  DateTime WindowEnd() const { return FirstDay().AddDays(days + 1); }
  NimbraSimOptions Tenant() const;
};

}  // namespace k27305::testing
