/*
 * Works out each facility's import window for unattended runs and stores the result afterwards.
 * ReadCorvaneTessary loads the stored last-run dates of one interface through a root connection
 * the caller passes in. ReadCorvaneTessaryFacilLockDates opens each listed facility in turn to
 * read its lock date. StartDate then takes the later of the last run (or DefaultStart) and the
 * lock date, and EndDate gives DefaultEnd for every facility. PersistLastRunDate opens a root
 * connection of its own, adds or updates the facility's g2_server_run row, and can queue a
 * CALCQUEUE request. Every database step catches its exceptions, logs them and reports failure
 * with false instead of throwing.
 */
#include "import/common_last_run.h"

#include <exception>
#include <iterator>
#include <limits>

#include "config/app_config.h"
#include "log/app_log.h"
#include "log/log_activity.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "target/connection_manager.h"
#include "target/facility_connection.h"
#include "target/tessary_connection.h"
#include "util/net_info.h"
#include "util/process_flags.h"
#include "util/text.h"
#include "util/time_utils.h"

namespace k27305 {
namespace {

// Configuration keys: SUBMIT_CALC_REQUEST only counts when it is exactly "YES", and
// STARTDATE_SHIFT_MINUTE is read as a whole number of minutes added to a start date.
constexpr std::string_view kSubmitCalcRequestKey = "OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST";
constexpr std::string_view kDefaultLastRunKey = "OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN";
constexpr std::string_view kStartDateShiftKey = "OPTIONS\\AUTOMATED_IMPORT\\STARTDATE_SHIFT_MINUTE";

// The interface id is its only parameter, bound at index 0, so one call returns every facility's
// row for that interface.
constexpr std::string_view kLastRunsSql = "Select Filename,lastrun from g2_server_run where interface_id = ?";
constexpr std::string_view kLockDateSql = "Select curvalue from Settings Where Setting = 'LockDate'";
// Used only to learn whether the row exists, which decides between kUpdateRunSql and
// kInsertRunSql.
constexpr std::string_view kFindRunSql =
    "Select AUDITUSER,AUDITTIMESTAMP,interface_id,FileName,LASTRUN,WorkStation,NetUser,IP,LOCALPATH from "
    "g2_server_run where interface_id = ? and filename=?";
// Lists the same nine columns in the same order as kUpdateRunSql, so PersistLastRunDate can bind
// one values array to either statement.
constexpr std::string_view kInsertRunSql =
    "Insert into g2_server_run "
    "(AUDITUSER,AUDITTIMESTAMP,interface_id,FileName,LASTRUN,WorkStation,NetUser,IP,"
    "LOCALPATH) values (?,?,?,?,?,?,?,?,?)";
// The two WHERE placeholders come after the nine SET placeholders, at parameter indexes 9 and 10.
constexpr std::string_view kUpdateRunSql =
    "Update g2_server_run set AUDITUSER=?,AUDITTIMESTAMP=?,interface_id=?,FileName=?,LASTRUN=?,WorkStation=?,"
    "NetUser=?,IP=?,LOCALPATH=? where interface_id = ? and filename=?";
// The status is fixed at 0 in the SQL text, so five parameters are bound: vlist, datestart,
// dateend, facility, audituser.
constexpr std::string_view kInsertCalcSql =
    "Insert into CALCQUEUE (status,vlist,datestart,dateend,facility,audituser) values (0,?,?,?,?,?)";

// Step-by-step traces go out only at log level 9.
void Trace(std::string_view line) { AppLog().WriteLog(line, 9); }

// Both date tables ignore case, so a facility named "plant1" and one named "PLANT1" share one
// entry.
HashTable<DateTime> FacilityDateTable() {
  HashTable<DateTime> table;
  table.IgnoreCase(true);
  return table;
}

// Keeps empty pieces: "A~~B" gives "A", "", "B", and an empty list gives one empty string, so
// callers have to skip empty names.
std::vector<std::string> SplitTilda(std::string_view list) {
  std::vector<std::string> out;
  while (true) {
    const std::size_t at = list.find('~');
    out.emplace_back(list.substr(0, at));
    if (at == std::string_view::npos) return out;
    list.remove_prefix(at + 1);
  }
}

}  // namespace

std::optional<DateTime> ConfiguredDefaultLastRun() {
  const std::string text = AppConfig().item(kDefaultLastRunKey);
  const std::optional<DateTime> date = ParseDateText(text);
  if (!date) {
    LogActivity("The setting " + std::string(kDefaultLastRunKey) + " does not hold a date: '" + text + "'",
                0);
  }
  return date;
}

std::string LastRunDateText(DateTime date) { return date.Format("mm/dd/yyyy HH:nn:ss"); }

// default_end_ copies default_start_ instead of calling Now() again, so both start from one clock
// reading; this depends on default_start_ being declared first.
CommonLastRun::CommonLastRun(const Clock& clock)
    : clock_(clock),
      default_start_(clock.Now()),
      default_end_(default_start_),
      last_runs_(FacilityDateTable()),
      lock_dates_(FacilityDateTable()) {}

bool CommonLastRun::ReadCorvaneTessary(std::int32_t interface_id, OdbcConnection& aRootCNN) {
  try {
    // The table is emptied before the service check, so a process that is not the service always
    // ends with no stored dates.
    last_runs_ = FacilityDateTable();
    if (!AppFlags().IsNTService) return true;
    OdbcStatement query(aRootCNN, kLastRunsSql, false);
    query.AddParameter(DbType::kInteger);
    query.SetValue(0, std::int64_t{interface_id});
    for (OdbcRecordset rows = query.ExecuteQuery(); !rows.Eof(); rows.MoveNext()) {
      const std::string facility = ColumnText(rows.Value("Filename"), "Filename");
      const DateTime last_run = ColumnDate(rows.Value("lastrun"));
      // A row with no name or no usable date is left out, so that facility starts at DefaultStart.
      if (facility.empty() || !last_run.IsSet()) {
        // Such a facility starts at the default start, as one without a row.
        AppLog().WriteLog("Last Run Date for facility " + facility + " is not a date and is ignored", 0);
        continue;
      }
      last_runs_.item(facility, last_run);
      AppLog().WriteLog(
          "Last Run Date for facility " + facility + " was detected to be " + LastRunDateText(last_run), 0);
    }
    return true;
  } catch (const std::exception& error) {
    LogActivity(std::string("ReadCorvaneTessary() failed in CommonLastRun: ") + error.what(), 0);
    return false;
  }
}

bool CommonLastRun::ReadCorvaneTessaryFacilLockDates(std::string_view RequestedFacilityTilda) {
  try {
    for (const std::string& facility : SplitTilda(RequestedFacilityTilda)) {
      if (facility.empty()) continue;
      DateTime lock_date;
      // Lock dates read before the failing facility stay in the table.
      if (!ReadFacilityLockDate(facility, lock_date)) return false;
      lock_dates_.item(facility, lock_date);
    }
    return true;
  } catch (const std::exception& error) {
    LogActivity(std::string("ReadCorvaneTessaryFacilLockDates() failed in CommonLastRun: ") + error.what(),
                0);
    return false;
  }
}

bool CommonLastRun::ReadFacilityLockDate(std::string_view facility, DateTime& date) {
  try {
    std::string error_text;
    std::optional<OdbcConnection> opened = OpenFacilityConnection(facility, error_text);
    if (!opened) {
      LogActivity("Unable to read the lock date of facility " + std::string(facility) + ": " + error_text, 0);
      return false;
    }
    OdbcConnection& connection = *opened;
    // With no 'LockDate' row the date stays unset, and the call still returns true.
    date = DateTime();
    const OdbcRecordset row = connection.Query(kLockDateSql);
    if (!row.Eof()) {
      date = ColumnDate(row.Value("curvalue"));
      connection.Close();
      AppLog().WriteLog("Facility " + std::string(facility) + " lockdate set to " + LastRunDateText(date), 9);
    }
    return true;
  } catch (const std::exception& error) {
    LogActivity("ReadFacilityLockDate() failed in CommonLastRun for facility " + std::string(facility) +
                    ": " + error.what(),
                0);
    return false;
  }
}

// A facility without a stored run gets DefaultStart written into the table, so later changes to
// DefaultStart do not move its start. Example: last run 03/01 10:00 and lock date 03/05 00:00 give
// a start of 03/05 00:00.
DateTime CommonLastRun::StartDate(std::string_view FacilityID) {
  const std::string key = UpperAscii(FacilityID);
  if (!last_runs_.Exists(key)) last_runs_.Add(key, default_start_);
  DateTime start = last_runs_.item(key);
  const DateTime lock = LockDate(FacilityID);
  if (start < lock) start = lock;
  return start;
}

DateTime CommonLastRun::ShiftedStartDate(std::string_view FacilityID) {
  const DateTime start = StartDate(FacilityID);
  // A setting of 0 returns the start unchanged; a setting of -30 moves it 30 minutes earlier.
  const int shift = WholeNumberSetting(kStartDateShiftKey);
  return shift == 0 ? start : start.AddMinutes(shift);
}

DateTime CommonLastRun::EndDate(std::string_view) const { return default_end_; }

DateTime CommonLastRun::LockDate(std::string_view FacilityID) const {
  const std::string key = UpperAscii(FacilityID);
  // An empty facility id returns an unset date without looking at the table.
  return key.empty() ? DateTime() : lock_dates_.item(key);
}

void CommonLastRun::LockDate(std::string_view FacilityID, DateTime date) {
  lock_dates_.item(UpperAscii(FacilityID), date);
}

bool CommonLastRun::ViolatesLockDate(std::string_view FacilityID) const {
  // Example: lock date 03/10 and window end 03/08 give true.
  return LockDate(FacilityID) > EndDate(FacilityID);
}

bool CommonLastRun::PersistLastRunDate(std::int32_t interface_id, std::string_view facilID, DateTime l) {
  try {
    Trace("PersistLastRunDate: About to Setup connection");
    // This connection is separate from the one passed to ReadCorvaneTessary and is closed here
    // after use.
    ConnectionManager manager;
    if (!InitConnectionManager(manager)) return false;
    Trace("PersistLastRunDate: About to get NetInfo");
    NetInfo& host = AppNetInfo();
    // Host details are refreshed before WorkStation, NetUser and IPAddrs are read into the row.
    host.GetNetInfo();
    Trace("NetInfo Complete: IP=" + host.IPAddrs());

    OdbcConnection root;
    manager.ConfigCnn4QENROOT(root);
    std::string error_text;
    if (!OpenTessaryConnection(root, error_text)) {
      LogActivity("Unable to store the last run date of facility " + std::string(facilID) + ": " + error_text,
                  0);
      return false;
    }
    Trace("QENROOT Connection Opened");

    {  // the statements end before the connection is closed
      OdbcStatement find(root, kFindRunSql, false);
      find.AddParameter(DbType::kInteger);
      find.AddParameter(DbType::kText);
      find.SetValue(0, std::int64_t{interface_id});
      find.SetValue(1, std::string(facilID));
      Trace("SQL " + std::string(kFindRunSql));
      const bool found = !find.ExecuteQuery().Eof();
      if (!found) Trace("Record not found, adding");

      OdbcStatement store(root, found ? kUpdateRunSql : kInsertRunSql, false);
      // The order must match the column lists of kInsertRunSql and kUpdateRunSql; types[i] gives
      // the database type of values[i].
      const DbValue values[] = {GetAuditUser(),
                                ServerNow(clock_),
                                std::int64_t{interface_id},
                                std::string(facilID),
                                l,
                                host.WorkStation(),
                                host.NetUser(),
                                host.IPAddrs(),
                                AppFlags().ProgramFolder};
      const DbType types[] = {DbType::kText, DbType::kDateTime, DbType::kInteger,
                              DbType::kText, DbType::kDateTime, DbType::kText,
                              DbType::kText, DbType::kText,     DbType::kText};
      // Parameters are added in array order, so parameter index i holds values[i].
      for (std::size_t i = 0; i < std::size(values); ++i) {
        store.AddParameter(types[i]);
        store.SetValue(i, values[i]);
      }
      Trace("Audit Fields set");
      Trace("InterfaceID,FileName, LastRun set" + std::to_string(interface_id) + " " + std::string(facilID) +
            " " + LastRunDateText(l));
      Trace("PC Info Set");
      if (found) {
        // AddParameter returns the new parameter's index, which SetValue then uses for the
        // update's WHERE values.
        store.SetValue(store.AddParameter(DbType::kInteger), std::int64_t{interface_id});
        store.SetValue(store.AddParameter(DbType::kText), std::string(facilID));
      }
      store.Execute();
      Trace("Rec Updated");
    }

    AppLog().WriteLog(
        "Updated Last Run Date for facility " + std::string(facilID) + " to " + LastRunDateText(l), 0);
    // This runs only after the row is stored and reuses the open root connection;
    // SubmitCalcRequest handles its own failures, so the result is still true.
    if (AppConfig().item(kSubmitCalcRequestKey) == "YES") SubmitCalcRequest(root, facilID, l);
    root.Close();
    return true;
  } catch (const std::exception& error) {
    LogActivity("PersistLastRunDate() failed in CommonLastRun for facility " + std::string(facilID) + ": " +
                    error.what(),
                0);
    return false;
  }
}

void CommonLastRun::SubmitCalcRequest(OdbcConnection& root, std::string_view facility, DateTime end) {
  try {
    // The time of day is dropped before the shift is applied, so the result differs from
    // ShiftedStartDate. Example: a start of 03/05 14:20 with a shift of -60 gives 03/04 23:00.
    DateTime start = StartDate(facility).DateOnly();
    if (const int shift = WholeNumberSetting(kStartDateShiftKey); shift != 0) start = start.AddMinutes(shift);
    OdbcStatement insert(root, kInsertCalcSql, false);
    // vlist is bound as an empty string.
    const DbValue values[] = {std::string(), start, end, std::string(facility), GetAuditUser()};
    const DbType types[] = {DbType::kText, DbType::kDateTime, DbType::kDateTime, DbType::kText,
                            DbType::kText};
    for (std::size_t i = 0; i < std::size(values); ++i) {
      insert.AddParameter(types[i]);
      insert.SetValue(i, values[i]);
    }
    insert.Execute();
    AppLog().WriteLog("Submitted Calc Request for facility " + std::string(facility) + " for dates from " +
                          start.Format("mm/dd/yyyy HH:nn:ss") + " to " + end.Format("mm/dd/yyyy HH:nn:ss"),
                      0);
  } catch (const std::exception& error) {
    // The last run is stored; a missing recalculation request is reported but does not undo it.
    LogActivity("SubmitCalcRequest() failed in CommonLastRun for facility " + std::string(facility) + ": " +
                    error.what(),
                0);
  }
}

}  // namespace k27305
