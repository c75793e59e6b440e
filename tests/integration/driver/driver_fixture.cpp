/*
 * Implements the shared test support. ScriptedInteraction answers the driver's questions from
 * preset fields and counts each call. SetUpProgram and TearDownProgram set and reset the
 * process-wide configuration, flags, message box and log. LogMessages, Logged and LoggedPart read
 * the current log file back from disk and drop each line's time-stamp prefix.
 */
#include "driver_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "config/app_config.h"
#include "log/app_log.h"
#include "log/qen_msg_box_handler.h"
#include "support/program_setup.h"
#include "start/configuration_keys.h"
#include "target/database_password.h"
#include "util/process_flags.h"

namespace k27305::testing {

// Attempts are counted from 1: attempt n returns credentials[n-1]. An attempt below 1 or past the
// end returns nullopt, which the tests use as cancelling; for example, with two scripted answers
// attempt 3 returns nullopt. The counter grows even then.
std::optional<SuperUserCredentials> ScriptedInteraction::AskSuperUserCredentials(int attempt) {
  ++credential_questions;
  if (attempt < 1 || static_cast<std::size_t>(attempt) > credentials.size()) return std::nullopt;
  return credentials[static_cast<std::size_t>(attempt) - 1];
}

VariablePick ScriptedInteraction::PickVariables(const CommonVarGatherer&) {
  ++pick_questions;
  return pick;
}

// Keeps the question so a test can inspect it (for example its utc flag); an empty range means the
// picker was cancelled.
std::optional<ImportDateRange> ScriptedInteraction::PickDateRange(const DateRangeQuestion& question) {
  ++date_questions;
  last_date_question = question;
  return range;
}

// The listed values are written after the tree is defined, so they replace whatever the tree holds
// for those keys.
void SetUpProgram(const std::string& program_folder) {
  QENConfiguration& config = AppConfig();
  DefineConfigurationTree(config, DefaultClock());
  config.DefineTree(kDefaultDatabasePasswordKey, "");
  const std::pair<std::string_view, std::string> settings[] = {
      {"CORVANETESSARY\\G2_INDIRECT_TYPE", "FALSE"},
      {"OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT", "NO"},
      {"OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI", "FALSE"},
      {"OPTIONS\\NOIU\\LIMITFACILITY", ""},
      {"OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", "01-01-2024 00:00:00"},
  };
  for (const auto& [key, value] : settings) config.item(key, value);
  // Resetting the flags first clears IsNTService, which makes the run interactive, before the
  // program folder is set.
  AppFlags() = ProcessFlags{};
  AppFlags().ProgramFolder = program_folder;
  AppMsgBox().LogHandler(&AppLog());
  AppMsgBox().SilentOperation(true);
  AppLog().LogPath(program_folder);
  AppLog().BufferLength(1);
  AppLog().Verbosity(9);
  AppLog().Enabled(true);
}

// Configuration values are not reset here; the next SetUpProgram defines the tree and its values
// again.
void TearDownProgram() {
  AppFlags() = ProcessFlags{};
  AppLog().closeLog();
  AppLog().Enabled(false);
  AppLog().Verbosity(0);
}

void DriverTest::SetUp() {
  SetUpProgram(folder_.Path());
  UseDatabase(Db());
}

void SetOption(std::string_view key, std::string_view value) { AppConfig().item(key, value); }

// Splits the file on CRLF and keeps the text after the first " : " of each line, so "stamp : Found
// 24 ..." becomes "Found 24 ...". Lines without that separator are kept whole. A trailing CRLF
// moves start to text.size() and adds no empty message.
std::vector<std::string> LogMessages() {
  std::vector<std::string> messages;
  const std::string text = ReadWholeFile(AppLog().CurrentFileName());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const std::size_t separator = line.find(" : ");
    messages.push_back(separator == std::string::npos ? line : line.substr(separator + 3));
    start = end + 2;
  }
  return messages;
}

// The mark is a message count taken by LogMark, so the search starts at that index. A mark beyond
// the current count returns false, and only a whole-message match counts.
bool Logged(std::string_view message, std::size_t mark) {
  const std::vector<std::string> messages = LogMessages();
  if (mark > messages.size()) return false;
  return std::find(messages.begin() + static_cast<std::ptrdiff_t>(mark), messages.end(), message) !=
         messages.end();
}

// Substring match from index mark onward; a mark at or past the end finds nothing.
bool LoggedPart(std::string_view part, std::size_t mark) {
  const std::vector<std::string> messages = LogMessages();
  for (std::size_t i = mark; i < messages.size(); ++i) {
    if (messages[i].find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace k27305::testing
