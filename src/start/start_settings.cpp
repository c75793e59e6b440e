/*
 * Turns configuration texts into the effective log, encryption and CSV settings, and pushes them
 * into the log and the process flags. The two numeric settings share one rule: parse, round, then
 * clamp. The effective number is written back into the configuration, so later reads and the dump
 * show the value actually in force.
 */
#include "start/start_settings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "config/qen_configuration.h"
#include "config/secrets.h"
#include "log/qen_logger_txt.h"
#include "util/number_text.h"
#include "util/process_flags.h"
#include "util/text.h"

namespace k27305 {
namespace {

int ClampedWholeNumber(std::string_view text, int low, int high, int fallback) {
  const std::optional<double> value = ParseDouble(text);
  // Text that is not a number, including empty text, gives the fallback rather than a clamped
  // value.
  if (!value) return fallback;
  // Rounds half to even, as a whole-number conversion of the setting always did.
  const double rounded = std::nearbyint(*value);
  // The clamp is applied to the double before the cast, so a value like 1e12 becomes `high`
  // instead of overflowing int. For verbosity, "2.5" rounds to 2 and "12" becomes 9.
  return static_cast<int>(std::clamp(rounded, static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

int LogVerbosityFromText(std::string_view text) { return ClampedWholeNumber(text, 0, 9, 0); }

// Examples: "3" gives 7, "1500" gives 1000, and "abc" gives 30.
int KeepLogsForFromText(std::string_view text) { return ClampedWholeNumber(text, 7, 1000, 30); }

int ApplyLogVerbosity(QENConfiguration& config, QENLoggerTXT& log) {
  const int level = LogVerbosityFromText(config.item(kLogVerbosityKey));
  config.item(kLogVerbosityKey, std::to_string(level));
  log.Verbosity(level);
  log.AssertVerbosity();
  return level;
}

int ApplyLogRetention(QENConfiguration& config, QENLoggerTXT& log) {
  const int days = KeepLogsForFromText(config.item(kKeepLogsForKey));
  config.item(kKeepLogsForKey, std::to_string(days));
  log.LSM_Init(days);
  // Retention is initialised with the clamped number of days and then run once, here at start-up.
  log.LSM_Run();
  return days;
}

bool EncryptionRequested(const QENConfiguration& config) {
  // Case-insensitive, so "yes" also turns encryption on. The CSV switches below, by contrast, need
  // exactly "YES".
  return UpperAscii(config.item(kEncryptConfigKey)) == "YES";
}

void ReadCsvFlags(const QENConfiguration& config, ProcessFlags& flags, QENLoggerTXT* log) {
  const auto is_yes = [&config](std::string_view key) { return config.item(key) == "YES"; };
  flags.CsvOutputMode = is_yes("CSV\\CSV_OUTPUT");
  flags.CsvInputMode = is_yes("CSV\\CSV_INPUT");
  flags.CsvOutPath = config.item("CSV\\CSV_OUT_PATH");
  flags.CsvOutFileName = config.item("CSV\\CSV_OUT_FILENAME");
  flags.CsvOutOverwrite = is_yes("CSV\\CSV_OUT_OVERWRITE");
  flags.CsvOutScadaStat = is_yes("CSV\\CSV_OUT_SCADA_STAT");
  flags.CsvInPath = config.item("CSV\\CSV_IN_PATH");
  flags.CsvInFileName = config.item("CSV\\CSV_IN_FILENAME");
  flags.CsvExport = is_yes("CSV\\CSV_EXPORT");
  flags.CsvExpUrl = config.item("CSV\\CSV_EXP_URL");
  flags.CsvExpUser = config.item("CSV\\CSV_EXP_USER");
  flags.CsvExpProxy = config.item("CSV\\CSV_EXP_PROXY");
  flags.CsvExpPlant = config.item("CSV\\CSV_EXP_PLANT");
  flags.CsvExpPlantId = config.item("CSV\\CSV_EXP_PLANT_ID");

  const std::string stored = config.item("CSV\\CSV_EXP_PWD");
  // Cleared first, so an empty or unrevealable stored value never leaves an earlier password in
  // the flags.
  flags.CsvExpPwd.clear();
  if (stored.empty()) return;
  // A stored value that SecretSettingValue cannot reveal leaves the password empty. The note is
  // skipped when no log is passed.
  if (std::optional<std::string> plain = SecretSettingValue(stored)) {
    flags.CsvExpPwd = std::move(*plain);
  } else if (log != nullptr) {
    log->WriteLog(
        "CSV\\CSV_EXP_PWD holds a password stored under another cipher key; the upload password is left "
        "empty until it is set again.",
        0);
  }
}

}  // namespace k27305
