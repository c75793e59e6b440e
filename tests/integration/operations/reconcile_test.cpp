/*
 * Runs the reconcile command on both layouts after a real import. It checks the per-facility
 * summary lines, the CSV report of rows changed by hand, the exit codes, and the messages for bad
 * arguments. A clean import must leave every slot in agreement, and the comparison itself must
 * write nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations_fixture.h"
#include "support/temp_folder.h"

namespace k27305::testing {
namespace {

using Reconcile = Operations;

// The spaces on both sides keep it from matching counts such as "10 missing".
constexpr char kAllAgree[] = " 0 missing, 0 different value, 0 different comment, ";

// Returns the first line that starts with "Total: ", or "" when there is none.
std::string TotalLine(const std::string& out) {
  for (const std::string& line : Lines(out)) {
    if (line.rfind("Total: ", 0) == 0) return line;
  }
  return "";
}

// After a clean import everything agrees, and the comparison changes nothing in the database.
TEST_P(Reconcile, AfterACleanImportAllIsEqualAndNothingIsWritten) {
  // Clearing first removes values left by earlier tests on the shared database.
  ClearValues();
  const auto folder = Folder();
  const ProgramResult imported = Import(*folder);
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  // A count of "0" would mean the logbook plays no part in the comparison.
  ASSERT_NE(Db().Query("FAC1", "select count(*) from logbookentries"), "0")
      << "the tenant has no logbook entries";
  // Taken after the import, so the later equal snapshot shows that reconcile wrote nothing.
  const std::string before = Snapshot();

  const ProgramResult result = RunProgram(folder->Run(kCliBinary, With({"reconcile"}, kTenantWindow)));
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  // Each facility needs at least one summary line; every such line must agree and must not report
  // zero slots.
  for (const char* facility : {"FAC1: ", "FAC2: "}) {
    bool found = false;
    for (const std::string& line : Lines(result.out)) {
      if (line.rfind(facility, 0) != 0) continue;
      found = true;
      EXPECT_NE(line.find(kAllAgree), std::string::npos) << line;
      EXPECT_EQ(line.find(": 0 slots"), std::string::npos) << line;
    }
    EXPECT_TRUE(found) << facility << " missing in\n" << result.out;
  }
  EXPECT_EQ(Snapshot(), before);
}

// Each change made by hand is reported as exactly that slot, with its reason.
TEST_P(Reconcile, HandChangesAreReportedWithTheirReason) {
  ClearValues();
  const auto folder = Folder();
  ASSERT_EQ(Import(*folder).exit_code, 0);
  struct Case {
    const char* name;
    const char* facility;
    const char* change;
    const char* undo;
    const char* row;  // the start of the one CSV row expected after the header
  };
  // Each case changes one row by hand, runs reconcile into a CSV file, and undoes the change. The
  // first two cases keep a copy of the row in a table named saved, so the undo can put it back.
  // The lock-date case moves LockDate past 2024-03-10, so the changed value falls under the lock.
  const std::vector<Case> cases = {
      {"changed value", "FAC1",
       "create table saved as select * from datatbl where varid = 1 and datestamp = '2024-03-10 00:00:00'; "
       "update datatbl set curvalue = curvalue + 1000, textvalue = 'changed' where varid = 1 and datestamp = "
       "'2024-03-10 00:00:00'",
       "delete from datatbl where varid = 1 and datestamp = '2024-03-10 00:00:00'; "
       "insert into datatbl select * from saved; drop table saved",
       "\"FAC1\",1,"},
      {"deleted value", "FAC1",
       "create table saved as select * from datatbl where varid = 1 and datestamp = '2024-03-11 00:00:00'; "
       "delete from datatbl where varid = 1 and datestamp = '2024-03-11 00:00:00'",
       "insert into datatbl select * from saved; drop table saved", "\"FAC1\",1,"},
      {"value under the lock date", "FAC2",
       "update settings set curvalue = '2024-03-11 00:00:00' where setting = 'LockDate'; "
       "update datatbl set curvalue = curvalue + 1000 where varid = 1 and datestamp = '2024-03-10 00:00:00'",
       "update settings set curvalue = '2000-01-01 00:00:00' where setting = 'LockDate'; "
       "update datatbl set curvalue = curvalue - 1000 where varid = 1 and datestamp = '2024-03-10 00:00:00'",
       "\"FAC2\",1,"},
  };
  // These are matched to the cases by index, so both vectors must keep the same order.
  const std::vector<std::string> outcomes = {"\"different value\",\"\"", "\"missing\",\"\"",
                                             "\"held back\",\"lock date\""};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // A new temporary folder per case keeps an earlier case's report from being read.
    TempFolder csv_folder;
    const std::string csv = csv_folder.File("report.csv");
    ProgramResult result;
    {
      const ScopedChange change(Db(), c.facility, c.change, c.undo);
      result = RunProgram(folder->Run(kCliBinary, With(With({"reconcile"}, kTenantWindow), {"--csv", csv})));
    }
    const std::vector<std::string> rows = Lines(ReadWholeFile(csv));
    // A header plus exactly one row shows that only the changed slot was reported.
    ASSERT_EQ(rows.size(), 2u) << c.name << "\n" << result.out << result.err << ReadWholeFile(csv);
    EXPECT_EQ(rows[0].rfind("\"Facility\",\"VarId\",", 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind(c.row, 0), 0u) << c.name << ": " << rows[1];
    EXPECT_NE(rows[1].find(outcomes[i]), std::string::npos) << c.name << ": " << rows[1];
    // Held back by a rule is no difference; a missing or different slot is.
    EXPECT_EQ(result.exit_code, i == 2 ? 0 : 3) << c.name << "\n" << result.out << result.err;
  }
}

// Uses a 2020 window with no measurements; the filter is given as "fac2" and the output names
// FAC2.
TEST_P(Reconcile, AWindowWithoutMeasurementsHasNothingToCompare) {
  const auto folder = Folder();
  const ProgramResult result = RunProgram(folder->Run(
      kCliBinary, {"reconcile", "--from", "2020-01-01", "--to", "2020-01-02", "--facility", "fac2"}));
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  // The leading newline anchors the match at the start of a line.
  EXPECT_NE(result.out.find("\nFAC2: 0 slots: 0 equal,"), std::string::npos) << result.out;
  // FAC1 must not appear at all, so the filter leaves the other facility out.
  EXPECT_EQ(result.out.find("FAC1"), std::string::npos) << result.out;
  EXPECT_EQ(TotalLine(result.out).rfind("Total: 0 slots:", 0), 0u) << result.out;
}

// Exit code 2 is expected for argument errors and 1 for a facility with no linked variable.
TEST_P(Reconcile, WrongArgumentsAreNamed) {
  const auto folder = Folder();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {{"reconcile", "--from", "2024-03-09"}, 2, "--from and --to are both needed"},
      {{"reconcile", "--from", "2024-03-12", "--to", "2024-03-09"}, 2, "the window ends before it starts"},
      {{"reconcile", "--from", "9.3.2024", "--to", "2024-03-12"}, 2, "--from '9.3.2024' is not a date"},
      {With({"reconcile", "--facility", "NOWHERE"}, kTenantWindow), 1,
       "facility NOWHERE has no variable linked to collector"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = RunProgram(folder->Run(kCliBinary, c.args));
    EXPECT_EQ(result.exit_code, c.exit_code) << c.reason << "\n" << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
  }
}

// Each test runs once per layout, named by LayoutName.
INSTANTIATE_TEST_SUITE_P(BothLayouts, Reconcile, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
