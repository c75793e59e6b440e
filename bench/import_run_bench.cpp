// A whole import run of a generated tenant of 100,000 measurements into 1,000 variables: the cloud stand-in
// over HTTPS, the database stand-in through ODBC. The first run writes every value, a second run over the
// stored values finds nothing to change. After each run every stored value is checked against the tenant and
// the log must hold the statistics block.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.h"
#include "import/common_import.h"
#include "log/app_log.h"
#include "source/json_reader.h"
#include "support/nimbra_sim.h"
#include "support/program_setup.h"
#include "support/temp_folder.h"
#include "support/tessary_db.h"
#include "target/common_var_gatherer.h"
#include "util/clock.h"
#include "util/round_to_decimals.h"
#include "util/stop_request.h"

namespace k27305 {
namespace {

using testing::NimbraSim;
using testing::NimbraSimOptions;
using testing::TempFolder;
using testing::TessaryDb;

// The stand-in's "large" data set puts 4 tests on each location: 250 locations x 4 parameters = 1,000
// variables (daily, 15-minute and hourly). One reading a day for 100 days gives each variable 100 values in
// 100 different slots.
constexpr int kVariables = 1000;
// VariableOf numbers each location's parameters consecutively by this count.
constexpr int kParametersPerLocation = 4;
const std::vector<std::string> kTenant = {"--plants",
                                          "1",
                                          "--locations-per-plant",
                                          "250",
                                          "--location-depth",
                                          "1",
                                          "--parameters-per-location",
                                          "4",
                                          "--days",
                                          "100",
                                          "--readings-per-day",
                                          "1",
                                          "--start-date",
                                          "2024-01-01",
                                          "--log-entries",
                                          "0",
                                          "--symbol-share",
                                          "0",
                                          "--note-share",
                                          "0",
                                          "--option-parameters",
                                          "0",
                                          "--text-parameters",
                                          "0"};
// The 100 reading days run from 2024-01-01 through 2024-04-09 (2024 is a leap year), inside this
// window.
const DateTime kWindowStart = DateTime::FromParts(2024, 1, 1);
const DateTime kWindowEnd = DateTime::FromParts(2024, 4, 11);

// Variable id -> day ("YYYY-MM-DD") -> value rounded to the variable's two decimals, from the tenant's dump.
using StoredValues = std::map<int, std::map<std::string, double>>;

// For example, 100203 gives location 1002 - 1000 = 2 and parameter 3, so variable (2 - 1) * 4 + 3
// = 7.
int VariableOf(int location_parameter) {
  const int location = location_parameter / 100 - 1000;
  const int parameter = location_parameter % 100;
  return (location - 1) * kParametersPerLocation + parameter;
}

StoredValues ExpectedValues(const std::string& dump_path) {
  JsonReader reader;
  const auto dump = reader.parse(testing::ReadWholeFile(dump_path));
  if (!dump) throw std::runtime_error("cannot read the tenant dump: " + reader.ErrorText());
  StoredValues expected;
  for (const JsonValue& m : dump->Find("measurements")->AsArray()) {
    // The day is the first ten characters of the UTC timestamp. A second measurement of a variable
    // on the same day would overwrite the first.
    const int varid = VariableOf(static_cast<int>(m.Find("lp")->AsNumber()));
    expected[varid][m.Find("timeStampUtc")->AsString().substr(0, 10)] =
        RoundToDecimals(m.Find("vf")->AsNumber(), 2);
  }
  return expected;
}

class World {
 public:
  // TZ is set to UTC so that dates on this side use the same zone as the dump's UTC timestamps.
  World() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    db_ = std::make_unique<TessaryDb>(testing::DbLayout::SqlServer,
                                      "large:" + std::to_string(kVariables) + ":1");
    std::vector<std::string> args = kTenant;
    args.insert(args.end(), {"--dump-tenant", folder_.File("tenant.json")});
    sim_ = std::make_unique<NimbraSim>(NimbraSimOptions{args});
    expected_ = ExpectedValues(folder_.File("tenant.json"));
    testing::UseDatabase(*db_);
    testing::UseCloud(*sim_);
    // These settings are applied once, for every run of both benchmarks.
    for (const auto& [key, value] : {std::pair{"OPTIONS\\DONT_OVERWRITE_TESSARY", "NO"},
                                     {"K27305\\QUILLET", "FALSE"},
                                     {"OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST", "NO"}}) {
      AppConfig().item(key, value);
    }
  }

  // What the driver hands to a run: the collector's facility and variables with the tenant's window.
  CommonVarGatherer Prepare() const { return GatherForImport(*db_, "FAC1", kWindowStart, kWindowEnd); }

  // What differs between the stored values and the tenant: the first few differences, and how many rows.
  std::string CompareStoredValues(std::size_t& rows) const {
    // rows counts every row of the three tables, duplicates included.
    rows = 0;
    std::size_t differences = 0;
    std::string report;
    const auto differ = [&](const std::string& what) {
      // Only the first five differences are written out; the count covers all of them.
      if (++differences <= 5) report += what + "; ";
    };
    StoredValues stored;
    // The three tables go into one map, so the same variable and day in two tables is reported as
    // two rows.
    for (const char* table : {"datatbl", "dataddf", "dataddh"}) {
      std::istringstream lines(db_->Query(
          "FAC1", std::string("select varid, to_char(datestamp, 'YYYY-MM-DD'), curvalue from ") + table));
      // Each query output line is "varid|day|value".
      for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string varid, day, value;
        std::getline(fields, varid, '|');
        std::getline(fields, day, '|');
        std::getline(fields, value, '|');
        if (!stored[std::stoi(varid)].emplace(day, std::stod(value)).second) differ("two rows for " + line);
        ++rows;
      }
    }
    for (const auto& [varid, days] : expected_) {
      for (const auto& [day, value] : days) {
        const auto variable = stored.find(varid);
        // The default iterator is a placeholder for an absent variable and is never compared,
        // since the test below checks variable first.
        const auto found = variable == stored.end() ? std::map<std::string, double>::const_iterator{}
                                                    : variable->second.find(day);
        // Only expected values are checked; extra stored rows show up only in the row count.
        if (variable == stored.end() || found == variable->second.end()) {
          differ("missing variable " + std::to_string(varid) + " on " + day);
        } else if (std::abs(found->second - value) > 1e-9) {
          differ("variable " + std::to_string(varid) + " on " + day + " holds " +
                 std::to_string(found->second) + " instead of " + std::to_string(value));
        }
      }
    }
    if (differences > 0) report = std::to_string(differences) + " difference(s): " + report;
    return report;
  }

  std::size_t Measurements() const {
    std::size_t count = 0;
    for (const auto& [varid, days] : expected_) count += days.size();
    return count;
  }
  std::size_t Variables() const { return expected_.size(); }
  // Empties the three value tables so that the next run writes every value again.
  void ClearValues() const {
    for (const char* table : {"datatbl", "dataddf", "dataddh"})
      db_->Exec("FAC1", std::string("delete from ") + table);
  }

 private:
  TempFolder folder_{"k27305-import-bench"};
  std::unique_ptr<TessaryDb> db_;
  std::unique_ptr<NimbraSim> sim_;
  StoredValues expected_;
};

World& TheWorld() {
  // Built once, on first use, and shared by both benchmarks; the second benchmark does not clear,
  // so it finds the values the first one stored.
  static World world;
  return world;
}

// One import run with the log at the program's usual detail; checks the stored values and the log.
void RunAndCheck(benchmark::State& state, bool clear_first) {
  World& world = TheWorld();
  ImportStatistics stats;
  for (auto _ : state) {
    // Clearing, the fresh log folder at detail 3 and the gathering all stay out of the timing.
    state.PauseTiming();
    if (clear_first) world.ClearValues();
    TempFolder log_folder("k27305-import-bench-log");
    testing::UseLog(log_folder.Path(), 3);
    CommonVarGatherer gatherer = world.Prepare();
    state.ResumeTiming();

    // Only building the import and StartImport are timed.
    CommonImport run(DefaultClock(), AppStop(), nullptr);
    const bool ok = run.StartImport(gatherer, false);

    state.PauseTiming();
    // The counters set after the loop come from the last iteration's statistics.
    stats = run.Statistics();
    const std::string log = testing::ReadWholeFile(AppLog().CurrentFileName());
    // The log is closed before log_folder is removed at the end of the iteration.
    AppLog().closeLog();
    std::size_t rows = 0;
    // The stored values are checked after every run, whether or not it succeeded.
    const std::string differences = world.CompareStoredValues(rows);
    state.counters["stored_rows"] = static_cast<double>(rows);
    if (!ok) state.SkipWithError("the import run failed");
    if (log.find("Session Statistics :") == std::string::npos)
      state.SkipWithError("no statistics block in the log");
    if (!differences.empty()) state.SkipWithError(differences.c_str());
    state.counters["log_MB"] = static_cast<double>(log.size()) / 1e6;
    state.ResumeTiming();
  }
  state.counters["variables"] = static_cast<double>(world.Variables());
  state.counters["measurements"] = static_cast<double>(world.Measurements());
  state.counters["read_records"] = stats.read_records;
  state.counters["logical_writes"] = stats.logical_writes;
  state.counters["physical_writes"] = stats.physical_writes;
  state.counters["skipped_writes"] = stats.skipped_writes;
}

// Clearing first makes this run write every value.
void BM_ImportRun100kInto1000Variables(benchmark::State& state) { RunAndCheck(state, true); }
// Without clearing, this run meets the values already stored and has nothing to change.
void BM_ImportRun100kAgainNothingChanges(benchmark::State& state) { RunAndCheck(state, false); }

// A single iteration per benchmark, reported in seconds.
BENCHMARK(BM_ImportRun100kInto1000Variables)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ImportRun100kAgainNothingChanges)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace k27305

BENCHMARK_MAIN();
