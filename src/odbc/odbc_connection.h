#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "odbc/odbc_handle.h"
#include "odbc/odbc_recordset.h"

namespace k27305 {

class OdbcStatement;

// One database connection. It is configured first (connection string, time-outs), then opened; a closed
// connection can be opened again. Results are always read client side (OdbcRecordset).
class OdbcConnection {
 public:
  OdbcConnection() = default;
  ~OdbcConnection() { Close(); }
  OdbcConnection(OdbcConnection&&) noexcept = default;
  // Disconnects this connection first.
  OdbcConnection& operator=(OdbcConnection&& other) noexcept;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // The ODBC connection string (it carries the credentials). Changing it does not affect an open connection.
  void ConnectionString(std::string text) { connection_string_ = std::move(text); }
  const std::string& ConnectionString() const { return connection_string_; }
  // Seconds; 0 means the driver's default (no limit).
  void ConnectionTimeout(std::int32_t seconds) { connection_timeout_ = seconds; }
  std::int32_t ConnectionTimeout() const { return connection_timeout_; }
  // Seconds for every statement run on this connection; 0 means no limit.
  void CommandTimeout(std::int32_t seconds) { command_timeout_ = seconds; }
  std::int32_t CommandTimeout() const { return command_timeout_; }

  // Opens the connection read-only: the ODBC access mode is set to read-only, which drivers may honour or
  // ignore (psqlODBC accepts it and ignores it), and on PostgreSQL the session's transactions are made
  // read-only, so that the server refuses every write, also one inside a called function.
  void ReadOnly(bool on) { read_only_ = on; }
  bool ReadOnly() const { return read_only_; }

  // The data source named by the connection string (its DBQ, else its SERVER keyword), for progress messages.
  std::string DataSource() const;

  // Connects. Throws OdbcError; the password never appears in its text.
  void Open();
  void Close();
  bool IsOpen() const { return static_cast<bool>(dbc_); }

  // Runs a statement without rows; returns the number of rows it touched (-1 when unknown). An UPDATE or
  // DELETE touching no row is a success with 0.
  std::int64_t Execute(std::string_view sql);
  // Runs a query and fetches all its rows.
  OdbcRecordset Query(std::string_view sql);
  // Prepares a statement for repeated execution with parameters.
  OdbcStatement Prepare(std::string_view sql);

  // The database product of the open connection as its driver names it ("PostgreSQL", "Microsoft SQL
  // Server", "Oracle"); empty when the driver does not say.
  std::string DatabaseProductName() const;

  // The open connection handle; throws std::logic_error when the connection is not open.
  SQLHDBC Handle() const;

 private:
  std::string connection_string_;
  std::int32_t connection_timeout_ = 0;
  std::int32_t command_timeout_ = 0;
  bool read_only_ = false;
  OdbcHandle dbc_;
};


}  // namespace k27305
