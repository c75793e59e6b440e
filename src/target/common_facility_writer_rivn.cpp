/*
 * Writes a set of named "additional information" values into one row of a table, found by variable
 * id and date stamp. KnownColumns reads and caches each table's column names. The write method
 * first drops every field that is not a real, writer-free column of that table. It then checks
 * whether the row exists and builds a matching UPDATE or INSERT whose markers line up with one
 * parameter list. It executes that statement unless test_mode_ is set, stores the written-field
 * counts and logs each value. Any exception sets check_due_, logs every given field and returns
 * false.
 */
#include <exception>
#include <utility>
#include <vector>

#include "log/app_log.h"
#include "odbc/odbc_statement_cache.h"
#include "target/common_facility_writer.h"
#include "target/tessary_connection.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr std::string_view kRivn = "CommonFacilityWriter.WriteToCorvaneTessaryrivn(): ";

void Log(std::string_view line, int level) {
  QENLoggerTXT& log = AppLog();
  if (log.ShouldLog(level)) log.WriteLog(line, level);
}

// Columns that the writer sets itself and that a field must never name.
bool IsKeyOrAuditColumn(const std::string& upper) {
  return upper == "VARID" || upper == "DATESTAMP" || upper == "AUDITUSER" || upper == "AUDITTIMESTAMP";
}

}  // namespace

const std::set<std::string>& CommonFacilityWriter::KnownColumns(const std::string& table) {
  auto found = known_columns_.find(table);
  if (found != known_columns_.end()) return found->second;
  // The "where 1=0" clause returns no rows but still describes the table's columns. Names are
  // upper-cased, so callers must upper-case before lookup. The cache is keyed by the table text as
  // given, so "T" and "t" are read and cached separately.
  const OdbcRecordset empty = Statements().Query("select * from " + table + " where 1=0");
  std::set<std::string> columns;
  for (std::size_t i = 0; i < empty.FieldCount(); ++i) columns.insert(UpperAscii(empty.FieldName(i)));
  return known_columns_.emplace(table, std::move(columns)).first->second;
}

bool CommonFacilityWriter::WriteToCorvaneTessaryrivn(std::string_view table, int VarId, DateTime DateStamp,
                                                     const HashTable<std::string>& fields) {
  try {
    OdbcStatementCache& statements = Statements();
    const std::string t(table);
    const std::set<std::string>& known = KnownColumns(t);
    std::vector<std::pair<std::string, std::string>> accepted;
    std::set<std::string> taken;
    fields.ForEach([&](const std::string& key, const std::string& value) {
      const std::string column = UpperAscii(key);
      // Three different reasons for dropping a field share one log message: the key is not a plain
      // identifier, it names a column the writer sets itself, or the table lacks that column.
      if (!IsPlainIdentifier(key) || IsKeyOrAuditColumn(column) || !known.contains(column)) {
        Log(std::string(kRivn) + "the table " + t + " has no additional information column [" + key +
                "]; this field is not written.",
            0);
        return;
      }
      // Keys that differ only in case name the same column. The first one ForEach yields is kept,
      // and later ones are skipped without a log line.
      if (!taken.insert(column).second) return;
      accepted.emplace_back(key, value);
    });

    const std::string var = std::to_string(VarId);
    const bool exists =
        !statements.Query("select * from " + t + " where varid=" + var + " and datestamp=?", {DateStamp})
             .Eof();
    // The parameter order is audituser, audittimestamp, each accepted value, then DateStamp, and
    // both SQL shapes below keep their markers in that order. For fields A and B on varid 7, the
    // UPDATE is "UPDATE T SET audituser = ?, audittimestamp = ?, A = ?, B = ? WHERE varid = 7 AND
    // datestamp = ?", which takes five parameters.
    std::vector<DbValue> params;
    params.reserve(accepted.size() + 3);
    params.emplace_back(GetAuditUser());
    params.emplace_back(Now());
    std::string sql;
    if (exists) {
      sql = "UPDATE " + t + " SET audituser = ?, audittimestamp = ?";
      for (const auto& [column, value] : accepted) sql += ", " + column + " = ?";
      sql += " WHERE varid = " + var + " AND datestamp = ?";
    } else {
      sql = "INSERT INTO " + t + " (audituser, audittimestamp";
      std::string markers = "?, ?";
      for (const auto& [column, value] : accepted) {
        sql += ", " + column;
        markers += ", ?";
      }
      // varid is written inline as a literal, so datestamp's marker is the last one, matching
      // DateStamp pushed last.
      sql += ", datestamp, varid) VALUES (" + markers + ", ?, " + var + ")";
    }
    for (const auto& [column, value] : accepted) {
      // An empty value is bound as std::monostate rather than as empty text.
      if (value.empty()) {
        params.emplace_back(std::monostate{});
      } else {
        params.emplace_back(value);
      }
    }
    params.emplace_back(DateStamp);
    if (!test_mode_) statements.Execute(sql, params);

    // The logical count is kept in test mode too. The physical count changes only when the
    // statement actually ran.
    PerformedRIVNfieldsLogicalWrite = static_cast<std::int16_t>(accepted.size());
    if (!test_mode_) PerformedRIVNfieldsPhysicalWrite = PerformedRIVNfieldsLogicalWrite;
    const std::string_view wrote =
        test_mode_ ? "(Test) Wrote Additional Info [Field] Value :" : "Wrote Additional Info [Field] Value :";
    for (const auto& [column, value] : accepted) Log(std::string(wrote) + " [" + column + "] " + value, 5);
    return true;
  } catch (const std::exception& error) {
    check_due_ = true;
    Log(std::string(kRivn) + " Error Handler dump BEGIN --------------------------", 0);
    Log(std::string(kRivn) + " " + error.what(), 0);
    fields.ForEach([](const std::string& key, const std::string& value) {
      Log(std::string(kRivn) + " WHEN_KEY = " + key + ", WHEN_VALUE = " + value, 0);
    });
    return false;
  }
}

}  // namespace k27305
