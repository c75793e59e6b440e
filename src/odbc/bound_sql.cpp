/*
 * Binds values to ODBC statements by position, with each parameter's type taken from the value's
 * variant alternative. It also wraps the connection's autocommit switch in a scope object. The
 * constructor turns autocommit off, and Commit ends the transaction and turns autocommit back on.
 * The destructor rolls back and restores autocommit when no commit completed.
 */
#include "odbc/bound_sql.h"

#include "odbc/odbc_connection.h"
#include "odbc/odbc_handle.h"
#include "odbc/odbc_statement.h"

namespace k27305 {

DbType DbTypeOf(const DbValue& value) {
  if (std::holds_alternative<std::int64_t>(value)) return DbType::kInteger;
  if (std::holds_alternative<double>(value)) return DbType::kDouble;
  if (std::holds_alternative<DateTime>(value)) return DbType::kDateTime;
  if (std::holds_alternative<DbBytes>(value)) return DbType::kBinary;
  // Strings and NULL (monostate) both end up here.
  return DbType::kText;
}

namespace {

OdbcStatement Bound(OdbcConnection& connection, std::string_view sql, const std::vector<DbValue>& params) {
  OdbcStatement statement(connection, sql, false);
  for (const DbValue& value : params) {
    // Parameters are added in vector order, so the vector must list values in the same order as
    // the "?" markers.
    const std::size_t index = statement.AddParameter(DbTypeOf(value));
    statement.SetValue(index, value);
  }
  return statement;
}

void SetAutocommit(OdbcConnection& connection, bool on) {
  const SQLHDBC dbc = connection.Handle();
  const SQLRETURN ret = SQLSetConnectAttr(
      dbc, SQL_ATTR_AUTOCOMMIT,
      reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)), 0);
  if (!OdbcSucceeded(ret)) throw DiagnosticError(SQL_HANDLE_DBC, dbc, on ? "end a transaction" : "begin a transaction");
}

}  // namespace

OdbcRecordset QueryBound(OdbcConnection& connection, std::string_view sql, const std::vector<DbValue>& params) {
  return Bound(connection, sql, params).ExecuteQuery();
}

std::int64_t ExecuteBound(OdbcConnection& connection, std::string_view sql, const std::vector<DbValue>& params) {
  return Bound(connection, sql, params).Execute();
}

OdbcTransaction::OdbcTransaction(OdbcConnection& connection) : connection_(connection) {
  SetAutocommit(connection_, false);
}

OdbcTransaction::~OdbcTransaction() {
  // On a closed connection there is nothing to roll back.
  if (done_ || !connection_.IsOpen()) return;
  // Return codes are ignored here because a destructor must not throw.
  SQLEndTran(SQL_HANDLE_DBC, connection_.Handle(), SQL_ROLLBACK);
  SQLSetConnectAttr(connection_.Handle(), SQL_ATTR_AUTOCOMMIT,
                    reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_AUTOCOMMIT_ON)), 0);
}

void OdbcTransaction::Commit() {
  const SQLHDBC dbc = connection_.Handle();
  const SQLRETURN ret = SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
  if (!OdbcSucceeded(ret)) throw DiagnosticError(SQL_HANDLE_DBC, dbc, "commit a transaction");
  // done_ is set before autocommit is restored, so a throw from SetAutocommit does not make the
  // destructor roll back committed work. A failed SQLEndTran throws before this line, leaving the
  // rollback to the destructor.
  done_ = true;
  SetAutocommit(connection_, true);
}

}  // namespace k27305
