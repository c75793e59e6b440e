/*
 * Turns gathered facts into a monitoring verdict. ReadHealthThresholds takes the limits from the
 * configuration, then EvaluateHealth judges the service and each facility and merges every finding
 * into one report. Each finding carries a HealthState, and the report's state is the worst of
 * them. Its reasons are listed worst first; findings of equal state keep the order service,
 * facilities, missing facilities, gathering problems.
 */
#include "service/health_check.h"

#include <algorithm>

#include "util/number_text.h"
#include "util/text.h"

namespace k27305 {
namespace {

// Configuration keys of the thresholds; their names also appear in the problem texts.
constexpr std::string_view kWarningPeriodsKey = "OPTIONS\\MONITORING\\WARNING_PERIODS";
constexpr std::string_view kCriticalPeriodsKey = "OPTIONS\\MONITORING\\CRITICAL_PERIODS";
constexpr std::string_view kFailedRunKey = "OPTIONS\\MONITORING\\FAILED_RUN";
constexpr std::string_view kServiceExpectedKey = "OPTIONS\\MONITORING\\SERVICE_EXPECTED";

// A plain decimal above 0; "inf" and "nan", which from_chars would take, are no number of periods.
std::optional<double> PositiveNumber(std::string_view text) {
  const std::optional<double> value = ParseDouble(text);
  // Zero and negative values are refused too, so a period threshold read from the configuration is
  // never 0 or below.
  if (!value || *value <= 0) return std::nullopt;
  return value;
}

// On an unusable setting `periods` is left untouched, so it keeps the value the caller set, and
// the message quotes that value.
void ReadPeriods(const QENConfiguration& config, std::string_view key, double& periods,
                 std::vector<std::string>& problems) {
  const std::string text = config.item(key);
  if (const std::optional<double> value = PositiveNumber(text)) {
    periods = *value;
  } else {
    problems.push_back("the setting " + std::string(key) + " does not hold a number above 0: '" + text +
                       "'; using " + FormatShortest(periods));
  }
}

// Relies on the enum order kOk < kWarning < kCritical, so a state only moves towards critical.
void Raise(HealthState& state, HealthState to) { state = std::max(state, to); }

// Checks run in this order: a failed last run wins over everything, then a facility never
// imported, then the age of the last success measured in schedule periods.
FacilityHealth Evaluate(const FacilityFacts& facts, const HealthFacts& all,
                        const HealthThresholds& thresholds) {
  FacilityHealth health{facts, HealthState::kOk, {}, std::nullopt};
  if (facts.stored_last_run) health.lag_seconds = SecondsBetween(all.now, *facts.stored_last_run);
  // Runs from before the run records were kept still show in the stored last-run date.
  const std::optional<DateTime> success = facts.last_success ? facts.last_success : facts.stored_last_run;
  // An error at the same moment as the last success, or with no success at all, counts as the
  // current state.
  if (facts.last_error_time && (!success || *facts.last_error_time >= *success)) {
    health.state = thresholds.failed_run;
    health.reason = "its last run failed at " + facts.last_error_time->Format("mm/dd/yyyy HH:nn:ss") + ": " +
                    facts.last_error;
    return health;
  }
  if (!success) {
    health.state = HealthState::kWarning;
    health.reason = "it has never been imported successfully";
    return health;
  }
  const std::int64_t age = SecondsBetween(all.now, *success);
  // The period is floored at 60 s. Example: a daily schedule (86400 s) and a last success 190000 s
  // ago give about 2.2 periods, which is a warning with the defaults 2 and 3.
  const double periods =
      static_cast<double>(age) / static_cast<double>(std::max<std::int64_t>(all.schedule_period_seconds, 60));
  if (periods >= thresholds.warning_periods) {
    health.state = periods >= thresholds.critical_periods ? HealthState::kCritical : HealthState::kWarning;
    health.reason = "no successful import for " + DurationText(age) + " (schedule: " + all.schedule + ")";
  }
  return health;
}

std::optional<std::pair<HealthState, std::string>> ServiceProblem(const HealthFacts& facts,
                                                                  const HealthThresholds& thresholds) {
  // With the service not expected, its state never produces a finding.
  if (!thresholds.service_expected) return std::nullopt;
  const ServiceStatus& status = facts.service;
  if (status.state == ServiceState::kRunning) return std::nullopt;
  // A status that could not be read is only a warning; a service known to be stopped or otherwise
  // not running is critical.
  if (status.IsError() || status.state == ServiceState::kUnknown) {
    std::string reason = "the state of service " + facts.service_name + " is unknown";
    if (!status.text.empty()) reason += " (" + status.text + ")";
    return std::pair{HealthState::kWarning, reason};
  }
  return std::pair{HealthState::kCritical,
                   "service " + facts.service_name + " is " + std::string(ServiceStateText(status.state))};
}

}  // namespace

std::string_view HealthStateName(HealthState state) {
  switch (state) {
    case HealthState::kOk:
      return "OK";
    case HealthState::kWarning:
      return "WARNING";
    case HealthState::kCritical:
      return "CRITICAL";
  }
  // Reached only for a value outside the three enumerators.
  return "UNKNOWN";
}

HealthThresholds ReadHealthThresholds(const QENConfiguration& config, std::vector<std::string>& problems) {
  HealthThresholds thresholds;
  ReadPeriods(config, kWarningPeriodsKey, thresholds.warning_periods, problems);
  ReadPeriods(config, kCriticalPeriodsKey, thresholds.critical_periods, problems);
  const std::string failed = TrimmedUpper(config.item(kFailedRunKey));
  if (failed == "WARNING") {
    thresholds.failed_run = HealthState::kWarning;
  } else if (failed != "CRITICAL") {
    problems.push_back("the setting " + std::string(kFailedRunKey) + " is neither CRITICAL nor WARNING: '" +
                       config.item(kFailedRunKey) + "'; using CRITICAL");
  }
  // Only NO turns the service check off; an empty or unknown value leaves it on.
  thresholds.service_expected = TrimmedUpper(config.item(kServiceExpectedKey)) != "NO";
  return thresholds;
}

HealthReport EvaluateHealth(const HealthFacts& facts, const HealthThresholds& thresholds) {
  HealthReport report;
  std::vector<std::pair<HealthState, std::string>> reasons;
  if (auto problem = ServiceProblem(facts, thresholds)) reasons.push_back(std::move(*problem));
  for (const FacilityFacts& facility : facts.facilities) {
    FacilityHealth health = Evaluate(facility, facts, thresholds);
    if (health.state != HealthState::kOk)
      reasons.emplace_back(health.state, facility.facility + ": " + health.reason);
    report.facilities.push_back(std::move(health));
  }
  // Having no facility at all is itself a warning, so an empty collector never reports OK.
  if (facts.facilities.empty())
    reasons.emplace_back(HealthState::kWarning, "no facility is linked to the collector");
  for (const std::string& problem : facts.problems) reasons.emplace_back(HealthState::kWarning, problem);
  // Stable, so findings of equal state keep the order they were added in.
  std::stable_sort(reasons.begin(), reasons.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& [state, reason] : reasons) {
    Raise(report.state, state);
    report.reasons.push_back(std::move(reason));
  }
  return report;
}

std::string DurationText(std::int64_t seconds) {
  // Negative durations show as 0 s. Example: 93784 s gives 1 d 2 h, because the minutes are
  // dropped once days appear.
  const std::int64_t s = std::max<std::int64_t>(seconds, 0);
  const std::int64_t days = s / 86400;
  const std::int64_t hours = s % 86400 / 3600;
  const std::int64_t minutes = s % 3600 / 60;
  if (days > 0) return std::to_string(days) + " d " + std::to_string(hours) + " h";
  if (hours > 0) return std::to_string(hours) + " h " + std::to_string(minutes) + " min";
  if (minutes > 0) return std::to_string(minutes) + " min";
  return std::to_string(s) + " s";
}

}  // namespace k27305
