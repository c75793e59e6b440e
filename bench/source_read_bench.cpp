// Reads a generated tenant of about 100,000 measurements from the cloud stand-in over HTTPS, with the
// variables in the database stand-in, as one import run's source read does; the log runs at full detail.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "log/app_log.h"
#include "odbc/odbc_connection.h"
#include "source/custom_source.h"
#include "source/json_reader.h"
#include "support/nimbra_sim.h"
#include "support/program_setup.h"
#include "support/temp_folder.h"
#include "support/tessary_db.h"

namespace k27305 {
namespace {

using testing::NimbraSim;
using testing::NimbraSimOptions;
using testing::TempFolder;
using testing::TessaryDb;

// With kParameters these give the 12 variables (varid 1 to 12) that the constructor points at the
// tenant's 3 locations and 4 parameters; they must match the "--locations-per-plant" and
// "--parameters-per-location" values in kTenant.
constexpr int kLocations = 3;
constexpr int kParameters = 4;
constexpr const char* kPassword = "Lab&Pass=1 +x";

// 3 locations x 4 parameters x 84 days x 100 readings = 100,800 measurements.
const std::vector<std::string> kTenant = {"--plants", "1", "--locations-per-plant", "3", "--parameters-per-location",
                                          "4", "--days", "84", "--readings-per-day", "100", "--start-date",
                                          "2024-01-01", "--log-entries", "20"};

// Measurements of the tenant, from its dump.
std::size_t CountMeasurements(const std::string& dump_path) {
  JsonReader reader;
  const auto dump = reader.parse(testing::ReadWholeFile(dump_path));
  // A failure throws out of the World constructor, so the benchmark stops before any timed read.
  if (!dump) throw std::runtime_error("cannot read the tenant dump: " + reader.ErrorText());
  return dump->Find("measurements")->AsArray().size();
}

// Built once as a function-local static; folder_ is declared first, so it exists before the
// constructor names its files and is destroyed after sim_ and db_.
class World {
 public:
  World() {
    db_ = std::make_unique<TessaryDb>(testing::DbLayout::SqlServer, "test");
    std::vector<std::string> args = kTenant;
    args.insert(args.end(), {"--dump-tenant", folder_.File("tenant.json")});
    sim_ = std::make_unique<NimbraSim>(NimbraSimOptions{args});
    // Worked example: v = 6 gives (5)/4+1 = 2 and (5)%4+1 = 2, so lims_loc 'Plant 1\Loc 1.2' and
    // lims_test 'Parameter 2'; v = 12 gives Loc 1.3 and Parameter 4. The doubled backslash in C++
    // puts a single one in the SQL.
    for (int v = 1; v <= kLocations * kParameters; ++v) {
      db_->Exec("FAC1", "UPDATE vardesc SET lims_loc = 'Plant 1\\Loc 1." + std::to_string((v - 1) / kParameters + 1) +
                            "', lims_test = 'Parameter " + std::to_string((v - 1) % kParameters + 1) +
                            "', g2_enabled = -1, g2_interface_id = " + std::to_string(db_->InterfaceId()) +
                            " WHERE varid = " + std::to_string(v));
    }
    testing::UseDatabase(*db_);
    testing::UseCloud(*sim_, "lab.user@acme.test", kPassword);
    // The dump's count is the expected total compared with what the last read returned.
    measurements_ = CountMeasurements(folder_.File("tenant.json"));
  }

  CommonVarGatherer Gatherer() const {
    OdbcConnection root = testing::OpenRootConnection();
    CommonVarGatherer gatherer;
    gatherer.ReadCorvaneTessary(db_->InterfaceId(), root);
    return gatherer;
  }

  std::size_t Measurements() const { return measurements_; }

 private:
  TempFolder folder_{"k27305-read-bench"};
  std::unique_ptr<TessaryDb> db_;
  std::unique_ptr<NimbraSim> sim_;
  std::size_t measurements_ = 0;
};

std::string FolderText(const std::string& folder) {
  std::string text;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.is_regular_file()) text += testing::ReadWholeFile(file.path().string());
  }
  return text;
}

void BM_SourceRead100k(benchmark::State& state) {
  // Built on the first call, before the loop, so neither the tenant generation nor the variable
  // updates are timed.
  static World world;
  const CommonVarGatherer gatherer = world.Gatherer();
  std::size_t measurements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh log folder per iteration at detail level 9, so each iteration's log is measured and
    // searched on its own.
    TempFolder log_folder("k27305-read-bench-log");
    testing::UseLog(log_folder.Path(), 9);
    state.ResumeTiming();

    CustomSource reader;
    reader.VarGatherer(gatherer);
    reader.PrepareForNextFacility("FAC1");
    reader.StartDate(DateTime::FromParts(2023, 12, 1));
    reader.EndDate(DateTime::FromParts(2024, 12, 31));
    // Starts as true, so unless the read clears it the iteration counts as failed.
    bool error = true;
    reader.ReadLIMSdata(error);

    state.PauseTiming();
    // Closed while timing is paused, so closing the log is not counted.
    AppLog().closeLog();
    if (error) {
      state.SkipWithError("the read failed; see the log");
      // Leaving the loop keeps the measurement count from before, and the check after the loop
      // then reports a miss as well.
      break;
    }
    // Reset each iteration, so the count compared at the end is the last read's only.
    measurements = 0;
    for (; !reader.EOF_LimsRec(); reader.MoveNext_LimsRec()) {
      const CommonTypeLimsMatchRec* record = reader.Get_LimsRec();
      // Records whose LimsTest is "LOGBOOK" are not counted among the measurements.
      if (record->LimsTest != "LOGBOOK") ++measurements;
    }
    const std::string log = FolderText(log_folder.Path());
    // The stand-in's tokens are "nst" and 40 hexadecimal digits.
    if (log.find(kPassword) != std::string::npos || std::regex_search(log, std::regex("nst[0-9a-f]{40}"))) {
      state.SkipWithError("the log holds the password or an access token");
    }
    // Overwritten each iteration, so the reported size is the last iteration's log, in decimal
    // megabytes.
    state.counters["log_MB"] = static_cast<double>(log.size()) / 1e6;
    state.ResumeTiming();
  }
  state.counters["measurements"] = static_cast<double>(measurements);
  state.counters["tenant_measurements"] = static_cast<double>(world.Measurements());
  if (measurements != world.Measurements()) state.SkipWithError("the read missed measurements");
}

// A fixed two iterations, reported in milliseconds.
BENCHMARK(BM_SourceRead100k)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace k27305

BENCHMARK_MAIN();
