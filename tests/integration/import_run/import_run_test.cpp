#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "import/import_progress.h"
#include "import_run_fixture.h"
#include "log/app_log.h"
#include "source/json_reader.h"
#include "util/round_to_decimals.h"

namespace k27305::testing {
namespace {

using ImportRun = ImportRunBothLayouts;

// The measurements of one location parameter: UTC time stamp -> value, from the tenant's own dump.
std::map<std::string, double> TenantValues(int location_parameter) {
  static const std::string dump = [] {
    TempFolder folder;
    NimbraSim dumper(TestTenant({"--dump-tenant", folder.File("tenant.json")}));
    return ReadWholeFile(folder.File("tenant.json"));
  }();
  JsonReader reader;
  const auto tenant = reader.parse(dump);
  std::map<std::string, double> values;
  if (!tenant) return values;
  for (const JsonValue& m : tenant->Find("measurements")->AsArray()) {
    const JsonValue* vf = m.Find("vf");
    if (static_cast<int>(m.Find("lp")->AsNumber()) == location_parameter && vf && vf->IsNumber()) {
      values[m.Find("timeStampUtc")->AsString()] = vf->AsNumber();
    }
  }
  return values;
}

TEST_P(ImportRun, WritesTheTenantsValuesAndASecondRunChangesNothing) {
  const RunResult first = Run(false);
  ASSERT_TRUE(first.ok);
  EXPECT_GT(first.stats.logical_writes, 0);
  EXPECT_EQ(first.stats.source_failures, 0);
  EXPECT_EQ(first.stats.target_failures, 0);
  const std::string stored = Snapshot();

  // Variable 1 of FAC1 (daily, mg/L, 2 decimals) reads location parameter 100101; the day's slot holds the
  // day's last reading.
  const auto values = TenantValues(100101);
  ASSERT_FALSE(values.empty());
  const std::string day_one = Db().Query("FAC1",
                                         "select curvalue from datatbl where varid = 1 and "
                                         "datestamp = '2024-03-09 00:00:00'");
  double last_of_day = 0;
  for (const auto& [stamp, value] : values) {
    if (stamp.rfind("2024-03-09", 0) == 0) last_of_day = value;
  }
  EXPECT_DOUBLE_EQ(std::stod(day_one), RoundToDecimals(last_of_day, 2));

  const RunResult second = Run(false);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.stats.logical_writes, first.stats.logical_writes);
  EXPECT_EQ(Snapshot(), stored);
}

// Nor does an unattended test run move the last-run dates: the real run after it must import the same window.
TEST_P(ImportRun, TestModeDecidesEverythingAndStoresNothing) {
  for (const bool service : {false, true}) {
    SCOPED_TRACE(service ? "service" : "interactive");
    UseLog(folder_.Path(), 5, service);
    ClearLastRunRows();
    const std::string before = Snapshot();
    const RunResult result = Run(true);
    ASSERT_TRUE(result.ok);
    EXPECT_GT(result.stats.logical_writes, 0);
    EXPECT_EQ(result.stats.physical_writes, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(LastRunRows(), "");
  }
  UseLog(folder_.Path(), 5);
}

TEST_P(ImportRun, FacilityWhoseLockDateCoversTheWindowIsSkipped) {
  Db().Exec("FAC2", "update settings set curvalue = '2030-01-01 00:00:00' where setting = 'LockDate'");
  const RunResult result = Run(false);
  Db().Exec("FAC2", "update settings set curvalue = '2000-01-01 00:00:00' where setting = 'LockDate'");
  ASSERT_TRUE(result.ok);
  const std::string log = ReadWholeFile(AppLog().CurrentFileName());
  EXPECT_NE(log.find("because selected date range violates Lock Date of"), std::string::npos);
}

// Each facility walks only what was read for its own window: a run over both facilities writes what the two
// facilities write alone, and reads as many records as its reads loaded.
TEST_P(ImportRun, EachFacilityWalksOnlyItsOwnRead) {
  const auto lock = [&](const char* facility, const char* date) {
    Db().Exec(facility,
              std::string("update settings set curvalue = '") + date + "' where setting = 'LockDate'");
  };
  struct Case {
    const char* name;
    const char* locked;  // the facility kept out of the run, or nullptr
  };
  const std::vector<Case> cases = {{"FAC1 alone", "FAC2"}, {"FAC2 alone", "FAC1"}, {"both", nullptr}};
  std::map<std::string, RunResult> results;
  for (const Case& c : cases) {
    if (c.locked != nullptr) lock(c.locked, "2030-01-01 00:00:00");
    results[c.name] = Run(true);
    if (c.locked != nullptr) lock(c.locked, "2000-01-01 00:00:00");
    ASSERT_TRUE(results[c.name].ok) << c.name;
    EXPECT_GT(results[c.name].stats.logical_writes, 0) << c.name;
  }
  const ImportStatistics& both = results["both"].stats;
  EXPECT_EQ(both.logical_writes,
            results["FAC1 alone"].stats.logical_writes + results["FAC2 alone"].stats.logical_writes);
  EXPECT_EQ(both.read_records,
            results["FAC1 alone"].stats.read_records + results["FAC2 alone"].stats.read_records);

  // Both facilities share one window, so both reads load the same records.
  const std::string log = ReadWholeFile(AppLog().CurrentFileName());
  std::vector<std::string> loaded;
  for (std::size_t at = log.find("Loaded "); at != std::string::npos; at = log.find("Loaded ", at + 1)) {
    loaded.push_back(log.substr(at, log.find('\n', at) - at));
  }
  ASSERT_GE(loaded.size(), 2u);
  EXPECT_EQ(loaded[loaded.size() - 1], loaded[loaded.size() - 2]);
}

// Facilities that share a window share one read of the source, and all its requests go over one connection
// per host (one TLS handshake each), however many facilities the run has.
TEST_P(ImportRun, FacilitiesOfOneWindowShareOneReadOverOneConnectionPerHost) {
  const std::size_t before = TestTenantSim().RequestLog().size();
  ASSERT_TRUE(Run(true).ok);
  const std::vector<std::string> log = TestTenantSim().RequestLog();
  std::map<std::string, std::set<double>> ports_by_host;
  int sign_ins = 0;
  JsonReader reader;
  for (std::size_t i = before; i < log.size(); ++i) {
    const auto request = reader.parse(log[i]);
    ASSERT_TRUE(request && request->IsObject()) << log[i];
    const JsonObject& fields = request->AsObject();
    ports_by_host[fields.Get("host").AsString()].insert(fields.Get("clientPort").AsNumber());
    if (fields.Get("path").AsString().find("/connect/token") != std::string::npos) ++sign_ins;
  }
  EXPECT_EQ(sign_ins, 1) << "the second facility read the source again";
  ASSERT_FALSE(ports_by_host.empty());
  for (const auto& [host, ports] : ports_by_host) EXPECT_EQ(ports.size(), 1u) << host;
}

// Location log entries of several lines keep their log line in one piece.
TEST_P(ImportRun, LogbookEntryOfSeveralLinesIsLoggedOnOneLine) {
  static NimbraSim with_entries(TestTenant({"--log-entries", "16"}));
  UseCloud(with_entries);
  for (const char* facility : {"FAC1", "FAC2"}) Db().Exec(facility, "delete from logbookentries");
  const RunResult result = Run(false);
  for (const char* facility : {"FAC1", "FAC2"}) Db().Exec(facility, "delete from logbookentries");
  ASSERT_TRUE(result.ok);
  const std::string log = ReadWholeFile(AppLog().CurrentFileName());
  EXPECT_NE(log.find("Wrote Logbook Entry "), std::string::npos) << log;
  EXPECT_NE(log.find(" pump check all fine..."), std::string::npos) << log;
  EXPECT_EQ(log.find("\nall fine"), std::string::npos) << log;
}

// What a progress display sees: each facility with its number, then its records walked up to all read.
TEST_P(ImportRun, ReportsTheFacilityAndTheRecordsWalkedOfThoseRead) {
  struct Recorder : ImportProgressSink {
    void FacilityStarted(int number, int count, std::string_view facility) override {
      facilities.push_back(std::to_string(number) + "/" + std::to_string(count) + " " +
                           std::string(facility));
      walked.emplace_back();
    }
    void RecordsWalked(int done, int read) override {
      if (!walked.empty()) walked.back().push_back({done, read});
    }
    std::vector<std::string> facilities;
    std::vector<std::vector<std::pair<int, int>>> walked;
  } recorder;
  SetImportProgressSink(&recorder);
  const RunResult result = Run(true);
  SetImportProgressSink(nullptr);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(recorder.facilities, (std::vector<std::string>{"1/2 FAC1", "2/2 FAC2"}));
  int total_read = 0;
  for (const auto& steps : recorder.walked) {
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().first, 0);
    EXPECT_EQ(steps.back().first, steps.back().second);
    EXPECT_EQ(static_cast<int>(steps.size()), steps.back().second + 1);
    total_read += steps.back().second;
  }
  EXPECT_EQ(total_read, result.stats.read_records);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ImportRun, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
