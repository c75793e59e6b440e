#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace k27305 {

// The keyword=value text of an ODBC connection string, read and written by the ODBC rules. Plain text work:
// the connection code builds its strings with it, and settings are masked with it before they are shown.

// A value as an ODBC connection string carries it: in braces, with a "}" inside doubled, when it holds
// ";", "{", "}" or "=" or starts or ends with a blank, so that it can never add or change a keyword.
std::string OdbcQuotedValue(std::string_view value);
// The value in braces whatever it holds, "}" doubled (a driver name such as "ODBC Driver 18 for SQL Server").
std::string OdbcBracedValue(std::string_view value);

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

// Whether the keyword carries a password: PWD or PASSWORD, in any case.
bool IsOdbcPasswordKeyword(std::string_view keyword);

// Whether any keyword of the text is a password keyword.
bool HasOdbcPasswordKeyword(std::string_view connection_string);

// The connection string with the whole value of every password keyword (PWD, PASSWORD; braces and all)
// replaced by `mask`, for logs and errors.
std::string MaskedOdbcConnectionString(std::string_view connection_string, std::string_view mask);

}  // namespace k27305
