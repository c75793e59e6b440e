#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string_view>

#include "odbc/odbc_error.h"

namespace k27305 {

// Owns one ODBC handle of any type (environment, connection, statement) and frees it with its own type.
class OdbcHandle {
 public:
  OdbcHandle() = default;
  // Allocates a handle of `type` under `parent` (SQL_NULL_HANDLE for an environment). Throws OdbcError.
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  ~OdbcHandle() { reset(); }

  OdbcHandle(OdbcHandle&& other) noexcept;
  OdbcHandle& operator=(OdbcHandle&& other) noexcept;
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }
  void reset();

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

inline bool OdbcSucceeded(SQLRETURN ret) { return ret == SQL_SUCCESS || ret == SQL_SUCCESS_WITH_INFO; }

// The first diagnostic record of the handle as an error; `context` names what was being done.
OdbcError DiagnosticError(SQLSMALLINT type, SQLHANDLE handle, std::string_view context);

// Throws DiagnosticError unless `ret` is a success.
inline void CheckOdbc(SQLRETURN ret, const OdbcHandle& handle, std::string_view context) {
  if (!OdbcSucceeded(ret)) throw DiagnosticError(handle.type(), handle.get(), context);
}

// The process-wide ODBC 3 environment, allocated on first use.
SQLHENV OdbcEnvironment();

}  // namespace k27305
