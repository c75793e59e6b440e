#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/qen_configuration.h"
#include "service/service_manager.h"
#include "util/date_time.h"

namespace k27305 {

// The states of a check for monitoring systems; the values are the check's exit codes (monitoring-plugin
// convention).
enum class HealthState { kOk = 0, kWarning = 1, kCritical = 2 };

// "OK", "WARNING", "CRITICAL".
std::string_view HealthStateName(HealthState state);

// When the status turns to warning or critical (settings under "OPTIONS\MONITORING").
struct HealthThresholds {
  double warning_periods = 2;  // no successful import of a facility for this many schedule periods
  double critical_periods = 3;
  HealthState failed_run = HealthState::kCritical;  // the facility's last run ended with an error
  bool service_expected = true;                     // the service must be running
};

// The thresholds from the configuration. A setting that cannot be used keeps its default and is named in
// `problems`.
HealthThresholds ReadHealthThresholds(const QENConfiguration& config, std::vector<std::string>& problems);

// What is known about one facility.
struct FacilityFacts {
  std::string facility;
  std::optional<DateTime> last_success;     // end of its last successful real import (run records)
  std::optional<DateTime> stored_last_run;  // the last-run date stored in Corvane Tessary
  std::optional<DateTime> last_error_time;  // end of its last run that ended with an error
  std::string last_error;
};

// Everything a status check looks at.
struct HealthFacts {
  DateTime now;
  std::int64_t schedule_period_seconds = 86400;
  std::string schedule;  // "daily at 00:01"
  DateTime next_run;
  std::string service_name;
  ServiceStatus service;
  std::vector<FacilityFacts> facilities;
  std::vector<std::string> problems;  // what could not be read or used
};

struct FacilityHealth {
  FacilityFacts facts;
  HealthState state = HealthState::kOk;
  std::string reason;  // empty when OK
  // Now minus the stored last-run date.
  std::optional<std::int64_t> lag_seconds;
};

struct HealthReport {
  HealthState state = HealthState::kOk;
  std::vector<std::string> reasons;  // what made the state, worst first
  std::vector<FacilityHealth> facilities;
};

HealthReport EvaluateHealth(const HealthFacts& facts, const HealthThresholds& thresholds);

// "2 d 4 h", "3 h 12 min", "45 s".
std::string DurationText(std::int64_t seconds);

}  // namespace k27305
