/*
 * Reads a whole result set into memory. FetchAll describes every column and picks how to fetch it
 * from its SQL type. It then fetches all rows, reading each column into a DbValue as an integer,
 * double, timestamp, byte string or wide text. The recordset then serves rows by position or by
 * column name, with names matched regardless of ASCII case. The typed getters convert the current
 * row's value through the DbValue functions and name the column in their errors.
 */
#include "odbc/odbc_recordset.h"

#include <sqlext.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "odbc/odbc_handle.h"
#include "odbc/odbc_lengths.h"
#include "odbc/odbc_text.h"
#include "util/text.h"

namespace k27305 {
namespace {

enum class Fetch { kInteger, kDouble, kTimestamp, kBinary, kText };

Fetch FetchKind(SQLSMALLINT sql_type, SQLSMALLINT scale, SQLULEN precision) {
  switch (sql_type) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      return Fetch::kInteger;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      // Exact numbers with no fraction and up to 18 digits fit in int64. So NUMERIC(10,0) is read
      // as an integer, while NUMERIC(10,2), or a precision of 0 or above 18, is read as a double.
      return scale == 0 && precision > 0 && precision <= 18 ? Fetch::kInteger : Fetch::kDouble;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return Fetch::kDouble;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
      return Fetch::kTimestamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return Fetch::kBinary;
    default:
      // Everything else, including times and driver-specific types, is read as text.
      return Fetch::kText;
  }
}

[[noreturn]] void ThrowStatementError(SQLHSTMT statement, std::string_view context) {
  throw DiagnosticError(SQL_HANDLE_STMT, statement, context);
}

// Reads a variable-length column in pieces; `unit` is the size of one element, `terminated` whether the
// driver ends each piece with a null element. False for NULL.
// Only what the driver really put into the buffer is taken, whatever length it claims (GetDataPiece).
template <typename Element>
bool ReadPieces(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT c_type, bool terminated,
                std::basic_string<Element>& out) {
  std::vector<Element> buffer(8192);
  const std::size_t buffer_bytes = buffer.size() * sizeof(Element);
  // Room for the driver's terminator is kept out of the usable bytes, so the terminator is never
  // copied into the value.
  const std::size_t usable_bytes = buffer_bytes - (terminated ? sizeof(Element) : 0);
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN ret =
        SQLGetData(statement, column, c_type, buffer.data(), static_cast<SQLLEN>(buffer_bytes), &indicator);
    // SQL_NO_DATA ends the value with whatever has been read so far, which is empty if nothing was
    // read.
    if (ret == SQL_NO_DATA) return true;
    if (!OdbcSucceeded(ret)) ThrowStatementError(statement, "SQLGetData");
    if (indicator == SQL_NULL_DATA) return false;
    const std::optional<DataPiece> piece =
        GetDataPiece(ret, indicator, buffer.data(), usable_bytes, sizeof(Element), terminated);
    if (!piece) {
      throw OdbcError("HY000", 0,
                      "the driver gave no usable length (" + std::to_string(indicator) + ") for column " +
                          std::to_string(column),
                      "SQLGetData");
    }
    // Traced for 20000 bytes of binary data: the first call reports 20000 and yields 8192 with
    // more to come; the second reports 11808 and yields 8192; the third returns the last 3616 and
    // ends the loop.
    out.append(buffer.data(), piece->bytes / sizeof(Element));
    if (!piece->more) return true;
  }
}

DbValue ReadColumn(SQLHSTMT statement, SQLUSMALLINT column, Fetch kind) {
  SQLLEN indicator = 0;
  switch (kind) {
    case Fetch::kInteger: {
      SQLBIGINT number = 0;
      if (!OdbcSucceeded(SQLGetData(statement, column, SQL_C_SBIGINT, &number, 0, &indicator))) {
        ThrowStatementError(statement, "SQLGetData");
      }
      // The indicator, not the buffer, tells NULL apart from 0.
      if (indicator == SQL_NULL_DATA) return {};
      return static_cast<std::int64_t>(number);
    }
    case Fetch::kDouble: {
      double number = 0;
      if (!OdbcSucceeded(SQLGetData(statement, column, SQL_C_DOUBLE, &number, 0, &indicator))) {
        ThrowStatementError(statement, "SQLGetData");
      }
      if (indicator == SQL_NULL_DATA) return {};
      return number;
    }
    case Fetch::kTimestamp: {
      SQL_TIMESTAMP_STRUCT stamp{};
      if (!OdbcSucceeded(SQLGetData(statement, column, SQL_C_TYPE_TIMESTAMP, &stamp, 0, &indicator))) {
        ThrowStatementError(statement, "SQLGetData");
      }
      if (indicator == SQL_NULL_DATA) return {};
      // The fraction field is not used, so fractions of a second are dropped; date columns are
      // also fetched as timestamps.
      return DateTime::FromParts(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second);
    }
    case Fetch::kBinary: {
      std::basic_string<unsigned char> bytes;
      if (!ReadPieces(statement, column, SQL_C_BINARY, false, bytes)) return {};
      return DbBytes(bytes.begin(), bytes.end());
    }
    case Fetch::kText:
      break;
  }
  SqlWideString text;
  if (!ReadPieces(statement, column, SQL_C_WCHAR, true, text)) return {};
  return FromSqlWide(text);
}

}  // namespace

// Must be called after the statement has been executed. Any driver failure throws the statement's
// first diagnostic, so a partly read result is never returned.
OdbcRecordset OdbcRecordset::FetchAll(SQLHSTMT statement) {
  OdbcRecordset result;
  SQLSMALLINT columns = 0;
  if (!OdbcSucceeded(SQLNumResultCols(statement, &columns)))
    ThrowStatementError(statement, "SQLNumResultCols");
  std::vector<Fetch> kinds;
  for (SQLUSMALLINT column = 1; column <= columns; ++column) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT name_length = 0;
    SQLSMALLINT sql_type = 0;
    SQLULEN precision = 0;
    SQLSMALLINT scale = 0;
    SQLSMALLINT nullable = 0;
    if (!OdbcSucceeded(SQLDescribeColW(statement, column, name, static_cast<SQLSMALLINT>(std::size(name)),
                                       &name_length, &sql_type, &precision, &scale, &nullable))) {
      ThrowStatementError(statement, "SQLDescribeCol");
    }
    // Names longer than the buffer are cut to 255 characters, and a negative length gives an empty
    // name.
    const auto length = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(name_length, 0)),
                                              std::size(name) - 1);
    result.names_.push_back(FromSqlWide(name, length));
    // Keys are upper-cased for case-insensitive lookup. With duplicate names, try_emplace keeps
    // the earlier column, so "id" and "ID" both find the first one.
    result.index_.try_emplace(UpperAscii(result.names_.back()), result.names_.size() - 1);
    kinds.push_back(FetchKind(sql_type, scale, precision));
  }
  for (;;) {
    const SQLRETURN ret = SQLFetch(statement);
    if (ret == SQL_NO_DATA) break;
    if (!OdbcSucceeded(ret)) ThrowStatementError(statement, "SQLFetch");
    std::vector<DbValue> row;
    row.reserve(kinds.size());
    // Columns are read in ascending order, 1 to n, which drivers may require of SQLGetData on
    // unbound columns.
    for (SQLUSMALLINT column = 1; column <= columns; ++column) {
      row.push_back(ReadColumn(statement, column, kinds[column - 1]));
    }
    result.rows_.push_back(std::move(row));
  }
  return result;
}

const std::string& OdbcRecordset::FieldName(std::size_t index) const {
  if (index >= names_.size()) throw std::out_of_range("no column at position " + std::to_string(index));
  return names_[index];
}

std::optional<std::size_t> OdbcRecordset::FindField(std::string_view name) const {
  const auto found = index_.find(UpperAscii(name));
  if (found == index_.end()) return std::nullopt;
  return found->second;
}

std::size_t OdbcRecordset::IndexOf(std::string_view name) const {
  if (const auto index = FindField(name)) return *index;
  throw std::out_of_range("no column '" + std::string(name) + "' in the result");
}

const std::vector<DbValue>& OdbcRecordset::CurrentRow(std::string_view what) const {
  // When Eof reports no row, this throws out_of_range naming the column that was wanted.
  if (Eof()) throw std::out_of_range("no current row to read '" + std::string(what) + "' from");
  return rows_[current_];
}

// The row is checked before the name, so with no current row the error is about the row, even for
// an unknown column.
const DbValue& OdbcRecordset::Value(std::string_view name) const { return CurrentRow(name)[IndexOf(name)]; }

// FieldName runs first: it rejects a position past the last column and supplies the name used in
// the no-row error.
const DbValue& OdbcRecordset::Value(std::size_t index) const { return CurrentRow(FieldName(index))[index]; }

// Each getter passes the column's name, or the name at its position, so a conversion error names
// the column.
std::optional<std::string> OdbcRecordset::Text(std::string_view name) const {
  return DbValueText(Value(name), name);
}
std::optional<std::string> OdbcRecordset::Text(std::size_t index) const {
  return DbValueText(Value(index), FieldName(index));
}
std::optional<double> OdbcRecordset::Double(std::string_view name) const {
  return DbValueDouble(Value(name), name);
}
std::optional<double> OdbcRecordset::Double(std::size_t index) const {
  return DbValueDouble(Value(index), FieldName(index));
}
std::optional<std::int64_t> OdbcRecordset::Int64(std::string_view name) const {
  return DbValueInt64(Value(name), name);
}
std::optional<std::int64_t> OdbcRecordset::Int64(std::size_t index) const {
  return DbValueInt64(Value(index), FieldName(index));
}
std::optional<DateTime> OdbcRecordset::Date(std::string_view name) const {
  return DbValueDateTime(Value(name), name);
}
std::optional<DateTime> OdbcRecordset::Date(std::size_t index) const {
  return DbValueDateTime(Value(index), FieldName(index));
}
std::optional<DbBytes> OdbcRecordset::Bytes(std::string_view name) const {
  return DbValueBytes(Value(name), name);
}
std::optional<DbBytes> OdbcRecordset::Bytes(std::size_t index) const {
  return DbValueBytes(Value(index), FieldName(index));
}

}  // namespace k27305
