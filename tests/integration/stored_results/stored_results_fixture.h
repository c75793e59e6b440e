#pragma once
// An import run of the small bench workload into a database stand-in of the test's layout, as the service
// runs it (so that the facilities' last-run dates are stored too). Each test starts from the data set as it
// was loaded.

#include <gtest/gtest.h>

#include "import/import_statistics.h"
#include "support/bench_workload.h"
#include "support/nimbra_sim.h"
#include "support/stand_ins.h"
#include "support/temp_folder.h"
#include "support/tessary_db.h"

namespace k27305::testing {

class StoredResultsTest : public ::testing::TestWithParam<DbLayout> {
 public:
  // Two days of six readings: every value table of the data set, comments, symbols, bench samples and
  // logbook entries, in a few hundred rows.
  static BenchWorkload Workload() { return BenchWorkload{.days = 2, .readings_per_day = 6}; }

 protected:
  void SetUp() override;
  void TearDown() override;

  // The stand-in of the layout, shared by the tests of the program.
  TessaryDb& Db() const;
  // One import of the workload's window; true when the run succeeded.
  bool RunImport(ImportStatistics* statistics = nullptr) const;

 private:
  TempFolder folder_{"k27305-stored-results"};
};

}  // namespace k27305::testing
