#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "odbc/db_value.h"
#include "odbc/odbc_recordset.h"

namespace k27305 {

class OdbcConnection;
class OdbcStatement;

// Statements prepared once on a connection and executed again with new bound values: one per SQL text and
// parameter types. It belongs to its connection and must be destroyed before the connection closes.
class OdbcStatementCache {
 public:
  explicit OdbcStatementCache(const OdbcConnection& connection);
  ~OdbcStatementCache();
  OdbcStatementCache(const OdbcStatementCache&) = delete;
  OdbcStatementCache& operator=(const OdbcStatementCache&) = delete;

  // Runs the text with its "?" markers bound, in order, to `params`; each parameter takes the type of its
  // value (a NULL goes as text). Query fetches the rows of the first result; Execute returns the number of
  // rows touched
  // (-1 when unknown).
  OdbcRecordset Query(std::string_view sql, const std::vector<DbValue>& params = {});
  std::int64_t Execute(std::string_view sql, const std::vector<DbValue>& params = {});

  std::size_t PreparedCount() const { return statements_.size(); }

 private:
  OdbcStatement& Prepared(std::string_view sql, const std::vector<DbValue>& params);

  const OdbcConnection& connection_;
  std::unordered_map<std::string, std::unique_ptr<OdbcStatement>> statements_;
};

}  // namespace k27305
