#pragma once
// The nimbra-sim tenant that feeds every variable of the "test" data set of the database stand-in.

#include <string>
#include <utility>
#include <vector>

#include "support/nimbra_sim.h"

namespace k27305::testing {

// 2 plants, 4 locations of 4 parameters each, 3 days of 2 readings from 9 March 2024; `extra` options follow.
inline NimbraSimOptions TestTenant(std::vector<std::string> extra = {}) {
  NimbraSimOptions options{{"--plants", "2", "--locations-per-plant", "4", "--location-depth", "1",
                            "--parameters-per-location", "4", "--days", "3", "--readings-per-day", "2",
                            "--start-date", "2024-03-09", "--log-entries", "0"}};
  for (std::string& arg : extra) options.args.push_back(std::move(arg));
  return options;
}

}  // namespace k27305::testing
