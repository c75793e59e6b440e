/*
 * Opens an ODBC connection to one facility's schema: the connection manager configures a
 * connection for the facility, and the connection is then opened. The second overload first fills
 * a manager of its own. Either way, failure gives none, with the reason in error_text.
 */
#include "target/facility_connection.h"

#include "target/connection_manager.h"
#include "target/tessary_connection.h"

namespace k27305 {

std::optional<OdbcConnection> OpenFacilityConnection(ConnectionManager& manager, std::string_view facility,
                                                     std::string& error_text) {
  OdbcConnection connection;
  manager.ConfigCnn4FACILITY(connection, facility);
  if (!OpenTessaryConnection(connection, error_text)) return std::nullopt;
  // The configured connection is handed back only once it is open.
  return connection;
}

std::optional<OdbcConnection> OpenFacilityConnection(std::string_view facility, std::string& error_text) {
  ConnectionManager manager;
  // The manager lives only for this call and is filled anew each time.
  if (!InitConnectionManager(manager)) {
    error_text = "Unable to init Corvane Tessary Connection Manager";
    return std::nullopt;
  }
  return OpenFacilityConnection(manager, facility, error_text);
}

}  // namespace k27305
