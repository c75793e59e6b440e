/*
 * Keeps one prepared OdbcStatement per SQL text and parameter-type combination, so repeated Query
 * and Execute calls skip preparation and only set new values.
 */
#include "odbc/odbc_statement_cache.h"

#include "odbc/bound_sql.h"
#include "odbc/odbc_statement.h"

namespace k27305 {

OdbcStatementCache::OdbcStatementCache(const OdbcConnection& connection) : connection_(connection) {}

OdbcStatementCache::~OdbcStatementCache() = default;

OdbcStatement& OdbcStatementCache::Prepared(std::string_view sql, const std::vector<DbValue>& params) {
  std::string key;
  key.reserve(params.size() + 1 + sql.size());
  // The key is one digit per parameter type, then '|' and the SQL: an integer then a text give
  // "10|SELECT ...". The same text with other types gets its own statement, and values are set
  // again on every call.
  for (const DbValue& value : params) key += static_cast<char>('0' + static_cast<int>(DbTypeOf(value)));
  key += '|';
  key += sql;
  std::unique_ptr<OdbcStatement>& slot = statements_[key];
  if (!slot) {
    auto statement = std::make_unique<OdbcStatement>(connection_, sql);
    for (const DbValue& value : params) statement->AddParameter(DbTypeOf(value));
    slot = std::move(statement);
  }
  for (std::size_t i = 0; i < params.size(); ++i) slot->SetValue(i, params[i]);
  return *slot;
}

OdbcRecordset OdbcStatementCache::Query(std::string_view sql, const std::vector<DbValue>& params) {
  return Prepared(sql, params).ExecuteQuery();
}

std::int64_t OdbcStatementCache::Execute(std::string_view sql, const std::vector<DbValue>& params) {
  return Prepared(sql, params).Execute();
}

}  // namespace k27305
