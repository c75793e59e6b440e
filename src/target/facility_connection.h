#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "odbc/odbc_connection.h"

namespace k27305 {

class ConnectionManager;

// Opens a connection to a facility's schema through a filled connection manager. None, with the reason in
// `error_text`, when the connection cannot be opened.
std::optional<OdbcConnection> OpenFacilityConnection(ConnectionManager& manager, std::string_view facility,
                                                     std::string& error_text);

// Opens a connection to a facility's schema through a freshly filled connection manager. None, with the
// reason in `error_text`, when the manager cannot be filled or the connection cannot be opened.
std::optional<OdbcConnection> OpenFacilityConnection(std::string_view facility, std::string& error_text);

}  // namespace k27305
