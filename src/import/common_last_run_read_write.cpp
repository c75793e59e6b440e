/*
 * Reads and sets one facility's g2_server_run row by hand, using a connection the caller supplies.
 * Each call uses the interface id it is given or, when that is 0, the InterfaceID property; with
 * neither it returns false without touching the database. SetLastRunDate first checks whether the
 * row exists, then either updates only LASTRUN or inserts a row with just interface_id, FileName
 * and LASTRUN. ReadLastRunInfo fills the text properties from the row so they can be read
 * afterwards.
 */
#include "import/common_last_run_read_write.h"

#include <exception>

#include "import/common_last_run.h"
#include "log/log_activity.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"

namespace k27305 {
namespace {

constexpr std::string_view kFindSql =
    "Select INTERFACE_ID, FILENAME, LASTRUN from g2_server_run where interface_id = ? and filename=?";
constexpr std::string_view kInsertSql =
    "Insert into g2_server_run (interface_id,FileName,LASTRUN) values (?,?,?)";
constexpr std::string_view kUpdateSql =
    "Update g2_server_run set LASTRUN=? where interface_id = ? and filename=?";
constexpr std::string_view kReadSql =
    "Select AUDITUSER, FILENAME, LASTRUN, WORKSTATION, NETUSER, IP, LOCALPATH from g2_server_run where "
    "interface_id = ? and filename=?";

// Binds the interface id at parameter 0 and the facility name at 1; both kFindSql and kReadSql put
// their placeholders in that order.
OdbcStatement RowQuery(OdbcConnection& connection, std::string_view sql, std::int32_t id,
                       std::string_view facility) {
  OdbcStatement query(connection, sql, false);
  query.AddParameter(DbType::kInteger);
  query.AddParameter(DbType::kText);
  query.SetValue(0, std::int64_t{id});
  query.SetValue(1, std::string(facility));
  return query;
}

}  // namespace

std::int32_t CommonLastRunReadWrite::ChosenInterfaceId(std::int32_t interface_id) const {
  // Example: with InterfaceID set to 7, a call passing 0 uses 7 and a call passing 5 uses 5.
  return interface_id != 0 ? interface_id : interface_id_;
}

bool CommonLastRunReadWrite::SetLastRunDate(std::string_view facilID, DateTime l, OdbcConnection& aCnn,
                                            std::int32_t interface_id) {
  const std::int32_t id = ChosenInterfaceId(interface_id);
  if (id == 0) return false;
  try {
    const bool found = !RowQuery(aCnn, kFindSql, id, facilID).ExecuteQuery().Eof();
    OdbcStatement store(aCnn, found ? kUpdateSql : kInsertSql, false);
    // The parameters follow each statement's placeholders: the update puts LASTRUN first, the
    // insert puts it last.
    if (found) {
      store.AddParameter(DbType::kDateTime);
      store.AddParameter(DbType::kInteger);
      store.AddParameter(DbType::kText);
      store.SetValue(0, l);
      store.SetValue(1, std::int64_t{id});
      store.SetValue(2, std::string(facilID));
    } else {
      store.AddParameter(DbType::kInteger);
      store.AddParameter(DbType::kText);
      store.AddParameter(DbType::kDateTime);
      store.SetValue(0, std::int64_t{id});
      store.SetValue(1, std::string(facilID));
      store.SetValue(2, l);
    }
    store.Execute();
    return true;
  } catch (const std::exception& error) {
    LogActivity("SetLastRunDate() failed in CommonLastRunReadWrite for facility " + std::string(facilID) +
                    ": " + error.what(),
                0);
    return false;
  }
}

bool CommonLastRunReadWrite::ReadLastRunInfo(std::string_view facilID, OdbcConnection& aCnn, DateTime* l,
                                             std::int32_t interface_id) {
  const std::int32_t id = ChosenInterfaceId(interface_id);
  if (id == 0) return false;
  try {
    const OdbcRecordset row = RowQuery(aCnn, kReadSql, id, facilID).ExecuteQuery();
    // The properties are cleared only after the query succeeds, so a missing row leaves them empty
    // rather than holding the previous facility's values; a query that throws leaves the old
    // values in place.
    last_run_.clear();
    audit_user_.clear();
    facility_id_.clear();
    work_station_.clear();
    net_user_.clear();
    ip_.clear();
    local_path_.clear();
    if (!row.Eof()) {
      const DateTime last_run = ColumnDate(row.Value("LASTRUN"));
      // `l` is written only when a row exists, and it also receives an unset date; LastRun stays
      // empty when the stored date is not set.
      if (l != nullptr) *l = last_run;
      if (last_run.IsSet()) last_run_ = LastRunDateText(last_run);
      audit_user_ = ColumnText(row.Value("AUDITUSER"), "AUDITUSER");
      facility_id_ = ColumnText(row.Value("FILENAME"), "FILENAME");
      work_station_ = ColumnText(row.Value("WORKSTATION"), "WORKSTATION");
      net_user_ = ColumnText(row.Value("NETUSER"), "NETUSER");
      ip_ = ColumnText(row.Value("IP"), "IP");
      local_path_ = ColumnText(row.Value("LOCALPATH"), "LOCALPATH");
    }
    return true;
  } catch (const std::exception& error) {
    LogActivity("ReadLastRunInfo() failed in CommonLastRunReadWrite for facility " + std::string(facilID) +
                    ": " + error.what(),
                0);
    return false;
  }
}

}  // namespace k27305
