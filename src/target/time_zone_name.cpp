/*
 * Looks up one time zone's name by its id with a parameterised query and returns it trimmed. An id
 * with no row gives none instead of an error.
 */
#include "target/time_zone_name.h"

#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "util/text.h"

namespace k27305 {

std::optional<std::string> ReadTimeZoneName(OdbcConnection& root, std::int32_t time_zone_id) {
  OdbcStatement query(root, "select name from qentimezone where qentimezoneid=?", false);
  query.AddParameter(DbType::kInteger);
  query.SetValue(0, std::int64_t{time_zone_id});
  OdbcRecordset rows = query.ExecuteQuery();
  if (rows.Eof()) return std::nullopt;
  return Trimmed(ColumnText(rows.Value(std::size_t{0}), "time-zone name"));
}

}  // namespace k27305
