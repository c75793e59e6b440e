/*
 * Holds the program-wide connection state, fills a ConnectionManager from checked settings, and
 * opens connections with progress reporting that lets no exception escape. InitConnectionManager
 * reads the database type and the two timeouts as range-checked whole numbers and the text
 * settings as they are. It then records the type in AppTessary and applies its read-only flag to
 * the manager. OpenTessaryConnection uses the progress window passed in, else the registered one,
 * and closes a window it showed on both success and failure.
 */
#include "target/tessary_connection.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include "config/app_config.h"
#include "log/log_activity.h"
#include "odbc/odbc_error.h"
#include "util/process_flags.h"
#include "util/text.h"

namespace k27305 {
namespace {

// Not owned; set by SetConnectionProgress and used when no owner is passed.
ConnectionProgress* g_progress = nullptr;

constexpr std::string_view kDbTypeKey = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE";
constexpr std::string_view kProviderKey = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER";
constexpr std::string_view kDataSourceKey = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE";
constexpr std::string_view kCustomizationsKey = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS";
constexpr std::string_view kTimeoutKey = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT";
constexpr std::string_view kCommandTimeoutKey = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_COMMAND_TIMEOUT";

// The whole number held by a setting, within [low, high]; throws std::invalid_argument naming the key.
std::int64_t WholeNumberInRange(std::string_view key, std::int64_t low, std::int64_t high) {
  const std::string text = AppConfig().item(key);
  const std::string_view trimmed = TrimmedView(text, " ");
  std::int64_t number = 0;
  // Blanks are trimmed first and the parse must consume all that is left. For example, " 30 "
  // gives 30, while "30s", "" and "+5" throw, and "-1" throws for a timeout because its low bound
  // is 0.
  const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
  if (trimmed.empty() || result.ec != std::errc() || result.ptr != trimmed.data() + trimmed.size() ||
      number < low || number > high) {
    throw std::invalid_argument("the setting " + std::string(key) + " is not a whole number from " +
                                std::to_string(low) + " to " + std::to_string(high) + ": '" + text + "'");
  }
  return number;
}

}  // namespace

TessaryState& AppTessary() {
  // Function-local static: created on the first call, one per process.
  static TessaryState state;
  return state;
}

bool InitConnectionManager(ConnectionManager& manager) {
  try {
    // The database type must fit in int16 before it is narrowed.
    const auto db_type = static_cast<std::int16_t>(WholeNumberInRange(
        kDbTypeKey, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
    const std::string provider = AppConfig().item(kProviderKey);
    const std::string data_source = AppConfig().item(kDataSourceKey);
    const std::string customization = AppConfig().item(kCustomizationsKey);
    const auto timeout = static_cast<std::int32_t>(
        WholeNumberInRange(kTimeoutKey, 0, std::numeric_limits<std::int32_t>::max()));
    const auto command_timeout = static_cast<std::int32_t>(
        WholeNumberInRange(kCommandTimeoutKey, 0, std::numeric_limits<std::int32_t>::max()));
    const bool ok =
        manager.Init(db_type, provider, data_source, customization, false, timeout, command_timeout);
    // The type is stored even when Init returns false.
    AppTessary().db_type = db_type;
    manager.ReadOnly(AppTessary().read_only);
    return ok;
  } catch (const std::exception& error) {
    LogActivity(std::string("InitConnectionManager() failed: ") + error.what(), 0);
    return false;
  }
}

void SetConnectionProgress(ConnectionProgress* progress) { g_progress = progress; }
ConnectionProgress* CurrentConnectionProgress() { return g_progress; }

std::string ConnectingMessage(std::string_view data_source) {
  return "Connecting to Corvane Tessary server '" + std::string(data_source) + "' ...";
}

std::string ConnectionErrorText(const std::exception& error) {
  // ODBC errors give their own number and description; any other error is reported with number 0.
  if (const auto* odbc = dynamic_cast<const OdbcError*>(&error)) return odbc->NumberDescription();
  return std::string("0 - ") + error.what();
}

bool OpenTessaryConnection(OdbcConnection& connection, std::string& errorText, bool modalProgress,
                           ConnectionProgress* owner) {
  errorText.clear();
  ConnectionProgress* progress = owner != nullptr ? owner : CurrentConnectionProgress();
  bool window_shown = false;
  try {
    // The service skips logging and the progress window. An open failure still ends in the catch.
    if (AppFlags().IsNTService) {
      connection.Open();
      return true;
    }
    // The modal path hands the whole open to the window and returns its result; nothing is logged
    // here.
    if (modalProgress && progress != nullptr) return progress->OpenModal(connection, errorText);
    LogActivity(ConnectingMessage(connection.DataSource()), 0);
    if (progress != nullptr) {
      progress->ShowConnecting(connection.DataSource());
      window_shown = true;
    }
    connection.Open();
    if (window_shown) progress->CloseConnecting();
    // Reset after the close, so that a later throw does not close the window a second time.
    window_shown = false;
    LogActivity(kConnectedMessage, 0);
    return true;
  } catch (const std::exception& error) {
    errorText = ConnectionErrorText(error);
  } catch (...) {
    errorText = "0 - unknown failure";
  }
  if (window_shown) {
    // Errors from closing after a failure are swallowed, so the function still returns false with
    // the open error's text.
    try {
      progress->CloseConnecting();
    } catch (...) {
    }
  }
  return false;
}

std::string GetAuditUser() {
  const std::string& user = AppTessary().write_as_user;
  if (!user.empty()) return user;
  // Without a write-as user, the name is built from the product number.
  return "VIA_K" + std::string(kProductNumber);
}

}  // namespace k27305
