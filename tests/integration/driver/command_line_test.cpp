/*
 * Runs the command-line program as a child process in a prepared program folder, once per database
 * layout, and checks exit code, standard output and standard error. ProgramFolder holds the
 * configuration and password files, Configure changes settings between runs, and RunProgram feeds
 * standard input and returns the exit code and both outputs. Several tests prove a password never
 * appears in output or logs. One changes the database role's password and restores it from a
 * destructor. The help test needs no database, only an empty home folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_fixture.h"
#include "support/program_folder.h"

namespace k27305::testing {
namespace {

class CommandLine : public ::testing::TestWithParam<DbLayout> {
 protected:
  TessaryDb& Db() const { return StandIn(GetParam()); }
};

// Substring test that keeps the output checks below short.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every failure ends with a non-zero exit code and exactly one line naming the command and the reason.
TEST_P(CommandLine, FailuresEndWithOneLineReason) {
  // stdin_text is what the program reads from standard input, as a password would be. An empty
  // reason means only the "k27305 <command>: " prefix is checked, since that text depends on the
  // driver or network.
  struct Case {
    std::string name;
    Settings settings;
    std::vector<std::string> args;
    std::string stdin_text;
    int exit_code;
    std::string reason;  // the whole line on standard error
  };
  const std::string missing = "k27305 import: Collector (id=99) does not exist or has been deleted. Use "
                              "'Configuration \\ Collector Configuration' to select a collector.";
  const std::string disabled = "Collector 'Retired Laboratory Import' was marked as DISABLED by Corvane Tessary "
                               "user 'ADMIN' on '5/1/2023 8:00:00 AM'";
  const Settings protected_import = {{"OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT", "YES"}};
  // Argument errors end with exit code 2 and a pointer to --help; failures found while running end
  // with 1. Dates are checked against the calendar, so 2024-02-30 fails despite a valid format,
  // and 0999 falls below the 1753 lower bound.
  const std::vector<Case> cases = {
      {"unknown argument", {}, {"import", "--everything"}, "", 2,
       "k27305 import: unknown argument '--everything' (see 'k27305 import --help')"},
      {"variable without id", {}, {"import", "--var", "FAC1"}, "", 2,
       "k27305 import: --var 'FAC1' is not FACILITY~ID (e.g. NORTHWTP~3) (see 'k27305 import --help')"},
      {"end without start", {}, {"import", "--to", "2024-01-02"}, "", 2,
       "k27305 import: --to needs --from (see 'k27305 import --help')"},
      {"date that is none", {}, {"import", "--from", "2024-02-30"}, "", 2,
       "k27305 import: --from '2024-02-30' is not a date \"yyyy-mm-dd[ hh:mm[:ss]]\" from 1753-01-01 to "
       "9999-12-31 (see 'k27305 import --help')"},
      {"date before the range", {}, {"import", "--from", "0999-01-01"}, "", 2,
       "k27305 import: --from '0999-01-01' is not a date \"yyyy-mm-dd[ hh:mm[:ss]]\" from 1753-01-01 to "
       "9999-12-31 (see 'k27305 import --help')"},
      {"missing collector", {{"CORVANETESSARY\\G2_SERVER_INTERFACE_ID", "99"}}, {"import", "--test"}, "", 1,
       missing},
      {"disabled collector", {{"CORVANETESSARY\\G2_SERVER_INTERFACE_ID", "2"}}, {"import"}, "", 1,
       "k27305 import: " + disabled},
      {"variable of another collector", {}, {"import", "--var", "FAC1~14", "--from", "2024-01-01"}, "", 1,
       "k27305 import: Variable FAC1~14 is not linked to Collector 1; nothing was imported."},
      {"dates against fixed dates", {{"OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI", "TRUE"}},
       {"import", "--from", "2024-01-01"}, "", 1,
       "k27305 import: --from/--to cannot apply while OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI is TRUE (the fixed "
       "dates FIX_STARTDATE/FIX_ENDDATE are used); leave them out or set HIDE_UI to FALSE"},
      {"super user required", protected_import, {"import"}, "", 1,
       "k27305 import: the configuration asks for a Corvane Tessary super user "
       "(OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT is YES); pass --super-user NAME"},
      {"wrong super-user password", protected_import, {"import", "--super-user", "admin"}, "admin-pas\n", 1,
       "k27305 import: Corvane Tessary user 'ADMIN' was not accepted as a Super User"},
      {"no super-user password", protected_import, {"import", "--super-user", "ADMIN"}, "", 1,
       "k27305 import: no password for --super-user on standard input"},
      {"database check of a disabled collector", {{"CORVANETESSARY\\G2_SERVER_INTERFACE_ID", "2"}}, {"test-db"},
       "", 1,
       "k27305 test-db: collector 'Retired Laboratory Import' is disabled (by 'ADMIN' on '5/1/2023 8:00:00 AM')"},
      {"unreachable database", {{"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", "Port=1"}},
       {"test-db"}, "", 1, ""},
      {"source check without a reachable cloud", {}, {"test-source"}, "", 1, ""},
      {"password of a plain setting", {}, {"config", "set-password", "OPTIONS\\LOG_VERBOSITY"}, "3\n", 1,
       "k27305 config: 'OPTIONS\\LOG_VERBOSITY' does not hold a secret; use 'config set'"},
  };
  // One folder serves every case, and each case applies its own settings before the run.
  ProgramFolder folder(Db());
  for (const Case& c : cases) {
    folder.Configure(c.settings);
    const ProgramResult result = RunProgram(folder.Run(kCliBinary, c.args, c.stdin_text));
    EXPECT_EQ(result.exit_code, c.exit_code) << c.name << "\n" << result.err;
    const std::vector<std::string> lines = Lines(result.err);
    // Exactly one line on standard error, so no log or trace text may leak there.
    ASSERT_EQ(lines.size(), 1u) << c.name << ":\n" << result.err;
    if (c.reason.empty()) {
      // For example, a test-db case must start with "k27305 test-db: ".
      EXPECT_EQ(lines[0].rfind("k27305 " + c.args[0] + ": ", 0), 0u) << c.name << ": " << lines[0];
    } else {
      EXPECT_EQ(lines[0], c.reason) << c.name;
    }
  }
}

TEST_P(CommandLine, ChecksAndListsTheDatabase) {
  // DEFAULT_LAST_RUN is printed for a facility that has no run row yet, which is how FAC1 is
  // listed.
  ProgramFolder folder(Db(), {{"OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", "01-01-2024 00:00:00"}});
  const ProgramResult checked = RunProgram(folder.Run(kCliBinary, {"test-db"}));
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  EXPECT_TRUE(Contains(checked.out, "Connection to Corvane Tessary was established.")) << checked.out;
  EXPECT_TRUE(Contains(checked.out, "Collector 1 'Nimbra Laboratory Import': enabled, version 8.0.2\n"))
      << checked.out;
  EXPECT_FALSE(Contains(checked.out + checked.err, Db().Password()));

  Db().Exec("QENROOT",
            "insert into g2_server_run (interface_id, filename, lastrun, workstation, netuser, ip, localpath, "
            "audituser, audittimestamp) values (1, 'FAC2', timestamp '2026-03-02 06:15:00', 'h', 'u', '127.0.0.1', "
            "'/opt', 'TEST', timestamp '2026-03-02 06:16:00')");
  const ProgramResult listed = RunProgram(folder.Run(kCliBinary, {"last-run"}));
  // The row is deleted before the assertions, so a failing expectation cannot leave it behind. Run
  // times print as month/day/year.
  Db().Exec("QENROOT", "delete from g2_server_run where interface_id = 1 and filename = 'FAC2'");
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(Lines(listed.out),
            (std::vector<std::string>{
                "FAC1  last run none (DEFAULT_LAST_RUN 01-01-2024 00:00:00)  lock date 01/01/2000 00:00:00",
                "FAC2  last run 03/02/2026 06:15:00  lock date 01/01/2000 00:00:00"}));
}

// Verbosity 9 logs as much as possible, so missing the password in the logs means something. The
// name "Admin" is reported upper-cased as 'ADMIN'.
TEST_P(CommandLine, SuperUserPasswordIsCheckedAndNeverShown) {
  const std::string password = "admin-pass";
  ProgramFolder folder(Db(), {{"OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT", "YES"},
                              {"OPTIONS\\LOG_VERBOSITY", "9"}});
  const ProgramResult result = RunProgram(
      folder.Run(kCliBinary, {"import", "--test", "--super-user", "Admin", "--var", "FAC1~1", "--from", "2024-01-01"},
                 password + "\n"));
  EXPECT_TRUE(Contains(result.out, "Corvane Tessary user 'ADMIN' credentials were provided.\n")) << result.out;
  EXPECT_TRUE(Contains(result.out, "User selected 1 variable(s) in 1 facility(s) that are linked to Collector 1\n"))
      << result.out;
  std::string logs;
  for (const std::string& file : folder.LogFiles()) logs += ReadWholeFile(file);
  EXPECT_FALSE(Contains(logs + result.out + result.err, password));
}

// The secret holds &, =, + and a blank. Neither its raw nor its XML-escaped form may appear in the
// file, only the AESGCM1-prefixed value. The key is given in lower case but stored and read back
// in upper case.
TEST_P(CommandLine, SecretsAreStoredProtected) {
  ProgramFolder folder(Db());
  const std::string secret = "Lab&Pass=1 +x";
  const ProgramResult stored =
      RunProgram(folder.Run(kCliBinary, {"config", "set-password", "k27305\\nimbra_pwd"}, secret + "\n"));
  EXPECT_EQ(stored.exit_code, 0) << stored.err;
  const std::string file = ReadWholeFile(folder.Path() + "/" + kConfigFileName);
  EXPECT_TRUE(Contains(file, "<NIMBRA_PWD>K27305-AESGCM1:")) << file;
  EXPECT_FALSE(Contains(file, "Lab&amp;Pass") || Contains(file, secret));
  const ProgramResult shown = RunProgram(folder.Run(kCliBinary, {"config", "get", "K27305\\NIMBRA_PWD"}));
  EXPECT_EQ(shown.out, "********\n");
}

// Passwords with separators, braces and blanks are common on database servers; the driver must get them whole.
TEST_P(CommandLine, ADatabasePasswordWithSeparatorsBracesAndBlanksConnects) {
  // The role name is quoted for the SQL. The Restore destructor puts the original password back
  // when the test ends, including when an ASSERT returns early.
  const std::string password = "ab;c}d x";
  const std::string login = "\"" + Db().RootUser() + "\"";
  Db().Exec("QENROOT", "alter role " + login + " password '" + password + "'");
  struct Restore {
    const TessaryDb& db;
    std::string login;
    ~Restore() { db.Exec("QENROOT", "alter role " + login + " password '" + db.Password() + "'"); }
  } restore{Db(), login};

  ProgramFolder folder(Db());
  const ProgramResult stored =
      RunProgram(folder.Run(kCliBinary, {"config", "set-password", "--database"}, password + "\n"));
  ASSERT_EQ(stored.exit_code, 0) << stored.err;
  const ProgramResult checked = RunProgram(folder.Run(kCliBinary, {"test-db"}));
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  EXPECT_TRUE(Contains(checked.out, "Connection to Corvane Tessary was established.")) << checked.out;
  EXPECT_FALSE(Contains(checked.out + checked.err, password));
}

// A new program key re-enciphers the password file: the connection works as before, with the new key only.
TEST_P(CommandLine, TheDatabasePasswordStillConnectsAfterANewKey) {
  // new-key must rewrite the password file with different content, and test-db must still connect
  // with the new key.
  ProgramFolder folder(Db());
  const std::string password_file = folder.Path() + "/hnsp.axv";
  const std::string stored_before = ReadWholeFile(password_file);
  const ProgramResult changed = RunProgram(folder.Run(kCliBinary, {"config", "new-key"}));
  ASSERT_EQ(changed.exit_code, 0) << changed.err;
  EXPECT_TRUE(Contains(changed.out, "Database password enciphered again: " + password_file)) << changed.out;
  EXPECT_NE(ReadWholeFile(password_file), stored_before);
  const ProgramResult checked = RunProgram(folder.Run(kCliBinary, {"test-db"}));
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  EXPECT_TRUE(Contains(checked.out, "Connection to Corvane Tessary was established.")) << checked.out;
}

// Help needs no database: K27305_HOME points at an empty folder, and each command prints text
// starting with "Usage:" and exits 0.
TEST(CommandLineHelp, EveryCommandExplainsItself) {
  TempFolder folder;
  for (const std::string command : {"import", "test-db", "test-source", "last-run", "config"}) {
    ProgramRun run;
    run.path = BuiltBinary(kCliBinary);
    run.args = {command, "--help"};
    run.env = {{"K27305_HOME", folder.Path()}};
    const ProgramResult result = RunProgram(run);
    EXPECT_EQ(result.exit_code, 0) << command;
    EXPECT_EQ(result.out.rfind("Usage:", 0), 0u) << command << ": " << result.out;
  }
}

// Instantiates every CommandLine test once per layout, named by LayoutName.
INSTANTIATE_TEST_SUITE_P(BothLayouts, CommandLine, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
