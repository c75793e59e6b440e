#pragma once

#include <string_view>

namespace k27305 {

class QENConfiguration;
class QENLoggerTXT;
struct ProcessFlags;

inline constexpr std::string_view kLogVerbosityKey = "OPTIONS\\LOG_VERBOSITY";
inline constexpr std::string_view kKeepLogsForKey = "OPTIONS\\KEEP_LOGS_FOR";
inline constexpr std::string_view kEncryptConfigKey = "OPTIONS\\ENCRYPT_PROTECT_CONFIG";

// The log level of a setting text: a number, rounded to the nearest whole number and clamped to 0..9;
// anything else gives 0.
int LogVerbosityFromText(std::string_view text);
// The days that log files are kept: a number, rounded and clamped to 7..1000; anything else gives 30.
int KeepLogsForFromText(std::string_view text);

// Reads the log level from the configuration, writes the effective value back, sets it on the log and
// announces it there. Returns the level.
int ApplyLogVerbosity(QENConfiguration& config, QENLoggerTXT& log);
// Reads the retention days, writes the effective value back, starts log retention and runs it once.
int ApplyLogRetention(QENConfiguration& config, QENLoggerTXT& log);
// Whether the configuration asks for its data to be stored enciphered ("YES" in any case).
bool EncryptionRequested(const QENConfiguration& config);

// Fills the CSV flags and values from the configuration. Switches are on only for the exact text "YES".
// The upload password is revealed from its stored form; a value that is not a stored form gives an empty
// password and a note in `log` (when given).
void ReadCsvFlags(const QENConfiguration& config, ProcessFlags& flags, QENLoggerTXT* log);

}  // namespace k27305
