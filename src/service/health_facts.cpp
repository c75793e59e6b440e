/*
 * Collects the facts a status check judges from three sources: the schedule and service state, the
 * collector's facilities and their stored last-run dates read from Corvane Tessary, and the run
 * records. Facility entries are keyed by name through FactsOf, which creates an entry on first
 * mention, so a facility known only from run records still appears. Database failures, exceptions
 * included, become problem texts, and the run records are still applied afterwards. The list is
 * finally sorted by name.
 */
#include "service/health_facts.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>

#include "config/app_config.h"
#include "import/import_driver.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "service/run_metrics.h"
#include "service/schedule.h"
#include "target/common_var_gatherer.h"
#include "target/root_connect.h"
#include "util/text.h"

namespace k27305 {
namespace {

// The period the health thresholds count in; a minutely setting of 0 or below still counts as one
// minute.
std::int64_t PeriodSeconds(const ScheduleSettings& schedule) {
  if (schedule.hourly) return 3600;
  if (schedule.minutely) return std::max(schedule.minutely_minutes, 1) * std::int64_t{60};
  return 86400;
}

// Linear search by exact name; the returned reference stays valid only until the next entry is
// appended.
FacilityFacts& FactsOf(std::vector<FacilityFacts>& facilities, const std::string& facility) {
  const auto found = std::find_if(facilities.begin(), facilities.end(),
                                  [&](const FacilityFacts& facts) { return facts.facility == facility; });
  if (found != facilities.end()) return *found;
  facilities.push_back({facility, std::nullopt, std::nullopt, std::nullopt, {}});
  return facilities.back();
}

void NoteError(FacilityFacts& facts, DateTime when, std::string what) {
  facts.last_error_time = when;
  facts.last_error = std::move(what);
}

// A facility outcome that means its data did not arrive; a lock date covering the window is the
// administrator's choice, not an error.
bool IsFacilityError(const std::string& outcome) {
  // Every outcome other than these two, an empty one included, counts as a failure of that
  // facility.
  return outcome != "imported" && outcome != "refused: lock date";
}

// The collector's facilities and their stored last-run dates.
void ReadDatabase(HealthFacts& facts) {
  OdbcConnection root;
  const RootConnectResult connected = ConnectToRoot(root);
  if (!connected.Connected()) {
    facts.problems.push_back("cannot read Corvane Tessary: " +
                             (connected.error_text.empty()
                                  ? std::string("the connection settings are not valid")
                                  : connected.error_text));
    return;
  }
  const std::int32_t interface_id = ConfiguredInterfaceId();
  CommonVarGatherer gatherer;
  // Failure here is only noted: the facility loop and the last-run query still run on whatever the
  // gatherer holds.
  if (!gatherer.ReadAboutCollector(interface_id, root) || !gatherer.ReadCorvaneTessary(interface_id, root)) {
    facts.problems.push_back("cannot read the collector " + std::to_string(interface_id) +
                             " and its facilities from Corvane Tessary");
  }
  for (gatherer.MoveFirst(); !gatherer.EOF_Facility(); gatherer.MoveNext_Facility()) {
    FactsOf(facts.facilities, gatherer.Current_Facility());
  }
  OdbcStatement query(root, "Select Filename,lastrun from g2_server_run where interface_id = ?", false);
  query.AddParameter(DbType::kInteger);
  query.SetValue(0, std::int64_t{interface_id});
  for (OdbcRecordset rows = query.ExecuteQuery(); !rows.Eof(); rows.MoveNext()) {
    // Rows with an empty name or an unset date are skipped; each kept row creates its facility if
    // the gatherer did not list it.
    const std::string facility = TrimmedUpper(ColumnText(rows.Value("Filename"), "Filename"));
    const DateTime stored = ColumnDate(rows.Value("lastrun"));
    if (!facility.empty() && stored.IsSet()) FactsOf(facts.facilities, facility).stored_last_run = stored;
  }
}

}  // namespace

// Records are applied in vector order, so a later record overwrites an earlier one's success and
// error dates.
void ApplyRunRecords(const std::vector<RunRecord>& records, std::vector<FacilityFacts>& facilities) {
  for (const RunRecord& record : records) {
    if (record.test_mode) continue;
    for (const std::string& facility : FacilitiesImported(record))
      FactsOf(facilities, facility).last_success = record.ended;
    for (const FacilityRunWindow& window : record.statistics.facilities) {
      if (IsFacilityError(window.outcome))
        NoteError(FactsOf(facilities, window.facility), record.ended, window.outcome);
    }
    if (!record.Failed()) continue;
    const std::string what =
        "the run " + record.outcome + (record.reason.empty() ? "" : ": " + record.reason);
    // A failed run with no per-facility windows blames every facility collected so far, including
    // those read from the database.
    if (record.statistics.facilities.empty()) {
      for (FacilityFacts& facts : facilities) NoteError(facts, record.ended, what);
    }
    for (const FacilityRunWindow& window : record.statistics.facilities) {
      // Here even a lock-date refusal counts, since the run as a whole failed.
      if (window.outcome != "imported") NoteError(FactsOf(facilities, window.facility), record.ended, what);
    }
  }
}

HealthFacts GatherHealthFacts(ServiceManager& services, std::string_view service_name, const Clock& clock) {
  HealthFacts facts;
  facts.now = clock.Now();
  const ScheduleSettings schedule = ReadScheduleSettings(AppConfig());
  facts.schedule_period_seconds = PeriodSeconds(schedule);
  facts.schedule = ScheduleDescription(schedule);
  facts.next_run = NextScheduledRun(schedule, facts.now);
  facts.service_name = std::string(service_name);
  facts.service = services.QueryStatus(service_name);
  // Caught so that the run records below are still applied when the database read throws.
  try {
    ReadDatabase(facts);
  } catch (const std::exception& error) {
    facts.problems.push_back(std::string("cannot read Corvane Tessary: ") + error.what());
  }
  ApplyRunRecords(ReadRunRecords(RunRecordsPath()), facts.facilities);
  std::sort(facts.facilities.begin(), facts.facilities.end(),
            [](const FacilityFacts& a, const FacilityFacts& b) { return a.facility < b.facility; });
  return facts;
}

}  // namespace k27305
