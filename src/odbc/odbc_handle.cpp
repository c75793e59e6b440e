/*
 * Allocates and frees ODBC handles and turns a handle's first diagnostic record into an OdbcError.
 * It also keeps one process-wide environment, under which connection handles are allocated.
 */
#include "odbc/odbc_handle.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "odbc/odbc_text.h"

namespace k27305 {

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  const SQLRETURN ret = SQLAllocHandle(type, parent, &handle_);
  if (!OdbcSucceeded(ret)) {
    handle_ = SQL_NULL_HANDLE;
    // A failed allocation leaves no handle to ask, so the reason is read from the parent (the
    // environment for a connection, the connection for a statement). An environment has no parent,
    // hence the fixed error.
    if (type == SQL_HANDLE_ENV)
      throw OdbcError("HY001", 0, "cannot allocate an ODBC environment", "SQLAllocHandle");
    const SQLSMALLINT parent_type = type == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC;
    throw DiagnosticError(parent_type, parent, "SQLAllocHandle");
  }
}

// The moved-from handle is left null, so its destructor frees nothing.
OdbcHandle::OdbcHandle(OdbcHandle&& other) noexcept
    : type_(other.type_), handle_(std::exchange(other.handle_, SQLHANDLE{})) {}

OdbcHandle& OdbcHandle::operator=(OdbcHandle&& other) noexcept {
  if (this != &other) {
    reset();
    type_ = other.type_;
    handle_ = std::exchange(other.handle_, SQLHANDLE{});
  }
  return *this;
}

void OdbcHandle::reset() {
  if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
  handle_ = SQL_NULL_HANDLE;
}

OdbcError DiagnosticError(SQLSMALLINT type, SQLHANDLE handle, std::string_view context) {
  SQLWCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLWCHAR message[2048] = {};
  SQLSMALLINT length = 0;
  const SQLRETURN ret = SQLGetDiagRecW(type, handle, 1, state, &native, message,
                                       static_cast<SQLSMALLINT>(std::size(message)), &length);
  if (!OdbcSucceeded(ret)) {
    return OdbcError("", 0, "no diagnostic information from the driver", std::string(context));
  }
  // A cut message can report a length larger than the buffer. It is held to the characters before
  // the final terminator, and a negative length becomes 0.
  const auto message_length = std::min<std::size_t>(
      static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), std::size(message) - 1);
  return OdbcError(FromSqlWide(state, 5), native, FromSqlWide(message, message_length), std::string(context));
}

SQLHENV OdbcEnvironment() {
  // Initialized once, on the first call. If setting the version throws, no value is stored and the
  // next call tries again.
  static const OdbcHandle environment = [] {
    OdbcHandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    CheckOdbc(SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              env, "SQLSetEnvAttr(ODBC version)");
    return env;
  }();
  return environment.get();
}

}  // namespace k27305
