#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "odbc/db_value.h"
#include "odbc/odbc_recordset.h"
#include "odbc/odbc_statement.h"

namespace k27305 {

class OdbcConnection;

// The parameter type a value is bound with: its own, text for a NULL.
DbType DbTypeOf(const DbValue& value);

// Runs SQL text once with its "?" markers bound, in order, to `params`; each parameter takes the type of its
// value (a NULL goes as text). For statements that carry outside values: the text itself holds only
// program-made identifiers and numbers.
OdbcRecordset QueryBound(OdbcConnection& connection, std::string_view sql, const std::vector<DbValue>& params);
// Returns the number of rows touched (-1 when unknown).
std::int64_t ExecuteBound(OdbcConnection& connection, std::string_view sql, const std::vector<DbValue>& params);

// One transaction on the connection: kept by Commit, rolled back when destroyed without it. The connection
// returns to autocommit either way.
class OdbcTransaction {
 public:
  explicit OdbcTransaction(OdbcConnection& connection);
  ~OdbcTransaction();
  OdbcTransaction(const OdbcTransaction&) = delete;
  OdbcTransaction& operator=(const OdbcTransaction&) = delete;

  void Commit();

 private:
  OdbcConnection& connection_;
  bool done_ = false;
};

}  // namespace k27305
