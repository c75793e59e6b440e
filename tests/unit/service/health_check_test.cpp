/*
 * Tests the health check that turns facts about the service and each facility into a monitoring
 * state with reasons. EvaluateHealth compares the time since each facility's last successful
 * import with thresholds counted in schedule periods. It also weighs a failed last run and a
 * stopped or unknown service, and the most telling reason comes first. ReadHealthThresholds reads
 * those thresholds from the settings, keeping the default and naming the setting for each unusable
 * value. ApplyRunRecords fills in each facility's last success and last error from the run
 * records. The helpers build facts around a fixed now and a daily schedule.
 */
#include "service/health_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/qen_configuration.h"
#include "service/health_facts.h"

namespace k27305 {
namespace {

const DateTime kNow = DateTime::FromParts(2026, 3, 10, 12, 0);

ServiceStatus Service(ServiceState state, std::string text) {
  ServiceStatus status;
  status.state = state;
  status.text = std::move(text);
  return status;
}

FacilityFacts Facility(std::optional<DateTime> success, std::optional<DateTime> error = std::nullopt) {
  // Giving an error time also sets a fixed error text, which the failed-run reason quotes.
  FacilityFacts facts{"FAC1", success, std::nullopt, error, error ? "the run failed: cannot connect" : ""};
  return facts;
}

HealthFacts Facts(std::vector<FacilityFacts> facilities,
                  ServiceStatus service = Service(ServiceState::kRunning, "Running")) {
  HealthFacts facts;
  facts.now = kNow;
  // 86400 seconds makes one period a day, so the default thresholds mean two and three days.
  facts.schedule_period_seconds = 86400;
  facts.schedule = "daily at 00:01";
  facts.service_name = "K27305";
  facts.service = std::move(service);
  facts.facilities = std::move(facilities);
  return facts;
}

// The exit codes a monitoring system sees, with the default thresholds (warning after 2 daily periods without
// a successful import, critical after 3, a failed last run critical, the service expected to run).
TEST(HealthCheck, ExitCodesFollowTheMonitoringPluginConvention) {
  struct Case {
    const char* name;
    HealthFacts facts;
    HealthState expected;
    const char* reason;  // part of the first reason; empty when OK
  };
  // A success 2 d 1 h ago passes two periods but not three, so it warns; exactly three days is
  // critical. A failure 2 h ago after a success 30 h ago is critical; a failure 30 h ago followed
  // by a success 2 h ago is not.
  const std::vector<Case> cases = {
      {"healthy", Facts({Facility(kNow.AddHours(-12))}), HealthState::kOk, ""},
      {"stale for two periods", Facts({Facility(kNow.AddDays(-2).AddHours(-1))}), HealthState::kWarning,
       "FAC1: no successful import for 2 d 1 h (schedule: daily at 00:01)"},
      {"stale for three periods", Facts({Facility(kNow.AddDays(-3))}), HealthState::kCritical,
       "FAC1: no successful import for 3 d 0 h"},
      {"last run failed", Facts({Facility(kNow.AddHours(-30), kNow.AddHours(-2))}), HealthState::kCritical,
       "FAC1: its last run failed at 03/10/2026 10:00:00: the run failed: cannot connect"},
      {"an old failure before the last success", Facts({Facility(kNow.AddHours(-2), kNow.AddHours(-30))}),
       HealthState::kOk, ""},
      {"never run", Facts({Facility(std::nullopt)}), HealthState::kWarning,
       "FAC1: it has never been imported successfully"},
      {"service unknown",
       Facts({Facility(kNow.AddHours(-1))}, Service(ServiceState::kError, "ERROR: Service not found!")),
       HealthState::kWarning, "the state of service K27305 is unknown (ERROR: Service not found!)"},
      {"service stopped", Facts({Facility(kNow.AddHours(-1))}, Service(ServiceState::kStopped, "Stopped")),
       HealthState::kCritical, "service K27305 is Stopped"},
      {"no facility", Facts({}), HealthState::kWarning, "no facility is linked to the collector"},
  };
  for (const Case& c : cases) {
    const HealthReport report = EvaluateHealth(c.facts, HealthThresholds{});
    EXPECT_EQ(report.state, c.expected) << c.name;
    if (std::string(c.reason).empty()) {
      // gtest builds the streamed message only when the check fails, so front() is reached only
      // when the list is not empty.
      EXPECT_TRUE(report.reasons.empty()) << c.name << ": " << report.reasons.front();
    } else {
      ASSERT_FALSE(report.reasons.empty()) << c.name;
      EXPECT_NE(report.reasons.front().find(c.reason), std::string::npos)
          << c.name << ": " << report.reasons.front();
    }
  }
}

TEST(HealthCheck, ThresholdsComeFromTheSettings) {
  QENConfiguration config;
  // "0.5" is accepted, so thresholds may be fractions of a period; "many" is not a number.
  config.DefineTree("OPTIONS\\MONITORING\\WARNING_PERIODS", "0.5");
  config.DefineTree("OPTIONS\\MONITORING\\CRITICAL_PERIODS", "many");
  config.DefineTree("OPTIONS\\MONITORING\\FAILED_RUN", "WARNING");
  config.DefineTree("OPTIONS\\MONITORING\\SERVICE_EXPECTED", "NO");
  std::vector<std::string> problems;
  const HealthThresholds thresholds = ReadHealthThresholds(config, problems);
  EXPECT_EQ(thresholds.warning_periods, 0.5);
  EXPECT_EQ(thresholds.critical_periods, 3);  // the unusable setting keeps its default and is named
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("OPTIONS\\MONITORING\\CRITICAL_PERIODS does not hold a number above 0: 'many'"),
            std::string::npos)
      << problems[0];

  // Texts that from_chars would read as a number are none here: each keeps the default and is named.
  for (const char* text : {"nan", "inf", "-1", "0"}) {
    QENConfiguration odd;
    odd.DefineTree("OPTIONS\\MONITORING\\WARNING_PERIODS", text);
    odd.DefineTree("OPTIONS\\MONITORING\\CRITICAL_PERIODS", "3");
    odd.DefineTree("OPTIONS\\MONITORING\\FAILED_RUN", "CRITICAL");
    odd.DefineTree("OPTIONS\\MONITORING\\SERVICE_EXPECTED", "YES");
    std::vector<std::string> named;
    EXPECT_EQ(ReadHealthThresholds(odd, named).warning_periods, 2) << text;
    EXPECT_EQ(named.size(), 1u) << text;
  }

  // Twelve hours behind is a warning at half a period; a failed run only warns; the service is not looked at.
  HealthFacts facts =
      Facts({Facility(kNow.AddHours(-13), kNow.AddHours(-12))}, Service(ServiceState::kStopped, "Stopped"));
  EXPECT_EQ(EvaluateHealth(facts, thresholds).state, HealthState::kWarning);
  facts.facilities = {Facility(kNow.AddHours(-13))};
  const HealthReport report = EvaluateHealth(facts, thresholds);
  EXPECT_EQ(report.state, HealthState::kWarning);
  // Ages under a day are shown in hours and minutes, such as "13 h 0 min"; longer ones in days and
  // hours, such as "2 d 1 h".
  EXPECT_NE(report.reasons.front().find("no successful import for 13 h 0 min"), std::string::npos);
}

RunRecord Record(DateTime ended, std::string outcome, std::vector<FacilityRunWindow> facilities,
                 bool test = false) {
  RunRecord record;
  // Each record starts five minutes before it ends, and only an imported outcome has an empty
  // reason.
  record.started = ended.AddMinutes(-5);
  record.ended = ended;
  record.outcome = std::move(outcome);
  record.test_mode = test;
  record.reason = record.outcome == "imported" ? "" : "Import terminated with error(s).";
  record.statistics.facilities = std::move(facilities);
  return record;
}

FacilityRunWindow Window(std::string facility, std::string outcome) {
  return {std::move(facility), {}, {}, std::move(outcome), 0};
}

// What the run records tell about each facility: test runs count for nothing, a facility imported in a run
// that failed later still counts as imported, a refused run is an error of every facility.
TEST(HealthCheck, RunRecordsGiveEachFacilitysLastSuccessAndError) {
  const DateTime t1 = DateTime::FromParts(2026, 3, 8, 0, 6);
  const DateTime t2 = DateTime::FromParts(2026, 3, 9, 0, 6);
  const DateTime t3 = DateTime::FromParts(2026, 3, 10, 0, 6);
  std::vector<FacilityFacts> facilities = {
      {"FAC1", {}, {}, {}, {}}, {"FAC2", {}, {}, {}, {}}, {"FAC3", {}, {}, {}, {}}};
  // FAC1 imported at t1 and at t2, since its window counts although the t2 run failed, and the t3
  // test run is ignored, so its last success is t2. FAC2 was interrupted at t2, so its last
  // success is t1, and FAC3 was refused at t1, so it has none. The refused run at t3 has no
  // windows but gives every facility the error "the run refused: " plus its reason.
  ApplyRunRecords(
      {Record(t1, "imported",
              {Window("FAC1", "imported"), Window("FAC2", "imported"), Window("FAC3", "refused: lock date")}),
       Record(t2, "failed", {Window("FAC1", "imported"), Window("FAC2", "interrupted")}),
       Record(t3, "imported", {Window("FAC1", "imported")}, true), Record(t3, "refused", {})},
      facilities);
  ASSERT_EQ(facilities.size(), 3u);
  EXPECT_EQ(facilities[0].last_success, t2);
  EXPECT_EQ(facilities[1].last_success, t1);
  EXPECT_FALSE(facilities[2].last_success.has_value());
  for (const FacilityFacts& facts : facilities) {
    EXPECT_EQ(facts.last_error_time, t3) << facts.facility;
    EXPECT_EQ(facts.last_error, "the run refused: Import terminated with error(s).") << facts.facility;
  }
}

}  // namespace
}  // namespace k27305
