// The import run's own reads and writes in a facility schema: the stored-value test and logbook entries.
#include <algorithm>
#include <chrono>

#include "import/common_import.h"
#include "import/value_rules.h"
#include "log/log_activity.h"
#include "odbc/bound_sql.h"
#include "target/common_facility_writer.h"
#include "target/facility_connection.h"
#include "target/tessary_connection.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

// The first characters of a comment for a log line; a line break inside becomes one space so that the
// comment's further lines do not show up in the log as lines of their own.
std::string LogExcerpt(std::string_view text, std::size_t count) {
  std::string excerpt;
  bool after_break = false;
  for (const char c : text.substr(0, std::min(count, text.size()))) {
    const bool is_break = c == '\r' || c == '\n';
    if (!is_break) {
      excerpt += c;
    } else if (!after_break) {
      excerpt += ' ';
    }
    after_break = is_break;
  }
  return excerpt;
}

}  // namespace

OdbcConnection* CommonImport::OwnConnection(std::string_view facility) {
  if (!own_connection_ || own_facility_ != facility) {
    own_connection_.reset();
    std::string error_text;
    std::optional<OdbcConnection> opened = OpenFacilityConnection(facility, error_text);
    if (!opened) return nullptr;
    own_connection_ = std::make_unique<OdbcConnection>(std::move(*opened));
    own_facility_ = std::string(facility);
  }
  return own_connection_.get();
}

bool CommonImport::ValueAlreadyStored(const CommonTypeVarRec& var, DateTime& date) {
  try {
    OdbcConnection* connection = OwnConnection(var.gFacilID());
    if (connection == nullptr) return false;
    date = VarTypeIsDay(var.gVarType()) ? date.DateOnly()
                                        : CommonFacilityWriter::NormalizeDateForVarType(date, var.gVarType());
    const std::string sql = "Select VARID from " + VarTypeValueTable(var.gVarType()) +
                            " WHERE VARID = " + std::to_string(var.gID()) +
                            " AND DATESTAMP= " + SqlDateLiteral(date, AppTessary().db_type);
    return connection->Query(sql).RecordCount() > 0;
  } catch (const std::exception&) {
    own_connection_.reset();  // a lost connection is opened anew next time
    return false;
  }
}

void CommonImport::WriteLogbookEntry(int logbook_id, std::string_view facility, DateTime date,
                                     std::string_view comment) {
  try {
    OdbcConnection* connection = OwnConnection(facility);
    if (connection == nullptr) return;
    const DateTime day = date.DateOnly();
    // The entry's time of day, on day zero.
    const DateTime time = DateTime::FromSerialSeconds(date.SecondsOfDay());
    const std::int16_t db_type = AppTessary().db_type;
    const std::string where = " WHERE LBID = " + std::to_string(logbook_id) +
                              " AND DATESTAMP= " + SqlDateLiteral(day, db_type) +
                              " and TimeStamp = " + SqlDateLiteral(time, db_type);
    const OdbcRecordset existing = connection->Query("Select * from LogBookEntries" + where);
    const std::string tail = date.Format("mm/dd/yyyy HH:nn:ss") + " for LBID: " + std::to_string(logbook_id) + " " +
                             LogExcerpt(comment, 40) + "...";
    const DbValue audit_user = GetAuditUser();
    const DbValue now = clock_.Now();
    const DbValue text = std::string(comment);
    if (existing.Eof()) {
      ExecuteBound(*connection,
                   "INSERT INTO LogBookEntries (AUDITUSER, AUDITTIMESTAMP, LBID, DATESTAMP, TIMESTAMP, COMMENT) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {audit_user, now, std::int64_t{logbook_id}, day, time, text});
      ++stats_.logbook_entries_written;
      LogActivity("Wrote Logbook Entry " + tail, 0);
    } else if (existing.Text("comment").value_or("") == comment) {
      LogActivity("Logbook Entry skipped as it already exists: " + tail, 9);
    } else {
      ExecuteBound(*connection,
                   "UPDATE LogBookEntries SET AUDITUSER = ?, AUDITTIMESTAMP = ?, COMMENT = ?" + where,
                   {audit_user, now, text});
      ++stats_.logbook_entries_written;
      LogActivity("Updated Logbook Entry " + tail, 0);
    }
  } catch (const std::exception&) {
    // A logbook entry that cannot be written does not stop the run; a lost connection is opened anew.
    own_connection_.reset();
  }
}

}  // namespace k27305
