#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// A value as an ODBC connection string carries it: in braces, with a "}" inside doubled, when it holds
// ";", "{", "}" or "=" or starts or ends with a blank, so that it can never add or change a keyword.
std::string OdbcQuotedValue(std::string_view value);

// The ODBC connection string of the values: DRIVER={provider}, SERVER (SQL Server, type 2) or DBQ (Oracle,
// type 1), DATABASE (SQL Server), UID and PWD, then the customization text as it is.
std::string ToOdbcConnectionString(const ConnectionValues& values, std::int16_t db_type);

// One keyword of an ODBC connection string with its value, braces removed and doubled "}" undone.
struct OdbcKeyword {
  std::string keyword;  // as written, trimmed
  std::string value;
  bool operator==(const OdbcKeyword&) const = default;
};

// The keywords of a connection string in order, read by the ODBC rules: "keyword=value" pairs separated by
// ";", a value in braces running to its closing brace (a "}}" inside stands for one "}").
std::vector<OdbcKeyword> ParseOdbcConnectionString(std::string_view connection_string);

// The value of the first `keyword` (any case) of a connection string; empty when there is none.
std::string OdbcConnectionStringValue(std::string_view connection_string, std::string_view keyword);

// The connection string with the whole value of PWD (braces and all) replaced by `mask`, for logs and errors.
std::string MaskedOdbcConnectionString(std::string_view connection_string, std::string_view mask);

}  // namespace k27305
