#include "stored_results_fixture.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "config/app_config.h"
#include "import/common_import.h"
#include "log/app_log.h"
#include "stored_tables.h"
#include "support/program_setup.h"
#include "util/clock.h"
#include "util/process_flags.h"
#include "util/stop_request.h"

namespace k27305::testing {
namespace {

NimbraSim& WorkloadSim() {
  static NimbraSim sim(StoredResultsTest::Workload().Tenant());
  return sim;
}

}  // namespace

TessaryDb& StoredResultsTest::Db() const {
  // The driver manager reads the driver registration of the first stand-in for the whole process: both
  // stand-ins live until the end.
  if (GetParam() == DbLayout::SqlServer) {
    static TessaryDb sql_server(DbLayout::SqlServer, kBenchDataSet);
    return sql_server;
  }
  static TessaryDb oracle(DbLayout::Oracle, kBenchDataSet);
  return oracle;
}

void StoredResultsTest::SetUp() {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EmptyStoredResults(Db());
  UseDatabase(Db());
  UseCloud(WorkloadSim());
  UseLog(folder_.Path(), 0, true);
  for (const auto& [key, value] : {std::pair{"SOURCE\\RECOVERY\\ATTEMPTS", "2"},
                                   {"SOURCE\\RECOVERY\\SECONDS", "0"},
                                   {"TARGET\\RECOVERY\\ATTEMPTS", "2"},
                                   {"TARGET\\RECOVERY\\SECONDS", "0"},
                                   {"OPTIONS\\DONT_OVERWRITE_TESSARY", "NO"},
                                   {"OPTIONS\\SKIP_UNCHANGED_VALUES", "NO"},
                                   {"K27305\\QUILLET", "TRUE"}}) {
    AppConfig().item(key, value);
  }
}

void StoredResultsTest::TearDown() {
  AppLog().closeLog();
  AppFlags().IsNTService = false;
}

bool StoredResultsTest::RunImport(ImportStatistics* statistics) const {
  CommonVarGatherer gatherer =
      GatherForImport(Db(), kBenchFacilities, Workload().WindowStart(), Workload().WindowEnd(), false);
  CommonImport run(DefaultClock(), AppStop(), nullptr);
  const bool ok = run.StartImport(gatherer, false);
  if (statistics != nullptr) *statistics = run.Statistics();
  return ok;
}

}  // namespace k27305::testing
