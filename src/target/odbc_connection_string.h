#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace k27305 {

// Turns a connection string of the Tessary connection settings ("Provider=...;Data Source=...;...") into the
// ODBC connection string that opens the same connection:
//   Provider -> DRIVER={provider} (the provider setting names an ODBC driver or an odbcinst.ini alias),
//   Data Source -> SERVER (SQL Server, type 2) or DBQ (Oracle, type 1), Initial Catalog -> DATABASE,
//   User ID -> UID, Password -> PWD; "Persist Security Info", "OLE DB Services" and "Application Name" are
//   dropped; every other piece (the customization text) is kept as an ODBC keyword, in order, at the end.
std::string ToOdbcConnectionString(std::string_view connection_text, std::int16_t db_type);

}  // namespace k27305
