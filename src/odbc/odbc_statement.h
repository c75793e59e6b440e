#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "odbc/db_value.h"
#include "odbc/odbc_handle.h"
#include "odbc/odbc_recordset.h"

namespace k27305 {

class OdbcConnection;

enum class DbType { kText, kInteger, kDouble, kDateTime, kBinary };
enum class ParamDirection { kInput, kOutput };

// A prepared statement (also a stored-procedure call "{call NAME(?,?)}") with typed parameters, declared
// once in marker order and reused: set the input values, execute, read the output values. The statement
// belongs to the connection it was prepared on and must not outlive it.
class OdbcStatement {
 public:
  // Prepares `sql` on the open connection; with `prepare` false the text is sent as it is at each execution
  // (cheaper for a statement run once).
  OdbcStatement(const OdbcConnection& connection, std::string_view sql, bool prepare = true);

  // Declares the next parameter and returns its 0-based position. `size` is the maximum length of a text
  // (characters) or binary (bytes) value; 0 for other types, or for inputs that take their value's length.
  std::size_t AddParameter(DbType type, ParamDirection direction = ParamDirection::kInput,
                           std::size_t size = 0);
  std::size_t ParameterCount() const { return params_.size(); }

  // Sets an input value; std::monostate is NULL. Throws std::invalid_argument naming the parameter when the
  // value does not suit its type (an integer outside 32 bits, an infinite or NaN double, text for a date,
  // ...).
  void SetValue(std::size_t index, DbValue value);
  void SetNull(std::size_t index) { SetValue(index, DbValue{}); }

  // Executes, reads every result and closes the cursor so that the statement can run again. Returns the
  // number of rows touched (-1 when unknown); touching no row is not an error. Output parameters are
  // filled afterwards.
  std::int64_t Execute();
  // Executes and fetches the rows of the first result.
  OdbcRecordset ExecuteQuery();

  // A parameter's value: after Execute for outputs (NULL when the call gave none).
  const DbValue& Value(std::size_t index) const;
  std::optional<std::string> Text(std::size_t index) const;
  std::optional<double> Double(std::size_t index) const;
  std::optional<std::int64_t> Int64(std::size_t index) const;
  std::optional<DateTime> Date(std::size_t index) const;

  const std::string& Sql() const { return sql_; }

 private:
  struct Param {
    DbType type;
    ParamDirection direction;
    std::size_t size;
    DbValue value;
    std::vector<unsigned char> buffer;
    SQLLEN indicator = 0;
  };

  Param& At(std::size_t index);
  const Param& At(std::size_t index) const;
  std::string ParamName(std::size_t index) const;
  void BindAll();
  void Bind(std::size_t index, Param& param);
  void ReadOutputs();
  SQLRETURN Run(std::string_view context);
  void FinishResults();

  std::string sql_;
  bool prepared_;
  OdbcHandle stmt_;
  std::vector<Param> params_;
};

}  // namespace k27305
