#include "odbc_session.h"

#include <cstdio>
#include <stdexcept>

namespace k27305::testing {

void HandleFree::operator()(void* handle) const {
  // A connection handle has to be disconnected before SQLFreeHandle will release it; environment
  // and statement handles are freed directly.
  if (type == SQL_HANDLE_DBC) SQLDisconnect(handle);
  SQLFreeHandle(type, handle);
}

SQL_TIMESTAMP_STRUCT Timestamp(int year, int month, int day, int hour, int minute, int second) {
  // Value-initialised, so the fraction field stays 0 and every timestamp built here has whole
  // seconds only.
  SQL_TIMESTAMP_STRUCT ts{};
  ts.year = static_cast<SQLSMALLINT>(year);
  ts.month = static_cast<SQLUSMALLINT>(month);
  ts.day = static_cast<SQLUSMALLINT>(day);
  ts.hour = static_cast<SQLUSMALLINT>(hour);
  ts.minute = static_cast<SQLUSMALLINT>(minute);
  ts.second = static_cast<SQLUSMALLINT>(second);
  return ts;
}

std::string TimestampText(const SQL_TIMESTAMP_STRUCT& ts) {
  char text[64];
  // Example: Timestamp(2024, 2, 1, 17, 30) prints as "2024-02-01 17:30:00"; year is signed, hence
  // %04d, and the other fields are unsigned, hence %02u.
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", ts.year, ts.month, ts.day, ts.hour, ts.minute,
                ts.second);
  return text;
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& what) {
  // SQL_NO_DATA counts as success here, so a caller that must tell "no more rows" apart (FetchAll,
  // FinishCall) tests for it before calling Check.
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return;
  std::string text = what + " failed (" + std::to_string(rc) + ")";
  SQLCHAR state[6];
  SQLINTEGER native = 0;
  SQLCHAR message[1024];
  SQLSMALLINT length = 0;
  // Diagnostic records are numbered from 1, and the loop stops at the first number for which
  // SQLGetDiagRec no longer returns SQL_SUCCESS, so every record the handle holds is appended in
  // order.
  for (SQLSMALLINT i = 1;
       SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length) == SQL_SUCCESS; ++i) {
    text += std::string(": ") + reinterpret_cast<char*>(state) + " " + std::to_string(native) + " " +
            reinterpret_cast<char*>(message);
  }
  throw std::runtime_error(text);
}

OdbcSession::OdbcSession(const std::string& connection_string)
    : env_(nullptr, HandleFree{SQL_HANDLE_ENV}), dbc_(nullptr, HandleFree{SQL_HANDLE_DBC}) {
  SQLHANDLE env = SQL_NULL_HANDLE;
  if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env) != SQL_SUCCESS) {
    throw std::runtime_error("no ODBC environment");
  }
  // From here the environment is owned by env_, so any throw below frees it automatically.
  env_.reset(env);
  Check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV,
        env, "SQLSetEnvAttr");
  SQLHANDLE dbc = SQL_NULL_HANDLE;
  Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "SQLAllocHandle(DBC)");
  const SQLRETURN rc =
      SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connection_string.c_str())),
                       SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  // SQL_SUCCESS_WITH_INFO counts as connected, so only a real failure takes this branch.
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
    try {
      Check(rc, SQL_HANDLE_DBC, dbc, "SQLDriverConnect");
    } catch (...) {
      // The failed connection handle is not yet owned by dbc_, so it must be freed by hand here
      // before rethrowing, or it would leak; env_ is still released by its destructor.
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
      throw;
    }
  }
  dbc_.reset(dbc);
}

// Members are destroyed in reverse order of declaration, so dbc_ is disconnected and freed before
// env_, as ODBC requires for a connection and its environment.
OdbcSession::~OdbcSession() = default;

OdbcHandle OdbcSession::NewStatement() const {
  SQLHANDLE stmt = SQL_NULL_HANDLE;
  // The statement belongs to this session's connection, so it must be released before the
  // OdbcSession that made it is destroyed.
  Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &stmt), SQL_HANDLE_DBC, dbc_.get(), "SQLAllocHandle(STMT)");
  return OdbcHandle(stmt, HandleFree{SQL_HANDLE_STMT});
}

std::vector<Row> FetchAll(SQLHSTMT stmt) {
  SQLSMALLINT columns = 0;
  Check(SQLNumResultCols(stmt, &columns), SQL_HANDLE_STMT, stmt, "SQLNumResultCols");
  std::vector<Row> rows;
  // A statement with no result columns, such as an update, yields an empty vector without any
  // fetch.
  while (columns > 0) {
    const SQLRETURN rc = SQLFetch(stmt);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
    Row row;
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
      // Each value is read as text into 4096 bytes; a longer value is cut to 4095 characters,
      // because truncation only returns success-with-info, which Check accepts.
      char buffer[4096];
      SQLLEN indicator = 0;
      Check(SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator), SQL_HANDLE_STMT, stmt, "SQLGetData");
      // The NULL indicator is checked rather than the buffer, because the buffer's content is
      // undefined for a NULL column.
      row.push_back(indicator == SQL_NULL_DATA ? std::nullopt : std::optional<std::string>(buffer));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void FinishCall(SQLHSTMT stmt) {
  while (true) {
    // Results that a routine call produces after the first are discarded here, and an error raised
    // by any of them surfaces as an exception naming SQLMoreResults.
    const SQLRETURN rc = SQLMoreResults(stmt);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, stmt, "SQLMoreResults");
  }
  Check(SQLFreeStmt(stmt, SQL_CLOSE), SQL_HANDLE_STMT, stmt, "SQLFreeStmt(SQL_CLOSE)");
}

std::vector<Row> OdbcSession::Select(const std::string& sql) const {
  OdbcHandle stmt = NewStatement();
  Check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
        SQL_HANDLE_STMT, stmt.get(), sql);
  return FetchAll(stmt.get());
}

SQLLEN OdbcSession::Execute(const std::string& sql) const {
  OdbcHandle stmt = NewStatement();
  Check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
        SQL_HANDLE_STMT, stmt.get(), sql);
  SQLLEN count = 0;
  // SQLRowCount reports the rows affected by the statement just executed, e.g. 3 for an update
  // that touched three rows.
  Check(SQLRowCount(stmt.get(), &count), SQL_HANDLE_STMT, stmt.get(), "SQLRowCount");
  return count;
}

}  // namespace k27305::testing
