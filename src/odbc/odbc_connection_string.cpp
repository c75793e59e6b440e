/*
 * Builds the ODBC connection string from the connection values as keyword=value pairs, each closed
 * with ';'. Oracle (type 1) gets DBQ and no DATABASE; every other type gets SERVER and DATABASE.
 */
#include "odbc/odbc_connection_string.h"

#include "util/text.h"

namespace k27305 {
namespace {

void Append(std::string& out, std::string_view keyword, std::string_view value) {
  out += keyword;
  out += '=';
  out += OdbcQuotedValue(value);
  out += ';';
}

}  // namespace

std::string ToOdbcConnectionString(const ConnectionValues& values, std::int16_t db_type) {
  std::string text = "DRIVER=" + OdbcBracedValue(values.provider) + ";";
  Append(text, db_type == 1 ? "DBQ" : "SERVER", values.data_source);
  if (db_type != 1) Append(text, "DATABASE", values.catalog);
  Append(text, "UID", values.user);
  Append(text, "PWD", values.password);
  // Only spaces and tabs at the ends are trimmed and the inner text is kept, so " Port=5432 "
  // becomes "Port=5432;".
  const std::string_view customization = TrimmedView(values.customization, kSpaceOrTab);
  if (!customization.empty()) {
    text += customization;
    if (customization.back() != ';') text += ';';
  }
  return text;
}

}  // namespace k27305
