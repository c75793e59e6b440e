#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "import/common_last_run.h"
#include "import/import_driver.h"
#include "target/common_var_gatherer.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

// Each refusal case overwrites this collector id before preparing.
constexpr char kInterfaceIdKey[] = "CORVANETESSARY\\G2_SERVER_INTERFACE_ID";

// Every check that refuses an import before anything is read: the reason, the log lines and the box.
TEST_P(DriverTest, PrepareImportRefusesWithoutAUsableCollector) {
  struct Case {
    std::string name;
    std::string interface_id;
    std::string message;
  };
  // Shared tail of the not-found message; the id is echoed exactly as configured, so "0" and "one"
  // appear verbatim.
  const std::string missing = ") does not exist or has been deleted. Use 'Configuration \\ Collector "
                              "Configuration' to select a collector.";
  const std::vector<Case> cases = {
      {"missing collector", "99", "Collector (id=99" + missing},
      {"interface id 0", "0", "Collector (id=0" + missing},
      {"interface id not a number", "one", "Collector (id=one" + missing},
      {"disabled collector", "2",
       "Collector 'Retired Laboratory Import' was marked as DISABLED by Corvane Tessary user 'ADMIN' on "
       "'5/1/2023 8:00:00 AM'"},
  };
  for (const Case& c : cases) {
    SetOption(kInterfaceIdKey, c.interface_id);
    const std::size_t mark = LogMark();
    ScriptedInteraction interaction;
    ImportDriver driver(interaction);
    // A refusal returns no gatherer.
    EXPECT_EQ(driver.PrepareImport(), nullptr) << c.name;
    EXPECT_EQ(driver.LastStop().outcome, ImportOutcome::kRefused) << c.name;
    EXPECT_EQ(driver.LastStop().reason, c.message) << c.name;
    EXPECT_TRUE(Logged(c.message, mark)) << c.name;
    // SetUpProgram makes boxes silent and routes them to the log, so the warning box appears as a
    // "PROMPT= " line.
    EXPECT_TRUE(Logged("PROMPT= " + c.message, mark)) << c.name << ": the warning box";
    EXPECT_TRUE(Logged("Unable to import at this time", mark)) << c.name;
    // "Scanning all facilities" opens the variable search, so its absence shows that no facility
    // was read.
    EXPECT_FALSE(LoggedPart("Scanning all facilities", mark)) << c.name << ": nothing may be read after a refusal";
  }
}

// With the default configuration, each facility keeps 14 − 2 = 12 linked variables, so 2 × 12 =
// 24. That is why FAC2~12 is found and FAC1~13 is not.
TEST_P(DriverTest, PrepareImportGathersTheLinkedVariablesWithTheirLockDates) {
  ScriptedInteraction interaction;
  ImportDriver driver(interaction);
  const std::unique_ptr<CommonVarGatherer> gatherer = driver.PrepareImport();
  ASSERT_NE(gatherer, nullptr) << driver.LastStop().reason;
  // 14 variables per facility: one is not enabled, one belongs to another collector.
  EXPECT_EQ(gatherer->TotalVariable(), 24);
  EXPECT_EQ(gatherer->TotalFacility(), 2);
  EXPECT_TRUE(Logged("Scanning all facilities for variables that are linked to Collector 'Nimbra Laboratory "
                     "Import' ..."));
  EXPECT_TRUE(Logged("Found 24 variable(s) in 2 facility(s) that are linked to Collector 'Nimbra Laboratory "
                     "Import'"));
  EXPECT_TRUE(Logged("Found Variable Detail : FAC1~1"));
  EXPECT_TRUE(Logged("Found Variable Detail : FAC2~12"));
  EXPECT_FALSE(Logged("Found Variable Detail : FAC1~13"));
  ASSERT_NE(gatherer->LastRun(), nullptr);
  // FAC2's lock date is read into the last-run record as 1 January 2000.
  EXPECT_EQ(gatherer->LastRun()->LockDate("FAC2"), DateTime::FromParts(2000, 1, 1));
  // With password protection at "NO", preparing asks no questions at all.
  EXPECT_EQ(interaction.credential_questions + interaction.pick_questions + interaction.date_questions, 0);
}

TEST_P(DriverTest, AnotherCollectorVersionWarnsButTheImportGoesOn) {
  // The stored collector version 8.0.1 differs from the running 8.0.2, which triggers the warning
  // without stopping the import.
  ScopedChange older(Db(), "QENROOT", "update g2_server set lu_version = '8.0.1' where interface_id = 1",
                     "update g2_server set lu_version = '8.0.2' where interface_id = 1");
  ScriptedInteraction interaction;
  ImportDriver driver(interaction);
  EXPECT_NE(driver.PrepareImport(), nullptr) << driver.LastStop().reason;
  // Logged compares whole messages, so this text must match the logged message character for
  // character.
  const std::string line =
      "The collector that you selected links to a different version (8.0.1)  of the interface than the "
      "inteface that is current running (8.0.2)";
  EXPECT_TRUE(Logged("Warning : " + line));
  EXPECT_TRUE(Logged("TITLE= Version Validation Failed"));
  EXPECT_TRUE(Logged("BUTTONS= 16432"));
}

TEST_P(DriverTest, AnUnreachableDatabaseRefusesWithTheConnectionError) {
  // A wrong default connection password makes the connection fail. The reason must begin with the
  // connection prefix, and the password must not appear in any log line.
  SetOption("CORVANETESSARY\\CORVANETESSARY_CONNECTION_DEFAULT_PASSWORD", "not-the-password");
  ScriptedInteraction interaction;
  ImportDriver driver(interaction);
  EXPECT_EQ(driver.PrepareImport(), nullptr);
  EXPECT_EQ(driver.LastStop().reason.rfind("cannot connect to Corvane Tessary: ", 0), 0u)
      << driver.LastStop().reason;
  EXPECT_TRUE(Logged("TITLE= Failed to connect to Corvane Tessary"));
  EXPECT_FALSE(LoggedPart("not-the-password"));
}

// The service never asks anybody: no credentials, no version check, no date window.
TEST_P(DriverTest, TheServiceNeverAsks) {
  // Both triggers for questions are set here, a version mismatch and password protection "YES", to
  // show the service asks nothing even so.
  ScopedChange older(Db(), "QENROOT", "update g2_server set lu_version = '8.0.1' where interface_id = 1",
                     "update g2_server set lu_version = '8.0.2' where interface_id = 1");
  AppFlags().IsNTService = true;
  SetOption("OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT", "YES");
  ScriptedInteraction interaction;
  ImportDriver driver(interaction);
  const std::unique_ptr<CommonVarGatherer> gatherer = driver.PrepareImport();
  ASSERT_NE(gatherer, nullptr) << driver.LastStop().reason;
  EXPECT_TRUE(driver.ChooseDateRange(*gatherer));

  // Importing a user's selection is refused in service mode with kNotSupported.
  const ImportResult selected = driver.ImportSelected(false);
  EXPECT_EQ(selected.outcome, ImportOutcome::kNotSupported);
  EXPECT_TRUE(Logged("Operation is not supported in NTSERVICE mode."));

  EXPECT_EQ(interaction.credential_questions + interaction.pick_questions + interaction.date_questions, 0);
  EXPECT_FALSE(LoggedPart("Waiting for user"));
  EXPECT_FALSE(LoggedPart("Version Validation Failed"));
}

TEST_P(DriverTest, SuperUserCredentialsAreCheckedByTheDatabase) {
  SetOption("OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT", "YES");
  struct Case {
    std::string name;
    std::vector<SuperUserCredentials> answers;
    bool accepted;
    ImportOutcome outcome;  // when refused
    std::string line;       // logged
  };
  // The first case shows the name is trimmed and upper-cased before logging. The quote case must
  // be refused, with the name logged as given. "second attempt right" shows the driver asks again
  // with attempt 2 after a wrong answer, and the empty list makes the first ask return nullopt,
  // which gives kCancelled.
  const std::vector<Case> cases = {
      {"right password, name in any case", {{" admin ", "admin-pass"}}, true, ImportOutcome::kImported,
       "Corvane Tessary user 'ADMIN' credentials were provided."},
      {"wrong password", {{"ADMIN", "admin-pas"}}, false, ImportOutcome::kRefused,
       "Corvane Tessary user 'ADMIN' was not accepted as a Super User."},
      {"not a super user", {{"VIEWER", "viewer-pass"}}, false, ImportOutcome::kRefused,
       "Corvane Tessary user 'VIEWER' was not accepted as a Super User."},
      {"quote in the name", {{"ADMIN' OR '1'='1", "x' OR '1'='1"}}, false, ImportOutcome::kRefused,
       "Corvane Tessary user 'ADMIN' OR '1'='1' was not accepted as a Super User."},
      {"second attempt right", {{"ADMIN", "wrong"}, {"ADMIN", "admin-pass"}}, true, ImportOutcome::kImported,
       "Corvane Tessary user 'ADMIN' credentials were provided."},
      {"cancelled", {}, false, ImportOutcome::kCancelled, "Import cancelled by user."},
  };
  for (const Case& c : cases) {
    const std::size_t mark = LogMark();
    ScriptedInteraction interaction;
    interaction.credentials = c.answers;
    ImportDriver driver(interaction);
    const std::unique_ptr<CommonVarGatherer> gatherer = driver.PrepareImport();
    // Acceptance is exactly whether a gatherer comes back.
    EXPECT_EQ(gatherer != nullptr, c.accepted) << c.name << ": " << driver.LastStop().reason;
    if (!c.accepted) {
      EXPECT_EQ(driver.LastStop().outcome, c.outcome) << c.name;
    }
    EXPECT_TRUE(Logged("Waiting for user to provide Corvane Tessary Super User credentials ...", mark)) << c.name;
    EXPECT_TRUE(Logged(c.line, mark)) << c.name;
    // LoggedPart is called without a mark here, so it searches the whole log, including lines from
    // earlier cases.
    for (const SuperUserCredentials& answer : c.answers) {
      EXPECT_FALSE(LoggedPart(answer.password)) << c.name << ": a password reached the log";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, DriverTest, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
