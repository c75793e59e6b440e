#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/odbc_keywords.h"

namespace k27305 {

// The values a Tessary connection is opened with, each as it is, before any quoting.
struct ConnectionValues {
  std::string provider;     // an ODBC driver name or an odbcinst.ini alias
  std::string data_source;  // the server (SQL Server) or net service name (Oracle)
  std::string catalog;      // the database (SQL Server); empty for Oracle
  std::string user;
  std::string password;
  std::string customization;  // the customization text: ODBC keywords of the user's own, kept as written
};

// The ODBC connection string of the values: DRIVER={provider}, SERVER (SQL Server, type 2) or DBQ (Oracle,
// type 1), DATABASE (SQL Server), UID and PWD, then the customization text as it is.
std::string ToOdbcConnectionString(const ConnectionValues& values, std::int16_t db_type);

}  // namespace k27305
