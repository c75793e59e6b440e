#pragma once
// A whole import run against the stand-ins: the "test" data set of a Tessary stand-in fed by a nimbra-sim tenant.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include "config/app_config.h"
#include "import/common_import.h"
#include "support/nimbra_sim.h"
#include "support/program_setup.h"
#include "support/stand_ins.h"
#include "support/temp_folder.h"
#include "support/tessary_db.h"
#include "support/test_tenant.h"
#include "target/common_var_gatherer.h"
#include "target/import_writer.h"

namespace k27305::testing {

inline NimbraSim& TestTenantSim() {
  static NimbraSim sim(TestTenant());
  return sim;
}

struct RunResult {
  bool ok = false;
  ImportStatistics stats;
};

class ImportRunFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }

  virtual DbLayout Layout() const = 0;
  TessaryDb& Db() const { return StandIn(Layout()); }

  void SetUp() override {
    UseDatabase(Db());
    UseCloud(TestTenantSim());
    UseLog(folder_.Path(), 5);
    for (const auto& [key, value] :
         {std::pair{"SOURCE\\RECOVERY\\ATTEMPTS", "2"}, {"SOURCE\\RECOVERY\\SECONDS", "0"},
          {"TARGET\\RECOVERY\\ATTEMPTS", "2"}, {"TARGET\\RECOVERY\\SECONDS", "0"},
          {"OPTIONS\\DONT_OVERWRITE_TESSARY", "NO"}, {"K27305\\QUILLET", "FALSE"}}) {
      AppConfig().item(key, value);
    }
  }

  // What the driver hands to a run: the collector's facilities and variables with their windows.
  CommonVarGatherer Prepare() const {
    return GatherForImport(Db(), "FAC1~FAC2", DateTime::FromParts(2024, 3, 9),
                           DateTime::FromParts(2024, 3, 12));
  }

  static RunResult Run(CommonVarGatherer& gatherer, bool test_mode,
                       std::unique_ptr<ImportWriterFactory> writers = nullptr) {
    CommonImport run(DefaultClock(), AppStop(), std::move(writers));
    RunResult result;
    result.ok = run.StartImport(gatherer, test_mode);
    result.stats = run.Statistics();
    return result;
  }

  RunResult Run(bool test_mode, std::unique_ptr<ImportWriterFactory> writers = nullptr) const {
    CommonVarGatherer gatherer = Prepare();
    return Run(gatherer, test_mode, std::move(writers));
  }

  // Every stored value and comment of both facilities, as text.
  std::string Snapshot() const {
    std::string all;
    for (const char* facility : {"FAC1", "FAC2"}) {
      for (const char* table : kValueTables) {
        all += Db().Query(facility, std::string("select varid, datestamp, curvalue, textvalue from ") + table +
                                        " order by varid, datestamp");
        all += '\n';
      }
    }
    return all;
  }

  // Removes every value and comment of the tenant's days, so that a run has them all to write again.
  void ClearTenantDays() const {
    for (const char* facility : {"FAC1", "FAC2"}) {
      for (const char* table : kValueTables) {
        Db().Exec(facility, std::string("delete from ") + table +
                                " where datestamp >= '2024-03-09 00:00:00' and datestamp < '2024-03-13 00:00:00'");
      }
    }
  }

  // The facilities whose last-run date this collector has stored.
  std::string LastRunRows() const {
    return Db().Query("QENROOT", "select filename from g2_server_run where interface_id = " +
                                     std::to_string(Db().InterfaceId()) + " order by filename");
  }

  void ClearLastRunRows() const {
    Db().Exec("QENROOT",
              "delete from g2_server_run where interface_id = " + std::to_string(Db().InterfaceId()));
  }

  static constexpr const char* kValueTables[] = {"datatbl", "dataddf", "datadd4", "dataddh"};

  TempFolder folder_;
};

// The same run on both database layouts.
class ImportRunBothLayouts : public ImportRunFixture, public ::testing::WithParamInterface<DbLayout> {
 protected:
  DbLayout Layout() const override { return GetParam(); }
};

}  // namespace k27305::testing
