/*
 * Runs one SQL text through an ODBC statement handle with typed parameters. SetValue checks each
 * input and stores it converted to the parameter's type. Execute and ExecuteQuery both go through
 * Run, which rebinds every parameter from those values and executes the prepared or direct text.
 * FinishResults then drains the remaining results and closes the cursor, and only after that does
 * ReadOutputs turn the output buffers back into values. Errors close the cursor before throwing,
 * so the statement can run again.
 */
#include "odbc/odbc_statement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "odbc/odbc_connection.h"
#include "odbc/odbc_lengths.h"
#include "odbc/odbc_text.h"

namespace k27305 {
namespace {

// Buffer room for a text or binary output declared with size 0; a text buffer gets one more
// character for the terminator.
constexpr std::size_t kDefaultTextOutputChars = 4000;
constexpr std::size_t kDefaultBinaryOutputBytes = 8000;
// Column sizes above these are sent as SQL_WLONGVARCHAR or SQL_LONGVARBINARY instead of the
// variable-length types.
constexpr std::size_t kLongTextChars = 4000;
constexpr std::size_t kLongBinaryBytes = 8000;

std::string_view TypeName(DbType type) {
  switch (type) {
    case DbType::kText:
      return "text";
    case DbType::kInteger:
      return "integer";
    case DbType::kDouble:
      return "double";
    case DbType::kDateTime:
      return "date";
    case DbType::kBinary:
      return "binary";
  }
  return "?";
}

// Resizes the buffer to exactly sizeof(T) and copies the bytes in; memcpy avoids alignment and
// aliasing trouble with a byte vector.
template <typename T>
void Store(std::vector<unsigned char>& buffer, const T& value) {
  buffer.resize(sizeof(T));
  std::memcpy(buffer.data(), &value, sizeof(T));
}

// The buffer must hold at least sizeof(T) bytes, which Store in Bind gives the integer, double and
// date types.
template <typename T>
T Load(const std::vector<unsigned char>& buffer) {
  T value{};
  std::memcpy(&value, buffer.data(), sizeof(T));
  return value;
}

}  // namespace

// A positive connection timeout becomes the query timeout, passed in the pointer argument as ODBC
// takes integer attributes; 0 or less leaves the driver default. With prepare true the text is
// prepared once here and Run only executes it.
OdbcStatement::OdbcStatement(const OdbcConnection& connection, std::string_view sql, bool prepare)
    : sql_(sql), prepared_(prepare), stmt_(SQL_HANDLE_STMT, connection.Handle()) {
  if (connection.CommandTimeout() > 0) {
    SQLSetStmtAttr(stmt_.get(), SQL_ATTR_QUERY_TIMEOUT,
                   reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(connection.CommandTimeout())), 0);
  }
  if (prepared_) {
    SqlWideString text = ToSqlWide(sql_);
    CheckOdbc(
        SQLPrepareW(stmt_.get(), text.data(), CheckedOdbcLength<SQLINTEGER>(text.size(), "the SQL text")),
        stmt_, "prepare '" + sql_ + "'");
  }
}

// The returned index is the marker's position, so parameters must be declared in marker order; a
// new parameter starts as NULL.
std::size_t OdbcStatement::AddParameter(DbType type, ParamDirection direction, std::size_t size) {
  params_.push_back(Param{type, direction, size, DbValue{}, {}, 0});
  return params_.size() - 1;
}

OdbcStatement::Param& OdbcStatement::At(std::size_t index) {
  if (index >= params_.size()) throw std::out_of_range(ParamName(index) + " is not declared");
  return params_[index];
}

const OdbcStatement::Param& OdbcStatement::At(std::size_t index) const {
  if (index >= params_.size()) throw std::out_of_range(ParamName(index) + " is not declared");
  return params_[index];
}

std::string OdbcStatement::ParamName(std::size_t index) const {
  return "parameter " + std::to_string(index) + " of '" + sql_ + "'";
}

// Stores the value already converted to the parameter's type, so Bind can use std::get without
// checks. Text, integer and double refuse dates and bytes; a date takes a date or text, binary
// takes bytes or text.
void OdbcStatement::SetValue(std::size_t index, DbValue value) {
  Param& param = At(index);
  const std::string name = ParamName(index);
  if (param.direction == ParamDirection::kOutput) throw std::invalid_argument(name + " is an output");
  if (IsNull(value)) {
    param.value = std::monostate{};
    return;
  }
  const auto reject = [&] {
    throw std::invalid_argument(name + " takes " + std::string(TypeName(param.type)) + ", not '" +
                                DbValueText(value, name).value_or("") + "'");
  };
  switch (param.type) {
    case DbType::kText:
      if (std::holds_alternative<DateTime>(value) || std::holds_alternative<DbBytes>(value)) reject();
      param.value = *DbValueText(value, name);
      return;
    case DbType::kInteger: {
      if (std::holds_alternative<DateTime>(value) || std::holds_alternative<DbBytes>(value)) reject();
      // Bound as SQL_C_SLONG, so 3000000000 is refused although it fits the int64.
      const std::int64_t number = *DbValueInt64(value, name);
      if (number < std::numeric_limits<std::int32_t>::min() ||
          number > std::numeric_limits<std::int32_t>::max()) {
        reject();
      }
      param.value = number;
      return;
    }
    case DbType::kDouble: {
      if (std::holds_alternative<DateTime>(value) || std::holds_alternative<DbBytes>(value)) reject();
      const double number = *DbValueDouble(value, name);
      // No column stores an infinity or NaN the same way in every database: never sent.
      if (!std::isfinite(number)) reject();
      param.value = number;
      return;
    }
    case DbType::kDateTime:
      if (!std::holds_alternative<DateTime>(value) && !std::holds_alternative<std::string>(value)) reject();
      param.value = *DbValueDateTime(value, name);
      return;
    case DbType::kBinary:
      if (!std::holds_alternative<DbBytes>(value) && !std::holds_alternative<std::string>(value)) reject();
      param.value = *DbValueBytes(value, name);
      return;
  }
}

// Lays the current value out in the parameter's buffer and binds buffer and indicator to marker
// index + 1, since ODBC counts markers from 1. The indicator carries an input's byte length or
// SQL_NULL_DATA; outputs get a zeroed buffer for the driver to fill.
void OdbcStatement::Bind(std::size_t index, Param& param) {
  const bool output = param.direction == ParamDirection::kOutput;
  const bool null_input = !output && IsNull(param.value);
  // An output indicator of -100 or less would be taken for data-at-execution.
  param.indicator = 0;
  SQLSMALLINT c_type = SQL_C_WCHAR;
  SQLSMALLINT sql_type = SQL_WVARCHAR;
  SQLULEN column_size = 0;
  SQLSMALLINT digits = 0;
  switch (param.type) {
    case DbType::kText: {
      if (output) {
        const std::size_t chars = param.size > 0 ? param.size : kDefaultTextOutputChars;
        param.buffer.assign((chars + 1) * sizeof(SQLWCHAR), 0);
        column_size = chars;
      } else {
        const SqlWideString wide =
            null_input ? SqlWideString() : ToSqlWide(std::get<std::string>(param.value));
        param.buffer.assign(reinterpret_cast<const unsigned char*>(wide.data()),
                            reinterpret_cast<const unsigned char*>(wide.data() + wide.size()));
        // A terminator follows the text, but the indicator counts only the text's bytes.
        param.buffer.resize(param.buffer.size() + sizeof(SQLWCHAR), 0);
        param.indicator =
            CheckedOdbcLength<SQLLEN>(wide.size() * sizeof(SQLWCHAR), [&] { return ParamName(index); });
        // Column size is the largest of the declared size, the text length and 1: size 0 with
        // "abc" gives 3, size 50 gives 50, an empty or NULL text gives 1.
        column_size = std::max<std::size_t>({param.size, wide.size(), 1});
      }
      if (column_size > kLongTextChars) sql_type = SQL_WLONGVARCHAR;
      break;
    }
    case DbType::kInteger:
      c_type = SQL_C_SLONG;
      sql_type = SQL_INTEGER;
      // 10 digits hold any 32-bit integer; 15 and 19 below are the ODBC column sizes of a double
      // and of a timestamp in whole seconds ("yyyy-mm-dd hh:mm:ss").
      column_size = 10;
      // An output or NULL input still gets a full-size buffer, so the driver has room to write and
      // Load can read it back.
      Store<SQLINTEGER>(param.buffer, null_input || output
                                          ? 0
                                          : static_cast<SQLINTEGER>(std::get<std::int64_t>(param.value)));
      break;
    case DbType::kDouble:
      c_type = SQL_C_DOUBLE;
      sql_type = SQL_DOUBLE;
      column_size = 15;
      Store<double>(param.buffer, null_input || output ? 0.0 : std::get<double>(param.value));
      break;
    case DbType::kDateTime: {
      c_type = SQL_C_TYPE_TIMESTAMP;
      sql_type = SQL_TYPE_TIMESTAMP;
      column_size = 19;
      SQL_TIMESTAMP_STRUCT stamp{};
      if (!null_input && !output) {
        const DateTime date = std::get<DateTime>(param.value);
        stamp.year = static_cast<SQLSMALLINT>(date.Year());
        stamp.month = static_cast<SQLUSMALLINT>(date.Month());
        stamp.day = static_cast<SQLUSMALLINT>(date.Day());
        stamp.hour = static_cast<SQLUSMALLINT>(date.Hour());
        stamp.minute = static_cast<SQLUSMALLINT>(date.Minute());
        stamp.second = static_cast<SQLUSMALLINT>(date.Second());
      }
      Store(param.buffer, stamp);
      break;
    }
    case DbType::kBinary:
      c_type = SQL_C_BINARY;
      if (output) {
        column_size = param.size > 0 ? param.size : kDefaultBinaryOutputBytes;
        param.buffer.assign(column_size, 0);
      } else {
        param.buffer = null_input ? DbBytes() : std::get<DbBytes>(param.value);
        param.indicator = CheckedOdbcLength<SQLLEN>(param.buffer.size(), [&] { return ParamName(index); });
        column_size = std::max<std::size_t>({param.size, param.buffer.size(), 1});
        // The indicator was taken before this byte is added, so an empty value still sends 0 bytes
        // through a buffer with real storage.
        if (param.buffer.empty()) param.buffer.push_back(0);
      }
      // A 9000-byte input with size 0 goes as SQL_LONGVARBINARY; 8000 bytes stays SQL_VARBINARY.
      sql_type = column_size > kLongBinaryBytes ? SQL_LONGVARBINARY : SQL_VARBINARY;
      break;
  }
  // Applied last because the text and binary branches write a length into the indicator even for a
  // NULL input.
  if (null_input) param.indicator = SQL_NULL_DATA;
  CheckOdbc(SQLBindParameter(stmt_.get(), static_cast<SQLUSMALLINT>(index + 1),
                             output ? SQL_PARAM_OUTPUT : SQL_PARAM_INPUT, c_type, sql_type, column_size,
                             digits, param.buffer.data(),
                             CheckedOdbcLength<SQLLEN>(param.buffer.size(), [&] { return ParamName(index); }),
                             &param.indicator),
            stmt_, "bind " + ParamName(index));
}

// Runs before every execution: SetValue can reallocate a buffer and AddParameter can move every
// Param, and either would leave an earlier binding pointing at old memory.
void OdbcStatement::BindAll() {
  for (std::size_t i = 0; i < params_.size(); ++i) Bind(i, params_[i]);
}

SQLRETURN OdbcStatement::Run(std::string_view context) {
  BindAll();
  SQLRETURN ret;
  if (prepared_) {
    ret = SQLExecute(stmt_.get());
  } else {
    SqlWideString text = ToSqlWide(sql_);
    ret =
        SQLExecDirectW(stmt_.get(), text.data(), CheckedOdbcLength<SQLINTEGER>(text.size(), "the SQL text"));
  }
  // SQL_NO_DATA is what a statement touching no row returns, which is not an error.
  if (ret == SQL_NO_DATA || OdbcSucceeded(ret)) return ret;
  // Every parameter is bound with its data, so a request for data at execution is reported as an
  // error. The error is built before SQLFreeStmt because each ODBC call on the handle clears its
  // diagnostics.
  OdbcError error = ret == SQL_NEED_DATA ? OdbcError("HY000", 0, "the driver asked for data at execution",
                                                     std::string(context))
                                         : DiagnosticError(SQL_HANDLE_STMT, stmt_.get(), context);
  SQLFreeStmt(stmt_.get(), SQL_CLOSE);
  throw error;
}

// Reads past every remaining result until SQL_NO_DATA, then closes the cursor, also when a result
// fails. Drivers may fill output parameters only once every result has been consumed, which is why
// ReadOutputs runs after this.
void OdbcStatement::FinishResults() {
  for (;;) {
    const SQLRETURN ret = SQLMoreResults(stmt_.get());
    if (ret == SQL_NO_DATA) break;
    if (!OdbcSucceeded(ret)) {
      OdbcError error = DiagnosticError(SQL_HANDLE_STMT, stmt_.get(), "read the results of '" + sql_ + "'");
      SQLFreeStmt(stmt_.get(), SQL_CLOSE);
      throw error;
    }
  }
  SQLFreeStmt(stmt_.get(), SQL_CLOSE);
}

void OdbcStatement::ReadOutputs() {
  for (Param& param : params_) {
    if (param.direction != ParamDirection::kOutput) continue;
    if (param.indicator == SQL_NULL_DATA) {
      param.value = std::monostate{};
      continue;
    }
    switch (param.type) {
      case DbType::kText: {
        // A text longer than the buffer comes back cut at the buffer, with or without its length.
        const std::size_t capacity = param.buffer.size() - sizeof(SQLWCHAR);
        const std::size_t bytes =
            FilledBytes(param.indicator, param.buffer.data(), capacity, sizeof(SQLWCHAR), true, true)
                .value_or(0);
        SqlWideString wide(bytes / sizeof(SQLWCHAR), 0);
        std::memcpy(wide.data(), param.buffer.data(), bytes);
        param.value = FromSqlWide(wide);
        break;
      }
      case DbType::kInteger:
        param.value = static_cast<std::int64_t>(Load<SQLINTEGER>(param.buffer));
        break;
      case DbType::kDouble:
        param.value = Load<double>(param.buffer);
        break;
      case DbType::kDateTime: {
        // The fraction field of the timestamp is ignored, so only whole seconds come back.
        const auto stamp = Load<SQL_TIMESTAMP_STRUCT>(param.buffer);
        param.value =
            DateTime::FromParts(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second);
        break;
      }
      case DbType::kBinary: {
        const std::size_t bytes =
            FilledBytes(param.indicator, param.buffer.data(), param.buffer.size(), 1, false, true)
                .value_or(0);
        param.value =
            DbBytes(param.buffer.begin(), param.buffer.begin() + static_cast<std::ptrdiff_t>(bytes));
        break;
      }
    }
  }
}

// SQLRowCount is only asked when the run did not return SQL_NO_DATA; then the count stays 0, and a
// failing SQLRowCount gives -1.
std::int64_t OdbcStatement::Execute() {
  const SQLRETURN ret = Run("execute '" + sql_ + "'");
  SQLLEN rows = 0;
  if (ret != SQL_NO_DATA && !OdbcSucceeded(SQLRowCount(stmt_.get(), &rows))) rows = -1;
  FinishResults();
  ReadOutputs();
  return rows;
}

// Only the first result that has columns is fetched; FinishResults discards any later ones. For
// "INSERT ...; SELECT ..." the INSERT's row count has no columns and is skipped.
OdbcRecordset OdbcStatement::ExecuteQuery() {
  const SQLRETURN ret = Run("query '" + sql_ + "'");
  OdbcRecordset result;
  try {
    if (ret != SQL_NO_DATA) {
      // Skip leading results without columns (row counts of statements before the query).
      for (;;) {
        SQLSMALLINT columns = 0;
        CheckOdbc(SQLNumResultCols(stmt_.get(), &columns), stmt_, "query '" + sql_ + "'");
        if (columns > 0) {
          result = OdbcRecordset::FetchAll(stmt_.get());
          break;
        }
        const SQLRETURN more = SQLMoreResults(stmt_.get());
        if (more == SQL_NO_DATA) break;
        CheckOdbc(more, stmt_, "query '" + sql_ + "'");
      }
    }
  } catch (...) {
    SQLFreeStmt(stmt_.get(), SQL_CLOSE);
    throw;
  }
  FinishResults();
  ReadOutputs();
  return result;
}

// Works for inputs too, giving the value last set; an undeclared index throws std::out_of_range,
// and conversion errors name the parameter.
const DbValue& OdbcStatement::Value(std::size_t index) const { return At(index).value; }

std::optional<std::string> OdbcStatement::Text(std::size_t index) const {
  return DbValueText(Value(index), ParamName(index));
}
std::optional<double> OdbcStatement::Double(std::size_t index) const {
  return DbValueDouble(Value(index), ParamName(index));
}
std::optional<std::int64_t> OdbcStatement::Int64(std::size_t index) const {
  return DbValueInt64(Value(index), ParamName(index));
}
std::optional<DateTime> OdbcStatement::Date(std::size_t index) const {
  return DbValueDateTime(Value(index), ParamName(index));
}

}  // namespace k27305
