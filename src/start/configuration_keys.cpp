/*
 * Defines the program's configuration keys with their default values. Each group of keys is kept
 * as a table of key and default pairs and defined in table order, so a parent key such as
 * "OPTIONS" always comes before its children. DefineConfigurationTree calls the groups in a fixed
 * order, with the source-to-target map and the unit-conversion tree between the program options
 * and the target options. Date defaults are computed from the clock that is passed in.
 */
#include "start/configuration_keys.h"

#include <string>

#include "config/qen_configuration.h"
#include "import/common_rivn_navigator.h"
#include "start/program_identity.h"
#include "target/common_unit_convert.h"

namespace k27305 {
namespace {

// One key and its default text. Both are views, so the text they point to must outlive the
// DefineAll call that uses them.
struct KeyDefault {
  std::string_view key;
  std::string_view value;
};

// The auto parameter lets tables of any length be passed. Each entry goes to DefineTree in table
// order.
void DefineAll(QENConfiguration& config, const auto& keys) {
  for (const KeyDefault& entry : keys) config.DefineTree(entry.key, entry.value);
}

}  // namespace

void DefineProgramOptionKeys(QENConfiguration& config, const Clock& clock) {
  // The clock is read once, so the three date defaults all come from the same instant.
  const DateTime now = clock.Now();
  // This is the date part of now moved back one day. The variable names it midnight of the day
  // before, whereas day_ago keeps the time of day. For a now of 14:30:00, day_ago is 14:30:00 on
  // the previous day.
  const std::string yesterday_midnight = now.DateOnly().AddDays(-1).Format(kConfigDatePattern);
  const std::string day_ago = now.AddDays(-1).Format(kConfigDatePattern);
  const std::string now_text = now.Format(kConfigDatePattern);

  // Three entries are views into the local date strings above. Those strings stay alive until
  // DefineAll returns at the end of this function.
  const KeyDefault keys[] = {
      {"OPTIONS", ""},
      {"OPTIONS\\INSTANCE_SERVICE_NAME", kProgramTitle},
      {"OPTIONS\\REFRESH_STATUS_SECONDS", "1"},
      {"OPTIONS\\REFRESH_LOG_SECONDS", "2"},
      {"OPTIONS\\REFRESH_LOGSIZE", "4096"},
      {"OPTIONS\\LOG_VERBOSITY", "0"},
      {"OPTIONS\\KEEP_LOGS_FOR", "30"},
      {"OPTIONS\\ENCRYPT_PROTECT_CONFIG", "NO"},
      {"OPTIONS\\PASSWORD_PROTECT_CONFIG", "NO"},
      {"OPTIONS\\PASSWORD_PROTECT_CONFIG_PASSWORD", "58203"},
      {"OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT", "NO"},
      {"OPTIONS\\DONT_OVERWRITE_TESSARY", "NO"},
      {"OPTIONS\\SKIP_UNCHANGED_VALUES", "NO"},
      {"OPTIONS\\UPDATE_QUILLET", "NO"},
      {"OPTIONS\\AUTOMATED_IMPORT", ""},
      {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE", ""},
      {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\DAILY", "YES"},
      {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\DAILY_HOUR", "0"},
      {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\DAILY_MINUTE", "1"},
      {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\HOURLY", "NO"},
      {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\HOURLY_MINUTE", "1"},
      {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\MINUTELY", "NO"},
      {"OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\MINUTELY_MINUTE", "10"},
      {"OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST", "YES"},
      {"OPTIONS\\AUTOMATED_IMPORT\\REAL_OPERATION_MODE", "YES"},
      {"OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", yesterday_midnight},
      {"OPTIONS\\AUTOMATED_IMPORT\\STARTDATE_SHIFT_MINUTE", "0"},
      {"OPTIONS\\PERFORMANCE\\THROTTLE", "FALSE"},
      {"OPTIONS\\PERFORMANCE\\POLL_WAIT", "500"},
      {"OPTIONS\\PERFORMANCE\\MSG_BEFORE", "TRUE"},
      {"OPTIONS\\PERFORMANCE\\MSG_AFTER", "TRUE"},
      {"OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI", "FALSE"},
      {"OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE", day_ago},
      {"OPTIONS\\NOIU\\ASKFORDATES\\FIX_ENDDATE", now_text},
      {"OPTIONS\\NOIU\\LIMITFACILITY", ""},
      // The maker's pages that the window's Support menu opens in the browser.
      {"OPTIONS\\SUPPORT", ""},
      {"OPTIONS\\SUPPORT\\RELEASE_NOTES_URL", "https://support.corvane.com/k27305/release-notes"},
      {"OPTIONS\\SUPPORT\\UPDATES_URL", "https://support.corvane.com/k27305/updates"},
      // When `k27305 status` warns or turns critical, and the service's metrics file (none by default).
      {"OPTIONS\\MONITORING", ""},
      {"OPTIONS\\MONITORING\\WARNING_PERIODS", "2"},
      {"OPTIONS\\MONITORING\\CRITICAL_PERIODS", "3"},
      {"OPTIONS\\MONITORING\\FAILED_RUN", "CRITICAL"},
      {"OPTIONS\\MONITORING\\SERVICE_EXPECTED", "YES"},
      {"OPTIONS\\MONITORING\\METRICS_FILE", ""},
      {"SOURCE", ""},
      {"SOURCE\\RECOVERY", ""},
      {"SOURCE\\RECOVERY\\ATTEMPTS", "6"},
      {"SOURCE\\RECOVERY\\SECONDS", "10"},
      {"SOURCE\\STATICCOMMONIMPORT", "FALSE"},
      {"SOURCE\\CACHE", ""},
      {"SOURCE\\CACHE\\ENABLED", "FALSE"},
      {"SOURCE\\CACHE\\LIMIT_BY_DATAPOINTS", "TRUE"},
      {"SOURCE\\CACHE\\LIMIT_BY_DAYS", "TRUE"},
      {"SOURCE\\CACHE\\LIMIT_BY_BYTES", "TRUE"},
      {"SOURCE\\CACHE\\LIMIT_BY_DATAPOINTS_SETPOINT", "60480"},
      {"SOURCE\\CACHE\\LIMIT_BY_DAYS_SETPOINT", "14"},
      {"SOURCE\\CACHE\\LIMIT_BY_BYTES_SETPOINT", "483840"},
      {"TARGET", ""},
      {"TARGET\\RECOVERY", ""},
      {"TARGET\\RECOVERY\\ATTEMPTS", "6"},
      {"TARGET\\RECOVERY\\SECONDS", "10"},
      {"CORVANETESSARY", ""},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE", "2"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER", "SQLNCLI11"},
      // The SQL Server instance qensql on this machine.
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE", "localhost\\qensql"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS", ""},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT", "15"},
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_COMMAND_TIMEOUT", "30"},
      // Used when no password file is present; may hold the protected form of a password.
      {"CORVANETESSARY\\CORVANETESSARY_CONNECTION_DEFAULT_PASSWORD", "qenpw"},
      {"CORVANETESSARY\\G2_SERVER_INTERFACE_ID", "0"},
      {"CORVANETESSARY\\G2_INDIRECT_TYPE", "FALSE"},
      {"CORVANETESSARY\\STOREONSTOPDATE", "NO"},
      {"CSV", ""},
      {"CSV\\CSV_OUTPUT", "NO"},
      {"CSV\\CSV_OUT_PATH", ""},
      {"CSV\\CSV_OUT_FILENAME", ""},
      {"CSV\\CSV_OUT_OVERWRITE", "NO"},
      {"CSV\\CSV_OUT_SCADA_STAT", "NO"},
      {"CSV\\CSV_INPUT", "NO"},
      {"CSV\\CSV_IN_PATH", ""},
      {"CSV\\CSV_IN_FILENAME", ""},
      {"CSV\\CSV_EXPORT", "NO"},
      {"CSV\\CSV_EXP_URL", ""},
      {"CSV\\CSV_EXP_USER", ""},
      {"CSV\\CSV_EXP_PWD", ""},
      {"CSV\\CSV_EXP_PROXY", ""},
      {"CSV\\CSV_EXP_PLANT", ""},
      {"CSV\\CSV_EXP_PLANT_ID", ""},
  };
  // Defines every program option in the order of the table above.
  DefineAll(config, keys);
}

// The two target flags are set one by one, with no table.
void DefineTargetOptionKeys(QENConfiguration& config) {
  config.DefineTree("TARGET\\COMMENTWRITER\\ENABLED", "TRUE");
  config.DefineTree("TARGET\\IGNORECASEDURINGMATCH\\ENABLED", "FALSE");
}

// The source settings come first, then the additional-information columns, then the OAuth and
// transport settings. Each group is defined in that order.
void DefineSourceKeys(QENConfiguration& config) {
  const KeyDefault keys[] = {
      {"K27305", ""},
      // A test tenant; the shared host part starts at the first "-".
      {"K27305\\NIMBRA_URL", "https://tenant-test.nimbra.example"},
      {"K27305\\NIMBRA_USERNAME", ""},
      {"K27305\\NIMBRA_PWD", ""},
      {"K27305\\AUDITUSER", "FIRSTLAST"},
      {"K27305\\QUILLET", "TRUE"},
      {"K27305\\QL-NIMBRA-UNF", "QL_PEOPLEUD1"},
      {"K27305\\PROXY_SERVER", ""},
      {"K27305\\IDENTITY_SERVER_4", "TRUE"},
  };
  DefineAll(config, keys);
  // Numbering starts at 1 and includes kAdditionalInfoColumns. With 20 columns this defines
  // AI_COL1 to AI_COL20, and there is no AI_COL0.
  for (int n = 1; n <= kAdditionalInfoColumns; ++n) {
    config.DefineTree("K27305\\AI_COL" + std::to_string(n), "");
  }
  // The OAuth client of the sign-in and the upload, and the transport settings for corporate CAs and
  // staging hosts (a curl --connect-to mapping).
  const KeyDefault transport[] = {
      {"K27305\\CLIENT_ID", "TessaryARTInterface"},
      {"K27305\\CLIENT_SECRET", "5C81D2A0-3B7E-4F19-A6D4-92E07B3C1F58"},
      {"K27305\\SCOPE", "DORuvadiVUD"},
      {"K27305\\CA_BUNDLE", ""},
      {"K27305\\CONNECT_TO", ""},
      {"K27305\\MAX_ANSWER_BYTES", "1073741824"},
  };
  // The MAX_ANSWER_BYTES default text is 1073741824, which is 2^30. That equals
  // kDefaultMaxAnswerBytes and lies within the range MaxAnswerBytesSetting accepts, so an
  // untouched setting gives the same cap as the fallback. The key is spelled here as a literal,
  // not as kMaxAnswerBytesKey, so the two must be kept equal by hand.
  DefineAll(config, transport);
}

// Calls the groups in the order the header requires. The two DefineTree calls of the navigator and
// the unit converter sit between the program options and the target options.
void DefineConfigurationTree(QENConfiguration& config, const Clock& clock) {
  DefineProgramOptionKeys(config, clock);
  CommonRIVNnavigator::DefineTree(config);
  CommonUnitConvert::DefineTree(config);
  DefineTargetOptionKeys(config);
  DefineSourceKeys(config);
}

}  // namespace k27305
