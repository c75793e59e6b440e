#pragma once

#include <sql.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "odbc/db_value.h"

namespace k27305 {

// A client-side result: every row is fetched into memory when the recordset is made, in the order the
// server sent them. Columns are found by name regardless of case (the first of equal names wins) or by
// 0-based position. A database NULL reads as no value.
class OdbcRecordset {
 public:
  OdbcRecordset() = default;
  // Fetches every row of the statement's current result set.
  static OdbcRecordset FetchAll(SQLHSTMT statement);

  std::size_t RecordCount() const { return rows_.size(); }
  // True once the current row has moved past the last one; at once for an empty result.
  bool Eof() const { return current_ >= rows_.size(); }
  void MoveNext() {
    if (!Eof()) ++current_;
  }
  void MoveFirst() { current_ = 0; }

  std::size_t FieldCount() const { return names_.size(); }
  const std::string& FieldName(std::size_t index) const;
  std::optional<std::size_t> FindField(std::string_view name) const;

  // Values of the current row. Throws std::out_of_range naming the column for an unknown column or when
  // there is no current row; the typed readers throw std::invalid_argument for an unreadable value.
  const DbValue& Value(std::string_view name) const;
  const DbValue& Value(std::size_t index) const;
  std::optional<std::string> Text(std::string_view name) const;
  std::optional<std::string> Text(std::size_t index) const;
  std::optional<double> Double(std::string_view name) const;
  std::optional<double> Double(std::size_t index) const;
  std::optional<std::int64_t> Int64(std::string_view name) const;
  std::optional<std::int64_t> Int64(std::size_t index) const;
  std::optional<DateTime> Date(std::string_view name) const;
  std::optional<DateTime> Date(std::size_t index) const;
  std::optional<DbBytes> Bytes(std::string_view name) const;
  std::optional<DbBytes> Bytes(std::size_t index) const;

 private:
  std::size_t IndexOf(std::string_view name) const;
  const std::vector<DbValue>& CurrentRow(std::string_view what) const;

  std::vector<std::string> names_;
  std::unordered_map<std::string, std::size_t> index_;  // upper-cased name -> first position
  std::vector<std::vector<DbValue>> rows_;
  std::size_t current_ = 0;
};

}  // namespace k27305
