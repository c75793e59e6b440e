// What the connection, source and advanced dialogs store for what is typed, and how they refuse bad entries.

#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>

#include "settings_dialog_fixture.h"
#include "ui/common_config_advanced.h"
#include "ui/common_config_connection.h"
#include "ui/custom_config.h"

namespace k27305::testing {
namespace {

using SettingsFields = SettingsDialogTest;

TEST_F(SettingsFields, ConnectionDialogStoresCheckedEntries) {
  // From the cases: a database type caption is stored by its number, the driver text is trimmed,
  // empty or blank entries are refused, customisations need Keyword=value pairs separated by ';'
  // with braces allowing ';' inside a value, a password keyword is refused there, the connection
  // timeout is capped at 3600 and a negative command timeout becomes 0.
  CheckCases<CommonConfigConnection>({
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", "Oracle", "1", nullptr},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", "SQL Server", "2", nullptr},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", "  PostgreSQL Unicode ", "PostgreSQL Unicode",
       nullptr},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", "", nullptr,
       "Driver (CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER): enter a value."},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", "dbhost,1433", "dbhost,1433", nullptr},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", " ", nullptr,
       "Data source (CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE): enter a value."},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", "Port=5432;Encrypt={yes;no}",
       "Port=5432;Encrypt={yes;no}", nullptr},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", "Port=5432;pwd=secret", nullptr,
       "Customisations (CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS): the password does not "
       "belong "
       "here: enter it in the Password field, which keeps it protected."},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", "Port=5432;Encrypt", nullptr,
       "Customisations (CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS): use Keyword=value pairs "
       "separated by ';' (e.g. Port=1433;Encrypt=yes)."},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT", "5000", "3600", nullptr},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT", "ten", nullptr,
       "Connection timeout (s) (CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT): enter a whole number "
       "from 0 to "
       "3600."},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_COMMAND_TIMEOUT", "-5", "0", nullptr},
  });
}

TEST_F(SettingsFields, SourceDialogStoresCheckedEntries) {
  // A real file is written so the CA bundle case with an existing path is accepted;
  // "/no/such/ca.pem" is refused because no file is there.
  const std::string bundle = folder_.File("ca.pem");
  WriteWholeFile(bundle, "-----BEGIN CERTIFICATE-----\n");
  // From the cases: the address must be https, hold a '-' in its host and carry no user name or
  // password; the proxy takes host:port or an address with a scheme; an audit-user caption is
  // stored as its code, USERNAME or FIRSTLAST; a switch set off stores "FALSE"; the people field
  // takes only letters, digits and '_'.
  CheckCases<CustomConfig>({
      {"K27305\\NIMBRA_URL", "https://acme-eu.nimbra.example", "https://acme-eu.nimbra.example", nullptr},
      {"K27305\\NIMBRA_URL", "http://acme-eu.nimbra.example", nullptr,
       "Nimbra address (K27305\\NIMBRA_URL): enter the https address of your Nimbra tenant, e.g. "
       "https://yourutility-eu.nimbra.example."},
      {"K27305\\NIMBRA_URL", "https://acme.nimbra.example/x-y", nullptr,
       "Nimbra address (K27305\\NIMBRA_URL): the host name must hold a '-': the Nimbra services share the "
       "host "
       "name from the first '-' on."},
      {"K27305\\NIMBRA_URL", "https://user:pw@acme-eu.nimbra.example", nullptr,
       "Nimbra address (K27305\\NIMBRA_URL): enter the https address of your Nimbra tenant, e.g. "
       "https://yourutility-eu.nimbra.example."},
      {"K27305\\NIMBRA_USERNAME", "", nullptr, "User name (K27305\\NIMBRA_USERNAME): enter a value."},
      {"K27305\\IDENTITY_SERVER_4", "off", "FALSE", nullptr},
      {"K27305\\PROXY_SERVER", "proxy.example.local:8080", "proxy.example.local:8080", nullptr},
      {"K27305\\PROXY_SERVER", "http://proxy.example.local:8080", "http://proxy.example.local:8080", nullptr},
      {"K27305\\PROXY_SERVER", "proxy example", nullptr,
       "Proxy (K27305\\PROXY_SERVER): enter host:port (e.g. proxy.example.local:8080) or a proxy address "
       "such as "
       "http://proxy.example.local:8080."},
      {"K27305\\CA_BUNDLE", bundle.c_str(), bundle.c_str(), nullptr},
      {"K27305\\CA_BUNDLE", "/no/such/ca.pem", nullptr,
       "CA bundle (K27305\\CA_BUNDLE): there is no file /no/such/ca.pem."},
      {"K27305\\CONNECT_TO", "::127.0.0.1:8443;api-eu.x:443:10.0.0.5:443",
       "::127.0.0.1:8443;api-eu.x:443:10.0.0.5:443", nullptr},
      {"K27305\\CONNECT_TO", "127.0.0.1:8443", nullptr,
       "Connect to (K27305\\CONNECT_TO): enter HOST:PORT:CONNECT-HOST:CONNECT-PORT, several separated by ';' "
       "(e.g. "
       "::127.0.0.1:8443)."},
      {"K27305\\AUDITUSER", "User name (e.g. mlopez)", "USERNAME", nullptr},
      {"K27305\\AUDITUSER", "First and last name (e.g. Maria Lopez)", "FIRSTLAST", nullptr},
      {"K27305\\QUILLET", "off", "FALSE", nullptr},
      {"K27305\\QL-NIMBRA-UNF", "QL_PEOPLEUD2", "QL_PEOPLEUD2", nullptr},
      {"K27305\\QL-NIMBRA-UNF", "QL_PEOPLEUD1; drop", nullptr,
       "People field (K27305\\QL-NIMBRA-UNF): use letters, digits and '_' only."},
      {"K27305\\SCOPE", "", nullptr, "Scope (K27305\\SCOPE): enter a value."},
  });
}

TEST_F(SettingsFields, AdvancedDialogBringsNumbersIntoTheirRangesAndChecksTexts) {
  // From the cases: log level stays in 0..9 with 4.7 kept as 4; logs are kept 7..1000 days;
  // recovery attempts top out at 999 and seconds lie in 1..59; switches store YES or TRUE
  // depending on the key; a fixed date is stored month first; the facility is uppercased; the
  // output path gains a trailing '/'; the log size is at least 1024 and the status refresh at most
  // 99 seconds.
  CheckCases<CommonConfigAdvanced>({
      {"OPTIONS\\LOG_VERBOSITY", "12", "9", nullptr},
      {"OPTIONS\\LOG_VERBOSITY", "-3", "0", nullptr},
      {"OPTIONS\\LOG_VERBOSITY", "4.7", "4", nullptr},
      {"OPTIONS\\LOG_VERBOSITY", "abc", nullptr,
       "Log level (OPTIONS\\LOG_VERBOSITY): enter a whole number from 0 to 9."},
      {"OPTIONS\\KEEP_LOGS_FOR", "3", "7", nullptr},
      {"OPTIONS\\KEEP_LOGS_FOR", "5000", "1000", nullptr},
      {"OPTIONS\\KEEP_LOGS_FOR", "", nullptr,
       "Keep logs for (days) (OPTIONS\\KEEP_LOGS_FOR): enter a whole number from 7 to 1000."},
      {"OPTIONS\\ENCRYPT_PROTECT_CONFIG", "on", "YES", nullptr},
      {"SOURCE\\RECOVERY\\ATTEMPTS", "1000", "999", nullptr},
      {"SOURCE\\RECOVERY\\SECONDS", "0", "1", nullptr},
      {"TARGET\\RECOVERY\\ATTEMPTS", "0", "0", nullptr},
      {"TARGET\\RECOVERY\\SECONDS", "75", "59", nullptr},
      {"OPTIONS\\PERFORMANCE\\POLL_WAIT", "10000", "9999", nullptr},
      {"OPTIONS\\DONT_OVERWRITE_TESSARY", "on", "YES", nullptr},
      {"TARGET\\IGNORECASEDURINGMATCH\\ENABLED", "on", "TRUE", nullptr},
      {"OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE", "2020-04-01 08:30:00", "04-01-2020 08:30:00", nullptr},
      {"OPTIONS\\NOIU\\LIMITFACILITY", "northwtp", "NORTHWTP", nullptr},
      {"OPTIONS\\NOIU\\LIMITFACILITY", "north wtp", nullptr,
       "Limit to facility (OPTIONS\\NOIU\\LIMITFACILITY): use letters, digits and '_' only."},
      {"CSV\\CSV_OUT_PATH", "/var/lib/k27305/csv", "/var/lib/k27305/csv/", nullptr},
      {"CSV\\CSV_OUT_FILENAME", "results_{yyyy}{mm}{dd}.csv", "results_{yyyy}{mm}{dd}.csv", nullptr},
      {"CSV\\CSV_OUT_FILENAME", "../results.csv", nullptr,
       "Output file name (CSV\\CSV_OUT_FILENAME): enter a file name without a folder."},
      {"CSV\\CSV_EXP_URL", "https://acme.nimbra.test", nullptr,
       "Upload address (CSV\\CSV_EXP_URL): the host name must hold a '-': the Nimbra services share the host "
       "name "
       "from the first '-' on."},
      {"CSV\\CSV_EXP_PROXY", "proxy.local:3128", "proxy.local:3128", nullptr},
      {"OPTIONS\\INSTANCE_SERVICE_NAME", "k27305@north", "k27305@north", nullptr},
      {"OPTIONS\\INSTANCE_SERVICE_NAME", "--now", nullptr,
       "Service name (OPTIONS\\INSTANCE_SERVICE_NAME): enter a systemd service name: letters, digits and "
       "':_.@-', "
       "starting with a letter, digit or '_'."},
      {"OPTIONS\\REFRESH_LOGSIZE", "100", "1024", nullptr},
      {"OPTIONS\\REFRESH_STATUS_SECONDS", "120", "99", nullptr},
      {"OPTIONS\\SUPPORT\\UPDATES_URL", "ftp://support.corvane.com", nullptr,
       "Updates page (OPTIONS\\SUPPORT\\UPDATES_URL): enter a web address that starts with https:// or "
       "http://."},
      {"SOURCE\\CACHE\\LIMIT_BY_DAYS_SETPOINT", "-1", "0", nullptr},
      {"CORVANETESSARY\\G2_INDIRECT_TYPE", "on", "TRUE", nullptr},
  });
}

// A refused entry keeps every other entry of the same apply out of the configuration as well.
TEST_F(SettingsFields, ARefusedEntryStoresNothingAndShowsItsField) {
  ScriptedBoxes boxes;
  CommonConfigAdvanced dialog;
  // The stored attempts are kept so the test can show that the valid "3" was not stored.
  const std::string attempts = AppConfig().item("SOURCE\\RECOVERY\\ATTEMPTS");
  Enter(dialog, "SOURCE\\RECOVERY\\ATTEMPTS", "3");
  Enter(dialog, "OPTIONS\\SUPPORT\\RELEASE_NOTES_URL", "support.corvane.com");
  dialog.DispatchKey("save");
  EXPECT_EQ(AppConfig().item("SOURCE\\RECOVERY\\ATTEMPTS"), attempts);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].title, "Validation failed");
  // The dialog switches to the tab holding the refused field.
  EXPECT_EQ(dialog.Tabs()->tabText(dialog.Tabs()->currentIndex()).toStdString(), "Service");
  // The file lies in the fixture's fresh temp folder, so its absence shows that the failed save
  // wrote nothing.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(AppConfig().path())));
}

TEST_F(SettingsFields, FixedRangeMayNotEndBeforeItStarts) {
  ScriptedBoxes boxes;
  CommonConfigAdvanced dialog;
  Enter(dialog, "OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE", "2024-03-10 00:00:00");
  // An end one second before the start is refused; the box names the end field.
  Enter(dialog, "OPTIONS\\NOIU\\ASKFORDATES\\FIX_ENDDATE", "2024-03-09 23:59:59");
  dialog.DispatchKey("check");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].prompt,
            "Fixed end date (OPTIONS\\NOIU\\ASKFORDATES\\FIX_ENDDATE): the fixed range may not end before it "
            "starts.");
  // The start of the refused range is not stored either.
  EXPECT_NE(AppConfig().item("OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE"), "03-10-2024 00:00:00");
}

TEST_F(SettingsFields, SaveAppliesAndWritesTheFile) {
  ScriptedBoxes boxes;
  CommonConfigAdvanced dialog;
  Enter(dialog, "OPTIONS\\LOG_VERBOSITY", "3");
  dialog.DispatchKey("save");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].prompt, "Saved successfully");
  // The key's last segment becomes the element name in the written file.
  EXPECT_NE(ReadWholeFile(AppConfig().path()).find("<LOG_VERBOSITY>3</LOG_VERBOSITY>"), std::string::npos);
}

// A stored text that is not a date cannot be shown; the dialog says so instead of showing a made-up date.
TEST_F(SettingsFields, AStoredValueThatCannotBeShownIsReported) {
  // An unreadable date is stored before the dialog is built, so loading it fails in the
  // constructor.
  AppConfig().item("OPTIONS\\NOIU\\ASKFORDATES\\FIX_ENDDATE", "next tuesday");
  ScriptedBoxes boxes;
  CommonConfigAdvanced dialog;
  // Exactly one box is shown for the unreadable value.
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].prompt, "Failed to refresh UI from CONFIG");
}

}  // namespace
}  // namespace k27305::testing
