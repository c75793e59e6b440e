/*
 * Opens the root connection through a ConnectionManager filled either from the configuration or
 * from dialog settings. The outcome is reported as a RootConnectResult, which
 * ShowRootConnectFailure turns into a message box. Both ConnectToRoot forms end in OpenRoot, which
 * configures the connection for the root schema and opens it with the non-modal progress path. The
 * file also lists this product's collectors from the root connection.
 */
#include "target/root_connect.h"

#include <utility>

#include "log/qen_msg_box_handler.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "target/connection_manager.h"
#include "target/tessary_connection.h"
#include "util/text.h"

namespace k27305 {

namespace {

RootConnectResult OpenRoot(OdbcConnection& root, ConnectionManager& manager) {
  // The manager configures `root` before it is opened. The manager is local and ends with the
  // calling ConnectToRoot.
  manager.ConfigCnn4QENROOT(root);
  RootConnectResult result;
  // On failure, error_text already holds "number - description" from OpenTessaryConnection.
  if (!OpenTessaryConnection(root, result.error_text, false))
    result.failure = RootConnectResult::Failure::kConnect;
  return result;
}

}  // namespace

RootConnectResult ConnectToRoot(OdbcConnection& root) {
  ConnectionManager manager;
  // A settings failure carries no error text; InitConnectionManager logs the reason instead.
  if (!InitConnectionManager(manager)) return {RootConnectResult::Failure::kSettings, {}};
  return OpenRoot(root, manager);
}

RootConnectResult ConnectToRoot(OdbcConnection& root, const RootConnectionSettings& settings,
                                std::string password) {
  // The given password goes to the manager instead of the configured one. The other Init arguments
  // follow InitConnectionManager.
  ConnectionManager manager(std::move(password));
  if (!manager.Init(settings.db_type, settings.provider, settings.data_source, settings.customization, false,
                    settings.timeout_seconds, settings.command_timeout_seconds)) {
    return {RootConnectResult::Failure::kSettings, {}};
  }
  return OpenRoot(root, manager);
}

void ShowRootConnectFailure(const RootConnectResult& result) {
  if (result.failure == RootConnectResult::Failure::kSettings) {
    AppMsgBox().QenMsgBox("Unable to init Corvane Tessary Connection Manager", kMbOk | kMbIconExclamation);
  } else if (result.failure == RootConnectResult::Failure::kConnect) {
    AppMsgBox().QenMsgBox("Failed to connect to Corvane Tessary\r\nError :" + result.error_text,
                          kMbOk | kMbIconExclamation);
  }
}

std::vector<ProductCollector> ReadProductCollectors(OdbcConnection& root) {
  OdbcStatement query(
      root, "select interface_id, name, lu_version from g2_server where lu_id=? order by lower(name)", false);
  query.AddParameter(DbType::kInteger);
  // The product number text is parsed to an integer to bind as the lu_id parameter.
  query.SetValue(0, std::int64_t{std::stoll(std::string(kProductNumber))});
  std::vector<ProductCollector> collectors;
  for (OdbcRecordset rows = query.ExecuteQuery(); !rows.Eof(); rows.MoveNext()) {
    // Rows whose id is not a number are skipped. The id is read as a double and truncated to
    // int32.
    const std::optional<double> id = ColumnNumber(rows.Value(std::size_t{0}));
    if (!id) continue;
    collectors.push_back({static_cast<std::int32_t>(*id),
                          Trimmed(ColumnText(rows.Value(std::size_t{1}), "name")),
                          Trimmed(ColumnText(rows.Value(std::size_t{2}), "lu_version"))});
  }
  return collectors;
}

}  // namespace k27305
