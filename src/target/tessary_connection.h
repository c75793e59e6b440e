#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "odbc/odbc_connection.h"
#include "target/connection_manager.h"

namespace k27305 {

// Program-wide Tessary state: the shared connection manager, the root connection, the database type read
// from the settings, and the write-as user for audit columns (set by the import run; empty for none).
struct TessaryState {
  std::unique_ptr<ConnectionManager> manager;
  std::unique_ptr<OdbcConnection> root;
  std::int16_t db_type = kDbTypeSqlServer;
  std::string write_as_user;
  // Every Tessary connection of the process is opened read-only (a reconciliation writes nothing).
  bool read_only = false;
};
TessaryState& AppTessary();

// Fills the manager from the six connection settings and stores the database type program-wide. False, with
// a log line naming the setting, when a setting is not a whole number; otherwise Init's result.
bool InitConnectionManager(ConnectionManager& manager);

// The connection-progress window, implemented by the main window. A process without one (the command line,
// the service) shows no progress window.
class ConnectionProgress {
 public:
  virtual ~ConnectionProgress() = default;
  // Shows the window without blocking and lets pending window messages run.
  virtual void ShowConnecting(std::string_view data_source) = 0;
  virtual void CloseConnecting() = 0;
  // Shows the window modally; it opens the connection (OpenListingProgress) while listing the progress
  // lines, and returns whether that succeeded, with the error text otherwise.
  virtual bool OpenModal(OdbcConnection& connection, std::string& errorText) = 0;
};
// Not owned; nullptr for none.
void SetConnectionProgress(ConnectionProgress* progress);
ConnectionProgress* CurrentConnectionProgress();

// The progress lines of opening a Tessary connection.
std::string ConnectingMessage(std::string_view data_source);
inline constexpr std::string_view kConnectedMessage = "Connection to Corvane Tessary was established.";

// "number - description" of a failure to open a connection; never holds the password.
std::string ConnectionErrorText(const std::exception& error);

// Opens a configured connection. The service opens it directly; an interactive process reports the two
// progress lines and shows the progress window (`owner`, else the registered one), modally when asked.
// Never throws: false with errorText "number - description".
bool OpenTessaryConnection(OdbcConnection& connection, std::string& errorText, bool modalProgress = false,
                           ConnectionProgress* owner = nullptr);

// The name for AUDITUSER columns: the write-as user when set, else "VIA_K27305".
std::string GetAuditUser();

}  // namespace k27305
