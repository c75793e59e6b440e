// Import runs that meet stored values, a failing cloud and a database that goes away.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/app_config.h"
#include "import/common_import.h"
#include "import_run_fixture.h"
#include "log/app_log.h"
#include "support/nimbra_sim.h"
#include "support/program_setup.h"
#include "support/temp_folder.h"
#include "target/import_writer.h"

namespace k27305::testing {
namespace {

constexpr std::string_view kFirstDayOfVariableOne =
    "select curvalue from datatbl where varid = 1 and datestamp = '2024-03-09 00:00:00'";

using ImportOverwrite = ImportRunBothLayouts;

// A value changed in the database after an import is put back by the next run, unless the configuration says
// not to overwrite what is stored.
TEST_P(ImportOverwrite, StoredValueIsReplacedOnlyWhenOverwriteIsAllowed) {
  ASSERT_TRUE(Run(false).ok);
  const std::string imported = Db().Query("FAC1", kFirstDayOfVariableOne);
  ASSERT_FALSE(imported.empty());
  struct Case {
    const char* dont_overwrite;
    bool keeps_changed_value;
  };
  const std::vector<Case> cases = {{"YES", true}, {"NO", false}};
  for (const Case& c : cases) {
    Db().Exec("FAC1", "update datatbl set curvalue = 4321.5 where varid = 1 and datestamp = '2024-03-09 00:00:00'");
    AppConfig().item("OPTIONS\\DONT_OVERWRITE_TESSARY", c.dont_overwrite);
    const RunResult result = Run(false);
    ASSERT_TRUE(result.ok) << "don't overwrite " << c.dont_overwrite;
    const std::string stored = Db().Query("FAC1", kFirstDayOfVariableOne);
    EXPECT_EQ(std::stod(stored), c.keeps_changed_value ? 4321.5 : std::stod(imported))
        << "don't overwrite " << c.dont_overwrite;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ImportOverwrite,
                         ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle), LayoutName);

std::string CurrentLog() { return ReadWholeFile(AppLog().CurrentFileName()); }

// A failing cloud is met the same way whatever the database: one layout is enough.
class ImportSourceOutage : public ImportRunFixture {
 protected:
  DbLayout Layout() const override { return DbLayout::SqlServer; }
};

// Reconnecting differs between the layouts (a database per facility, or a schema per facility in one
// database).
class ImportDatabaseOutage : public ImportRunBothLayouts {
 protected:
};

// A cloud that fails the measurement reads twice and then answers costs two attempts and nothing else.
TEST_F(ImportSourceOutage, SourceThatFailsTwiceThenAnswersIsRetried) {
  NimbraSim failing(TestTenant({"--fail-status", "/api/v4/StandardMeasurements=500*2"}));
  UseCloud(failing);
  AppConfig().item("SOURCE\\RECOVERY\\ATTEMPTS", "3");
  ClearTenantDays();
  const RunResult result = Run(false);
  ASSERT_TRUE(result.ok) << CurrentLog();
  EXPECT_EQ(result.stats.source_failures, 2) << CurrentLog();
  EXPECT_EQ(result.stats.target_failures, 0);
  EXPECT_FALSE(Db().Query("FAC1", kFirstDayOfVariableOne).empty());
  EXPECT_EQ(CurrentLog().find("Unable to connect to source."), std::string::npos);
}

// Stops the database just before the n-th value write, so that write meets a lost connection, and starts it
// again at once when asked to.
class OutageWriterFactory : public ImportWriterFactory {
 public:
  OutageWriterFactory(TessaryDb& db, int stop_before_write, bool restart)
      : db_(db),
        stop_before_write_(stop_before_write),
        restart_(restart),
        inner_(MakeDatabaseWriterFactory(DefaultClock())) {}

  std::unique_ptr<ImportWriter> Create(const std::string& facility, DateTime lock_date,
                                       bool test_mode) override {
    return std::make_unique<Writer>(*this, inner_->Create(facility, lock_date, test_mode));
  }

 private:
  class Writer : public ImportWriter {
   public:
    Writer(OutageWriterFactory& owner, std::unique_ptr<ImportWriter> inner)
        : owner_(owner), inner_(std::move(inner)) {}

    bool WriteValue(const CommonTypeVarRec& var, DateTime slot_date, double number,
                    std::string_view value_text, int approval, const HashTable<std::string>* additional,
                    DateTime collected_date, const CommonTypeLimsMatchRec& rec) override {
      if (++owner_.writes_ == owner_.stop_before_write_) {
        owner_.db_.StopServer();
        if (owner_.restart_) owner_.db_.StartServer();
      }
      return inner_->WriteValue(var, slot_date, number, value_text, approval, additional, collected_date,
                                rec);
    }
    bool WriteComment(const CommonTypeVarRec& var, DateTime slot_date, std::string_view comment,
                      const HashTable<std::string>* additional) override {
      return inner_->WriteComment(var, slot_date, comment, additional);
    }
    void DestroyConnection() override { inner_->DestroyConnection(); }
    WriteResults Results() const override { return inner_->Results(); }
    bool IsDatabase() const override { return inner_->IsDatabase(); }
    bool CheckDatesForQuillet(DateTime collected, DateTime entered) const override {
      return inner_->CheckDatesForQuillet(collected, entered);
    }
    bool WriteToQuillet(std::string_view type, int id, DateTime collected, DateTime entered) override {
      return inner_->WriteToQuillet(type, id, collected, entered);
    }

   private:
    OutageWriterFactory& owner_;
    std::unique_ptr<ImportWriter> inner_;
  };

  TessaryDb& db_;
  int stop_before_write_;
  bool restart_;
  int writes_ = 0;
  std::unique_ptr<ImportWriterFactory> inner_;
};

// A read that breaks half-way (an answer that is not JSON after the measurements were taken in) is repeated
// from the start: the good read holds each record once, so nothing is counted or written twice.
TEST_F(ImportSourceOutage, ReadBrokenHalfWayIsRepeatedFromTheStart) {
  AppConfig().item("SOURCE\\RECOVERY\\ATTEMPTS", "3");
  ClearTenantDays();
  const RunResult clean = Run(false);
  ASSERT_TRUE(clean.ok) << CurrentLog();

  NimbraSim breaking(TestTenant({"--malformed", "/odata/LocationLogEntries*1"}));
  UseCloud(breaking);
  ClearTenantDays();
  const RunResult repeated = Run(false);
  ASSERT_TRUE(repeated.ok) << CurrentLog();
  EXPECT_EQ(repeated.stats.source_failures, 1);
  EXPECT_EQ(repeated.stats.read_records, clean.stats.read_records);
  EXPECT_EQ(repeated.stats.logical_writes, clean.stats.logical_writes);
}

// A database that stays away longer than the retries allow, from the start or from the middle of a run, ends
// the run without a last-run date, so the next run after the database is back imports what was missed.
TEST_P(ImportDatabaseOutage, DatabaseDownBeyondTheRetriesIsCaughtUpByTheNextRun) {
  UseLog(folder_.Path(), 5, /*service_mode=*/true);
  AppConfig().item("TARGET\\RECOVERY\\ATTEMPTS", "2");
  ClearLastRunRows();
  ASSERT_TRUE(Run(false).ok);
  const std::string complete = Snapshot();
  struct Case {
    const char* name;
    int stop_before_write;  // 0: stopped before the run
    const char* reason;
  };
  const std::vector<Case> cases = {
      // The run's first database work is loading the symbols, which already finds the database away.
      {"down from the start", 0, "Unable to open the Corvane Tessary root connection"},
      {"lost at the fifth write", 5, "Unable to connect to Corvane Tessary."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLastRunRows();
    ClearTenantDays();
    const std::string emptied = Snapshot();
    ASSERT_NE(emptied, complete);

    RunResult failed;
    if (c.stop_before_write == 0) {
      CommonVarGatherer gatherer = Prepare();
      Db().StopServer();
      failed = Run(gatherer, false);
    } else {
      failed =
          Run(false, std::make_unique<OutageWriterFactory>(Db(), c.stop_before_write, /*restart=*/false));
    }
    Db().StartServer();
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(CurrentLog().find(c.reason), std::string::npos) << CurrentLog();
    EXPECT_EQ(LastRunRows(), "");
    if (c.stop_before_write == 0) {
      EXPECT_EQ(Snapshot(), emptied);
    }

    const RunResult caught_up = Run(false);
    ASSERT_TRUE(caught_up.ok) << CurrentLog();
    EXPECT_EQ(Snapshot(), complete);
  }
  ClearLastRunRows();
  UseLog(folder_.Path(), 5);
}

// A database restarted in the middle of a run costs one retry and loses no value.
TEST_P(ImportDatabaseOutage, DatabaseRestartedMidRunLosesNoValue) {
  AppConfig().item("TARGET\\RECOVERY\\ATTEMPTS", "3");
  ClearTenantDays();
  const RunResult plain = Run(false);
  ASSERT_TRUE(plain.ok);
  ASSERT_GT(plain.stats.physical_writes, 5);
  const std::string complete = Snapshot();

  ClearTenantDays();
  const RunResult restarted = Run(false, std::make_unique<OutageWriterFactory>(Db(), 5, /*restart=*/true));
  ASSERT_TRUE(restarted.ok) << CurrentLog();
  EXPECT_EQ(restarted.stats.target_failures, 1);
  EXPECT_EQ(restarted.stats.logical_writes, plain.stats.logical_writes);
  EXPECT_EQ(Snapshot(), complete);
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ImportDatabaseOutage,
                         ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle), LayoutName);

}  // namespace
}  // namespace k27305::testing
