#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace k27305 {

// A failure reported by the ODBC driver manager or driver: the first diagnostic record of the handle,
// with the operation that failed as context.
class OdbcError : public std::runtime_error {
 public:
  OdbcError(std::string sqlstate, std::int32_t native, std::string message, std::string context);

  const std::string& SqlState() const { return sqlstate_; }
  std::int32_t Native() const { return native_; }
  // The driver's own text, without context.
  const std::string& Message() const { return message_; }
  const std::string& Context() const { return context_; }

  // Whether the connection to the server is gone, so that reconnecting may help: SQLSTATE class 08, or a
  // server shut down under the connection (57P01 to 57P03).
  bool ConnectionLost() const;

  // "number - description": the native error number, " - ", the driver's message and the SQLSTATE.
  std::string NumberDescription() const;

 private:
  std::string sqlstate_;
  std::int32_t native_;
  std::string message_;
  std::string context_;
};

}  // namespace k27305
