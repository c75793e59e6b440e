// Lock dates, last-run windows, storing the last run with a recalculation request, and the last-run
// record used for viewing and setting one facility's row, in both database layouts.

#include <gtest/gtest.h>

#include "catalogue_fixture.h"
#include "import/common_last_run.h"
#include "import/common_last_run_read_write.h"
#include "util/net_info.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

// Dates in January 2024 that the window cases order against each other.
const DateTime kJan1 = DateTime::FromParts(2024, 1, 1);
const DateTime kJan5 = DateTime::FromParts(2024, 1, 5);
const DateTime kJan10 = DateTime::FromParts(2024, 1, 10);
const DateTime kJan20 = DateTime::FromParts(2024, 1, 20);
const DateTime kJan25 = DateTime::FromParts(2024, 1, 25);

// A date as a quoted SQL literal in yyyy-mm-dd hh:nn:ss form, for example '2024-01-10 00:00:00'.
std::string Sql(DateTime date) { return "'" + date.Format("yyyy-mm-dd hh:nn:ss") + "'"; }

class LastRun : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // Starts each test with no stored last run for any facility.
    ClearRuns();
  }
  void TearDown() override {
    ClearRuns();
    // Tests add queue rows and change or delete LockDate, so the queue is emptied and each
    // facility's LockDate row is recreated as 2000-01-01 before the base teardown.
    Db().Exec("QENROOT", "delete from calcqueue");
    for (const std::string& facility : Db().Facilities()) {
      Db().Exec(facility,
                "delete from settings where setting = 'LockDate'; insert into settings (setting, curvalue) "
                "values ('LockDate', '2000-01-01 00:00:00')");
    }
    CatalogueTest::TearDown();
  }
  void ClearRuns() const { Db().Exec("QENROOT", "delete from g2_server_run"); }
  void SetLockDate(const std::string& facility, const std::string& value_sql) const {
    Db().Exec(facility, "update settings set curvalue = " + value_sql + " where setting = 'LockDate'");
  }
  // Rows come back one per line with columns joined by '|', the last column showing whether the
  // audit time stamp is set.
  std::string Runs() const {
    return Db().Query(
        "QENROOT",
        "select interface_id, filename, lastrun, audituser, workstation, netuser, ip, localpath, "
        "audittimestamp is not null from g2_server_run order by filename");
  }
};

TEST_P(LastRun, LockDateIsReadFromItsSettingWhenItIsADate) {
  struct Case {
    std::string value_sql;
    DateTime expected;
  };
  // ISO dates with or without seconds, US month/day dates and 12-hour times are read, '06:30'
  // adding 390 minutes; an impossible date, other text, empty text and null leave the date unset.
  const std::vector<Case> cases = {
      {"'2024-01-10 00:00:00'", kJan10},
      {"'2024-01-10 06:30'", kJan10.AddMinutes(390)},
      {"'01/10/2024'", kJan10},
      {"'1/10/2024 3:04:05 PM'", DateTime::FromParts(2024, 1, 10, 15, 4, 5)},
      {"'02/30/2024'", DateTime()},
      {"'not a date'", DateTime()},
      {"''", DateTime()},
      {"null", DateTime()},
  };
  for (const Case& c : cases) {
    SetLockDate("FAC1", c.value_sql);
    CommonLastRun last_run;
    ASSERT_TRUE(last_run.ReadCorvaneTessaryFacilLockDates("FAC1")) << c.value_sql;
    // The facility is looked up regardless of case.
    EXPECT_EQ(last_run.LockDate("fac1"), c.expected) << c.value_sql;
  }
  // With the setting row gone the read still succeeds and the date stays unset.
  Db().Exec("FAC1", "delete from settings where setting = 'LockDate'");
  CommonLastRun without_row;
  ASSERT_TRUE(without_row.ReadCorvaneTessaryFacilLockDates("FAC1"));
  EXPECT_FALSE(without_row.LockDate("FAC1").IsSet());
}

TEST_P(LastRun, LockDatesStopAtTheFirstFacilityThatCannotBeRead) {
  SetLockDate("FAC1", Sql(kJan10));
  SetLockDate("FAC2", Sql(kJan20));
  CommonLastRun last_run;
  // Facilities are separated by '~'; the read stops at NOSUCH and fails, keeping FAC1's date and
  // never reaching FAC2.
  EXPECT_FALSE(last_run.ReadCorvaneTessaryFacilLockDates("FAC1~NOSUCH~FAC2"));
  EXPECT_EQ(last_run.LockDate("FAC1"), kJan10);
  EXPECT_FALSE(last_run.LockDate("FAC2").IsSet());
  EXPECT_TRUE(Logged("Facility FAC1 lockdate set to 01/10/2024 00:00:00"));

  CommonLastRun all;
  EXPECT_TRUE(all.ReadCorvaneTessaryFacilLockDates("FAC1~FAC2"));
  EXPECT_EQ(all.LockDate("FAC2"), kJan20);
}

TEST_P(LastRun, WindowStartsAtTheLastRunButNeverBeforeTheLockDate) {
  struct Case {
    const char* name;
    bool service;
    std::optional<DateTime> stored_last_run;
    DateTime lock;
    DateTime start;
    bool violates;
  };
  // The start is the stored run, or the default of Jan 1 when there is none, moved up to the lock
  // date when that is later. A lock date after the Jan 20 end is a violation, but one equal to the
  // end is not. A run outside the service ignores the stored run.
  const std::vector<Case> cases = {
      {"no stored run", true, std::nullopt, DateTime(), kJan1, false},
      {"stored run", true, kJan5, DateTime(), kJan5, false},
      {"stored run before the lock date", true, kJan5, kJan10, kJan10, false},
      {"lock date after the end", true, kJan5, kJan25, kJan25, true},
      {"lock date at the end", true, kJan5, kJan20, kJan20, false},
      {"interactive run ignores the stored run", false, kJan5, DateTime(), kJan1, false},
  };
  OdbcConnection root = OpenRoot();
  for (const Case& c : cases) {
    ClearRuns();
    if (c.stored_last_run) {
      Db().Exec("QENROOT", "insert into g2_server_run (interface_id, filename, lastrun) values (" +
                               std::to_string(InterfaceId()) + ", 'FAC1', " + Sql(*c.stored_last_run) + ")");
    }
    // A text that is not a date leaves the lock date unset.
    SetLockDate("FAC1", c.lock.IsSet() ? Sql(c.lock) : "'not set'");
    AppFlags().IsNTService = c.service;
    CommonLastRun last_run;
    last_run.DefaultStart(kJan1);
    last_run.DefaultEnd(kJan20);
    // The stored run feeds the start, and the lock date read next can move it later.
    ASSERT_TRUE(last_run.ReadCorvaneTessary(InterfaceId(), root)) << c.name;
    ASSERT_TRUE(last_run.ReadCorvaneTessaryFacilLockDates("FAC1")) << c.name;
    EXPECT_EQ(last_run.StartDate("fac1"), c.start) << c.name;
    EXPECT_EQ(last_run.EndDate("FAC1"), kJan20) << c.name;
    EXPECT_EQ(last_run.ViolatesLockDate("FAC1"), c.violates) << c.name;
  }
  // Logged by the cases with a stored run of Jan 5.
  EXPECT_TRUE(Logged("Last Run Date for facility FAC1 was detected to be 01/05/2024 00:00:00"));
}

TEST_P(LastRun, FacilityWithoutStoredRunStartsAtTheConfiguredDefault) {
  struct Case {
    std::string setting;
    std::optional<DateTime> expected;
  };
  // The setting reads as month-day-year or as ISO; a month of 13, a word and empty text give no
  // date.
  const std::vector<Case> cases = {
      {"01-02-2024 03:04:05", DateTime::FromParts(2024, 1, 2, 3, 4, 5)},
      {"2024-01-02 03:04:05", DateTime::FromParts(2024, 1, 2, 3, 4, 5)},
      {"13-02-2024 03:04:05", std::nullopt},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SetOption("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", c.setting);
    EXPECT_EQ(ConfiguredDefaultLastRun(), c.expected) << "'" << c.setting << "'";
  }
  EXPECT_TRUE(
      Logged("The setting OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN does not hold a date: 'yesterday'"));

  SetOption("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", "01-02-2024 03:04:05");
  AppFlags().IsNTService = true;
  OdbcConnection root = OpenRoot();
  CommonLastRun last_run;
  // FAC2 has no stored run after SetUp, so its start is the configured default.
  last_run.DefaultStart(ConfiguredDefaultLastRun().value());
  ASSERT_TRUE(last_run.ReadCorvaneTessary(InterfaceId(), root));
  EXPECT_EQ(last_run.StartDate("FAC2"), DateTime::FromParts(2024, 1, 2, 3, 4, 5));
}

// The first StartDate call fixes that facility's start; later defaults reach only facilities not
// yet asked about.
TEST_P(LastRun, StartOnceAskedForStaysWhenTheDefaultChanges) {
  CommonLastRun last_run;
  last_run.DefaultStart(kJan1);
  EXPECT_EQ(last_run.StartDate("FAC2"), kJan1);
  last_run.DefaultStart(kJan5);
  EXPECT_EQ(last_run.StartDate("FAC2"), kJan1);
  EXPECT_EQ(last_run.StartDate("FAC1"), kJan5);
}

TEST_P(LastRun, PersistingInsertsTheRowThenUpdatesIt) {
  NetInfo& host = AppNetInfo();
  // Fills the host details that the persisted row is compared with.
  host.GetNetInfo();
  const std::string facility = "O'NEIL";  // a quote in the value must not disturb the statement
  const ManualClock clock(DateTime::FromParts(2024, 2, 1, 7));
  CommonLastRun last_run(clock);
  ASSERT_TRUE(last_run.PersistLastRunDate(InterfaceId(), facility, DateTime::FromParts(2024, 2, 1, 6)));
  const std::string id = std::to_string(InterfaceId());
  // The row ends with audit user VIA_K27305, this host's workstation, network user and addresses,
  // the program folder as local path, and t for a set audit time stamp.
  const std::string host_part = "|VIA_K27305|" + host.WorkStation() + "|" + host.NetUser() + "|" +
                                host.IPAddrs() + "|" + AppFlags().ProgramFolder + "|t";
  EXPECT_EQ(Runs(), id + "|O'NEIL|2024-02-01 06:00:00" + host_part);
  EXPECT_TRUE(Logged("Record not found, adding"));
  EXPECT_TRUE(Logged("Updated Last Run Date for facility O'NEIL to 02/01/2024 06:00:00"));

  // A second date for the same interface and facility updates its row, while another interface
  // adds a row of its own.
  ASSERT_TRUE(last_run.PersistLastRunDate(InterfaceId(), facility, DateTime::FromParts(2024, 2, 2, 6)));
  ASSERT_TRUE(last_run.PersistLastRunDate(InterfaceId() + 1, "FAC1", DateTime::FromParts(2024, 2, 3)));
  // Rows are ordered by filename, so FAC1 comes before O'NEIL.
  EXPECT_EQ(Runs(), std::to_string(InterfaceId() + 1) + "|FAC1|2024-02-03 00:00:00" + host_part + "\n" + id +
                        "|O'NEIL|2024-02-02 06:00:00" + host_part);
  // SetUp set SUBMIT_CALC_REQUEST to NO, so no recalculation was queued.
  EXPECT_EQ(Db().Query("QENROOT", "select count(*) from calcqueue"), "0");
}

TEST_P(LastRun, PersistingQueuesARecalculationWhenAskedToExactly) {
  struct Case {
    std::string submit;
    std::string shift;
    std::string expected_row;
  };
  // Only the exact text YES queues a request. The start is midnight of the default start plus the
  // shift minutes: 90 gives 01:30, and -30 gives 23:30 on Feb 29. A non-number counts as 0. The
  // request ends at the persisted date, with status 0 and an empty variable list.
  const std::vector<Case> cases = {
      {"YES", "0", "0||2024-03-01 00:00:00|2024-03-02 06:00:00|FAC1|VIA_K27305"},
      {"YES", "90", "0||2024-03-01 01:30:00|2024-03-02 06:00:00|FAC1|VIA_K27305"},
      {"YES", "-30", "0||2024-02-29 23:30:00|2024-03-02 06:00:00|FAC1|VIA_K27305"},
      {"YES", "ninety", "0||2024-03-01 00:00:00|2024-03-02 06:00:00|FAC1|VIA_K27305"},
      {"yes", "0", ""},
      {"NO", "0", ""},
  };
  for (const Case& c : cases) {
    const std::string name = c.submit + " shift " + c.shift;
    Db().Exec("QENROOT", "delete from calcqueue");
    SetOption("OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST", c.submit);
    SetOption("OPTIONS\\AUTOMATED_IMPORT\\STARTDATE_SHIFT_MINUTE", c.shift);
    CommonLastRun last_run;
    last_run.DefaultStart(DateTime::FromParts(2024, 3, 1, 13, 45));
    ASSERT_TRUE(last_run.PersistLastRunDate(InterfaceId(), "FAC1", DateTime::FromParts(2024, 3, 2, 6)))
        << name;
    EXPECT_EQ(
        Db().Query(
            "QENROOT",
            "select status, coalesce(vlist, ''), datestart, dateend, facility, audituser from calcqueue"),
        c.expected_row)
        << name;
  }
  EXPECT_TRUE(Logged(
      "Submitted Calc Request for facility FAC1 for dates from 03/01/2024 01:30:00 to 03/02/2024 06:00:00"));
}

TEST_P(LastRun, PersistingFailsWhenTheDatabaseRefusesTheRow) {
  CommonLastRun last_run;
  // Forty characters exceed the filename column, so the insert fails and no row is left.
  const std::string too_long(40, 'F');  // longer than the filename column
  EXPECT_FALSE(last_run.PersistLastRunDate(InterfaceId(), too_long, kJan1));
  EXPECT_EQ(Runs(), "");
}

TEST_P(LastRun, RecordSetsAndReadsOneFacilitysRow) {
  OdbcConnection root = OpenRoot();
  CommonLastRunReadWrite record;
  OdbcConnection closed;
  EXPECT_FALSE(record.SetLastRunDate("FAC1", kJan5, closed));  // no interface id anywhere: no database access
  EXPECT_FALSE(record.ReadLastRunInfo("FAC1", closed));

  record.InterfaceID(InterfaceId());
  ASSERT_TRUE(record.SetLastRunDate("FAC1", kJan5, root));
  // The second date for the same facility replaces the first, leaving Jan 10.
  ASSERT_TRUE(record.SetLastRunDate("FAC1", kJan10, root));
  // An explicit interface id overrides the record's own for this call, so Jan 20 goes into a
  // separate row.
  ASSERT_TRUE(record.SetLastRunDate("FAC1", kJan20, root, InterfaceId() + 1));
  EXPECT_EQ(Db().Query("QENROOT",
                       "select interface_id, filename, lastrun from g2_server_run order by interface_id"),
            std::to_string(InterfaceId()) + "|FAC1|2024-01-10 00:00:00\n" +
                std::to_string(InterfaceId() + 1) + "|FAC1|2024-01-20 00:00:00");

  // Fills the audit columns directly so that the read has values to report.
  Db().Exec("QENROOT",
            "update g2_server_run set audituser = 'NIMBRA', workstation = 'host-1', ip = '10.0.0.5' "
            "where interface_id = " +
                std::to_string(InterfaceId()));
  DateTime read;
  ASSERT_TRUE(record.ReadLastRunInfo("FAC1", root, &read));
  EXPECT_EQ(read, kJan10);
  // LastRun gives the date as mm/dd/yyyy HH:nn:ss text.
  EXPECT_EQ(record.LastRun(), "01/10/2024 00:00:00");
  EXPECT_EQ(record.FacilityID(), "FAC1");
  EXPECT_EQ(record.AUDITUSER(), "NIMBRA");
  EXPECT_EQ(record.WorkStation(), "host-1");
  EXPECT_EQ(record.IP(), "10.0.0.5");
  // A null column reads as empty text.
  EXPECT_EQ(record.NetUser(), "");

  // FAC2 has no row: the read still succeeds and clears the record's text fields.
  ASSERT_TRUE(record.ReadLastRunInfo("FAC2", root, &read));
  EXPECT_EQ(read, kJan10);  // no row: the date is left alone
  EXPECT_EQ(record.FacilityID(), "");
  EXPECT_EQ(record.AUDITUSER(), "");
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, LastRun, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
