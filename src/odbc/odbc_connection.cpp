#include "odbc/odbc_connection.h"

#include <cstdint>
#include <stdexcept>

#include "odbc/odbc_connection_string.h"
#include "odbc/odbc_lengths.h"
#include "odbc/odbc_statement.h"
#include "odbc/odbc_text.h"
#include "util/text.h"

namespace k27305 {
namespace {

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

// The driver's error text with any copy of the password masked.
OdbcError WithoutSecret(const OdbcError& error, const std::string& password) {
  std::string message = error.Message();
  // A driver may echo the password as the connection string carries it, in braces, or as it is.
  ReplaceAll(message, OdbcQuotedValue(password), "###");
  ReplaceAll(message, password, "###");
  return OdbcError(error.SqlState(), error.Native(), std::move(message), error.Context());
}

void SetTimeout(const OdbcHandle& dbc, SQLINTEGER attribute, std::int32_t seconds) {
  // Drivers that do not support a time-out answer with a warning or an error; the connection works anyway.
  SQLSetConnectAttr(dbc.get(), attribute, reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(seconds)),
                    0);
}

}  // namespace

std::string OdbcConnection::DataSource() const {
  // An Oracle string names its net service in DBQ; a SERVER keyword there comes from the customization.
  std::string source = OdbcConnectionStringValue(connection_string_, "DBQ");
  if (source.empty()) source = OdbcConnectionStringValue(connection_string_, "SERVER");
  return source;
}

void OdbcConnection::Open() {
  Close();
  OdbcHandle dbc(SQL_HANDLE_DBC, OdbcEnvironment());
  if (connection_timeout_ > 0) {
    SetTimeout(dbc, SQL_ATTR_LOGIN_TIMEOUT, connection_timeout_);
    SetTimeout(dbc, SQL_ATTR_CONNECTION_TIMEOUT, connection_timeout_);
  }
  if (read_only_) {
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
  }
  SqlWideString text = ToSqlWide(connection_string_);
  // A longer text would wrap to a negative length, which a driver takes for an error or for "up to the null".
  const SQLSMALLINT length = CheckedOdbcLength<SQLSMALLINT>(text.size(), "the connection string");
  const SQLRETURN ret =
      SQLDriverConnectW(dbc.get(), nullptr, text.data(), length, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!OdbcSucceeded(ret)) {
    const OdbcError error = DiagnosticError(SQL_HANDLE_DBC, dbc.get(), "connect to '" + DataSource() + "'");
    throw WithoutSecret(error, OdbcConnectionStringValue(connection_string_, "PWD"));
  }
  dbc_ = std::move(dbc);
  if (read_only_ && DatabaseProductName() == "PostgreSQL")
    Execute("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
}

std::string OdbcConnection::DatabaseProductName() const {
  SQLCHAR name[128] = {};
  SQLSMALLINT length = 0;
  if (!OdbcSucceeded(SQLGetInfo(Handle(), SQL_DBMS_NAME, name, sizeof name, &length))) return {};
  return std::string(reinterpret_cast<const char*>(name));
}

OdbcConnection& OdbcConnection::operator=(OdbcConnection&& other) noexcept {
  if (this != &other) {
    Close();
    connection_string_ = std::move(other.connection_string_);
    connection_timeout_ = other.connection_timeout_;
    command_timeout_ = other.command_timeout_;
    read_only_ = other.read_only_;
    dbc_ = std::move(other.dbc_);
  }
  return *this;
}

void OdbcConnection::Close() {
  if (dbc_) SQLDisconnect(dbc_.get());
  dbc_.reset();
}

SQLHDBC OdbcConnection::Handle() const {
  if (!dbc_) throw std::logic_error("the database connection is not open");
  return dbc_.get();
}

std::int64_t OdbcConnection::Execute(std::string_view sql) {
  OdbcStatement statement(*this, sql, false);
  return statement.Execute();
}

OdbcRecordset OdbcConnection::Query(std::string_view sql) {
  OdbcStatement statement(*this, sql, false);
  return statement.ExecuteQuery();
}

OdbcStatement OdbcConnection::Prepare(std::string_view sql) { return OdbcStatement(*this, sql); }

}  // namespace k27305
