#pragma once

// Plain unixODBC calls for proving the stand-in database: one connection, statements with
// positional parameters, results as text.

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace k27305::testing {

struct HandleFree {
  SQLSMALLINT type;
  void operator()(void* handle) const;
};
using OdbcHandle = std::unique_ptr<void, HandleFree>;

using Row = std::vector<std::optional<std::string>>;

SQL_TIMESTAMP_STRUCT Timestamp(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
std::string TimestampText(const SQL_TIMESTAMP_STRUCT& ts);  // "yyyy-mm-dd hh:mm:ss"

// Throws std::runtime_error with every SQLSTATE, native code and message of the handle.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& what);

class OdbcSession {
 public:
  // Connects with SQLDriverConnect; throws with the driver's diagnostics on failure.
  explicit OdbcSession(const std::string& connection_string);
  ~OdbcSession();

  SQLHDBC Connection() const { return dbc_.get(); }
  OdbcHandle NewStatement() const;

  // Runs a statement and returns every row as text (NULL as no value).
  std::vector<Row> Select(const std::string& sql) const;
  // Runs a statement without result rows; returns its row count.
  SQLLEN Execute(const std::string& sql) const;

 private:
  OdbcHandle env_;
  OdbcHandle dbc_;
};

// Reads the open cursor of a statement to its end.
std::vector<Row> FetchAll(SQLHSTMT stmt);
// After executing a routine call: drains further results and closes the cursor so that the
// prepared statement can run again.
void FinishCall(SQLHSTMT stmt);

}  // namespace k27305::testing
