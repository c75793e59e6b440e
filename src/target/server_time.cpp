/*
 * Estimates the server's clock offset by calling GETSERVERTIME and comparing its output with the
 * local midpoint of the call. The form without arguments uses the program-wide root connection.
 */
#include "target/server_time.h"

#include "odbc/odbc_statement.h"
#include "target/tessary_connection.h"
#include "util/time_utils.h"

namespace k27305 {

bool SyncServerTime(OdbcConnection& connection, const Clock& clock) {
  try {
    OdbcStatement call = connection.Prepare("{call GETSERVERTIME(?)}");
    const std::size_t date_out = call.AddParameter(DbType::kDateTime, ParamDirection::kOutput);
    const DateTime before = clock.Now();
    call.Execute();
    const DateTime after = clock.Now();
    const auto server = call.Date(date_out);
    if (!server) return false;
    // The server read its clock somewhere within the call; its middle is the best local counterpart.
    const DateTime local = before.AddSeconds(SecondsBetween(after, before) / 2);
    SetServerOffsetSeconds(SecondsBetween(*server, local));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SyncServerTime() {
  OdbcConnection* root = AppTessary().root.get();
  if (root == nullptr || !root->IsOpen()) return false;
  return SyncServerTime(*root);
}

}  // namespace k27305
