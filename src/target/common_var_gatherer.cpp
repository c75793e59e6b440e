/*
 * Gathers, for one interface, which variables each facility has enabled and which extra columns
 * each facility's DATATBL_I table holds, and reads the collector's settings and time-zone offsets.
 * ReadCorvaneTessary lists facilities on the root connection and hands each to GatherFacility,
 * which opens it and fills the per-facility comma lists through ADHOCAddVariable. Callers then
 * walk the result with MoveFirst, the EOF_ checks and Current_ getters, nesting the variable loop
 * inside the facility loop. ReadAboutCollector runs separately and replaces the collector record
 * only when it succeeds.
 */
#include "target/common_var_gatherer.h"

#include <exception>
#include <limits>

#include "config/app_config.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "target/connection_manager.h"
#include "target/facility_connection.h"
#include "target/tessary_connection.h"
#include "util/number_text.h"
#include "util/text.h"
#include "util/time_utils.h"

namespace k27305 {
namespace {

// When this option holds a facility file name, only that facility is gathered.
constexpr std::string_view kLimitFacilityKey = "OPTIONS\\NOIU\\LIMITFACILITY";
constexpr std::string_view kInitFailedMessage = "Unable to init Corvane Tessary Connection Manager";

constexpr std::string_view kAllFacilitiesSql =
    "Select upper(filename),name from Facility order by upper(filename)";
constexpr std::string_view kOneFacilitySql =
    "Select upper(filename),name from Facility where upper(filename) = ? order by upper(filename)";
// Only variables tied to this interface whose G2_Enabled equals -1 are gathered.
constexpr std::string_view kVariablesSql =
    "Select Varid from Vardesc where G2_Interface_ID = ? and G2_Enabled = -1 order by varid";

// Both column queries exclude the audit, date stamp and VARID columns, so only the table's extra
// columns come back.
constexpr std::string_view kOracleColumnsSql =
    "SELECT column_name name, data_type type, data_length length FROM user_tab_columns WHERE "
    "table_name='DATATBL_I' and column_name <> 'AUDITUSER' and column_name <> 'AUDITTIMESTAMP' and "
    "column_name <> "
    "'DATESTAMP' and column_name  <> 'VARID'";
constexpr std::string_view kSqlServerColumnsSql =
    "SELECT c.name, t.name type, c.length FROM syscolumns c, systypes t, sysobjects o WHERE o.name = "
    "'DATATBL_I' "
    "AND o.id = c.id AND c.xtype = t.xtype and c.name <> 'AUDITUSER' and c.name <> 'AUDITTIMESTAMP' and "
    "c.name <> "
    "'DATESTAMP' and c.name <> 'VARID' and t.name <> 'sysname' order by c.id";

constexpr std::string_view kCollectorSql =
    "Select audituser, audittimestamp, name,description,enabled,override_audituser,collector_dateadjust, "
    "collector_qentimezoneid from g2_server where interface_id=?";
constexpr std::string_view kTimeZoneBiasSql =
    "select bias_standard, bias_daylight , start_standard, start_daylight from qentimezone_bias where "
    "qentimezoneid = ? and yearid=?";

bool IsTextColumnType(std::string_view type) {
  return type == "VARCHAR2" || type == "VARCHAR" || type == "NVARCHAR" || type == "NVARCHAR2";
}

// The extra columns of the facility's DATATBL_I table, read by position: the dialects name them differently.
HashTable<std::string> ReadAdditionalInfoColumns(OdbcConnection& facility, std::int16_t db_type) {
  HashTable<std::string> columns;
  columns.SetSize(31, 32, 16);
  OdbcRecordset rows = facility.Query(db_type == kDbTypeOracle ? kOracleColumnsSql : kSqlServerColumnsSql);
  for (; !rows.Eof(); rows.MoveNext()) {
    const std::string name = UpperAscii(ColumnText(rows.Value(std::size_t{0}), "column name"));
    const std::string type = UpperAscii(ColumnText(rows.Value(std::size_t{1}), "column type"));
    // Each value has the form TYPE, TAB, LENGTH. Non-text types get an empty length, so
    // "VARCHAR2\t40" appears beside "NUMBER\t".
    const std::string length =
        IsTextColumnType(type) ? ColumnText(rows.Value(std::size_t{2}), "column length") : "";
    if (!name.empty()) columns.item(name, type + "\t" + length);
  }
  return columns;
}

// Splits ",12,15" into {"12", "15"}.
std::vector<std::string> SplitVariableList(std::string_view list) {
  std::vector<std::string> out;
  // A blank list yields no items, and a trailing comma ends the loop without adding an empty item.
  if (!list.empty() && list.front() == ',') list.remove_prefix(1);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    out.emplace_back(list.substr(0, comma));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace

CommonVarGatherer::CommonVarGatherer() {
  facility_names_.SetSize(64, 64, 64);
  additional_info_.SetSize(64, 64, 64);
}

bool CommonVarGatherer::ReadCorvaneTessary(std::int32_t interface_id, OdbcConnection& aRootCNN) {
  try {
    // Earlier results and both cursors are reset first, so after a failure only what this call
    // gathered remains. The collector record is untouched apart from its id.
    Clear();
    facility_names_.RemoveAll();
    additional_info_.RemoveAll();
    facility_list_.clear();
    variable_list_.clear();
    facility_cursor_ = variable_cursor_ = -1;

    const std::string limit = UpperAscii(AppConfig().item(kLimitFacilityKey));
    OdbcRecordset rows;
    if (!limit.empty()) {
      LogActivity("Limiting gathering variables to facility: " + limit, 1);
      OdbcStatement query(aRootCNN, kOneFacilitySql, false);
      query.AddParameter(DbType::kText);
      query.SetValue(0, limit);
      rows = query.ExecuteQuery();
    } else {
      rows = aRootCNN.Query(kAllFacilitiesSql);
    }
    // Facilities with a blank file name are skipped. A facility's display name is stored even when
    // gathering its variables failed, since GatherFacility logs its own failures and returns.
    for (; !rows.Eof(); rows.MoveNext()) {
      const std::string facility = TrimmedUpper(ColumnText(rows.Value(std::size_t{0}), "filename"));
      if (facility.empty()) continue;
      GatherFacility(interface_id, facility);
      facility_names_.item(facility, ColumnText(rows.Value(std::size_t{1}), "name"));
    }
    collector_.id = interface_id;
    return true;
  } catch (const std::exception& error) {
    LogActivity(std::string("ReadCorvaneTessary() failed in CommonVarGatherer: ") + error.what(), 0);
    return false;
  }
}

void CommonVarGatherer::GatherFacility(std::int32_t interface_id, const std::string& facility) {
  // A fresh connection manager is initialised for each facility. If that fails, the user sees a
  // message box and this facility is skipped.
  ConnectionManager manager;
  if (!InitConnectionManager(manager)) {
    AppMsgBox().QenMsgBox(kInitFailedMessage, kMbOk | kMbIconExclamation);
    return;
  }
  std::string error_text;
  // A facility that cannot be opened is logged with the reason and skipped; the remaining
  // facilities are still read.
  std::optional<OdbcConnection> opened = OpenFacilityConnection(manager, facility, error_text);
  if (!opened) {
    LogActivity("Unable to open the connection to facility " + facility +
                    ", its variables are not gathered: " + error_text,
                0);
    return;
  }
  OdbcConnection& connection = *opened;
  try {
    HashTable<std::string> columns = ReadAdditionalInfoColumns(connection, manager.DB_TYPE());
    // Facilities without extra columns get no entry, so AdditionalInfoColumns returns null for
    // them.
    if (columns.Count() > 0) additional_info_.item(facility, std::move(columns));

    OdbcStatement query(connection, kVariablesSql, false);
    query.AddParameter(DbType::kInteger);
    query.SetValue(0, std::int64_t{interface_id});
    for (OdbcRecordset rows = query.ExecuteQuery(); !rows.Eof(); rows.MoveNext()) {
      const auto varid = rows.Int64(std::size_t{0});
      // Rows whose VarId is absent are skipped.
      if (varid) ADHOCAddVariable(facility, static_cast<std::int32_t>(*varid));
    }
  } catch (const std::exception& error) {
    // What was gathered of this facility before the failure stays; the next facility is still read.
    LogActivity("Reading the variables of facility " + facility + " failed: " + error.what(), 0);
  }
  // Reached after success and after a caught failure alike, so the connection is closed either
  // way.
  connection.Close();
}

bool CommonVarGatherer::ADHOCAddVariable(std::string_view FacilityID, std::int32_t VarId) {
  const std::string facility = UpperAscii(FacilityID);
  // listed_ keeps one id set per facility. A repeated id returns at once, so each id is counted
  // once in the list and in total_variable_. The call always reports true.
  if (!listed_[facility].insert(VarId).second) return true;
  // Each id is appended with a leading comma, so ids 12 and 15 give ",12,15", the form
  // SplitVariableList reads.
  const std::string entry = "," + std::to_string(VarId);
  if (std::string* list = facilities_.Find(facility)) {
    *list += entry;
  } else {
    facilities_.Add(facility, entry);
  }
  ++total_variable_;
  return true;
}

bool CommonVarGatherer::ListsVariable(std::string_view facility, std::int32_t varid) const {
  const auto found = listed_.find(UpperAscii(facility));
  return found != listed_.end() && found->second.contains(varid);
}

// Clears only the variable lists; facility names, extra columns and cursors are reset by
// ReadCorvaneTessary.
void CommonVarGatherer::Clear() {
  facilities_.RemoveAll();
  listed_.clear();
  total_variable_ = 0;
}

void CommonVarGatherer::LoadVariableList() {
  variable_list_ =
      SplitVariableList(facilities_.item(facility_list_[static_cast<std::size_t>(facility_cursor_)]));
}

// Takes a snapshot of the facility keys, so facilities added later appear only after another
// MoveFirst. With no variables, both cursors stay at -1 and EOF_Facility is true.
void CommonVarGatherer::MoveFirst() {
  facility_cursor_ = variable_cursor_ = -1;
  facility_list_.clear();
  variable_list_.clear();
  if (total_variable_ <= 0) return;
  facility_list_ = facilities_.keys();
  if (facility_list_.empty()) return;
  facility_cursor_ = variable_cursor_ = 0;
  LoadVariableList();
}

// Does nothing before MoveFirst. Past the last facility it empties the variable list, so
// EOF_Variable becomes true.
void CommonVarGatherer::MoveNext_Facility() {
  if (facility_cursor_ < 0) return;
  ++facility_cursor_;
  variable_cursor_ = 0;
  if (facility_cursor_ < static_cast<int>(facility_list_.size())) {
    LoadVariableList();
  } else {
    variable_list_.clear();
  }
}

void CommonVarGatherer::MoveNext_Variable() {
  if (variable_cursor_ >= 0) ++variable_cursor_;
}

// A cursor of -1 means the walk has not started or found nothing; both cases count as the end.
bool CommonVarGatherer::EOF_Facility() const {
  return facility_cursor_ < 0 || facility_cursor_ >= static_cast<int>(facility_list_.size());
}

bool CommonVarGatherer::EOF_Variable() const {
  return variable_cursor_ < 0 || variable_cursor_ >= static_cast<int>(variable_list_.size());
}

std::string CommonVarGatherer::Current_Facility() const {
  return EOF_Facility() ? std::string() : facility_list_[static_cast<std::size_t>(facility_cursor_)];
}

// Returns 0 past the end of the current list; otherwise the stored text is converted with
// std::stoi.
std::int32_t CommonVarGatherer::Current_Variable() const {
  if (EOF_Variable()) return 0;
  return std::stoi(variable_list_[static_cast<std::size_t>(variable_cursor_)]);
}

std::string CommonVarGatherer::FacilityVariables(std::string_view facility) const {
  const std::string key = UpperAscii(facility);
  // Blank names give an empty result. Names are upper-cased to match the stored keys but are not
  // trimmed.
  return key.empty() ? std::string() : facilities_.item(key);
}

std::string CommonVarGatherer::FacilityName(std::string_view facility) const {
  const std::string key = UpperAscii(facility);
  return key.empty() ? std::string() : facility_names_.item(key);
}

const HashTable<std::string>* CommonVarGatherer::AdditionalInfoColumns(std::string_view facility) const {
  const std::string key = UpperAscii(facility);
  return key.empty() ? nullptr : additional_info_.Find(key);
}

// Chooses the bias in force at now from the year's two switch dates, using the standard bias when
// there is no daylight start. If daylight starts before standard time resumes, daylight runs
// between the two dates. If it starts after, daylight runs from its start onward and from the
// year's beginning until standard resumes. For example, with daylight starting in March and
// standard in November, a July date takes bias_daylight.
double CollectorBiasAt(double bias_standard, double bias_daylight, DateTime start_standard,
                       DateTime start_daylight, DateTime now) {
  if (!start_daylight.IsSet()) return bias_standard;
  bool daylight = now >= start_daylight && now < start_standard;
  if (start_standard.IsSet() && start_daylight > start_standard)
    daylight = now >= start_daylight || now < start_standard;
  return daylight ? bias_daylight : bias_standard;
}

bool CommonVarGatherer::ReadAboutCollector(std::int32_t interface_id, OdbcConnection& aRootCNN,
                                           const Clock& clock) {
  try {
    OdbcStatement query(aRootCNN, kCollectorSql, false);
    query.AddParameter(DbType::kInteger);
    query.SetValue(0, std::int64_t{interface_id});
    OdbcRecordset row = query.ExecuteQuery();
    // If there is no g2_server row for the interface, the call returns false and leaves collector_
    // as it was.
    if (row.Eof()) return false;

    Collector collector;
    collector.id = interface_id;
    collector.changed_audit_user = Trimmed(ColumnText(row.Value("audituser"), "audituser"));
    collector.changed_time_stamp = ColumnDate(row.Value("audittimestamp"));
    collector.name = Trimmed(ColumnText(row.Value("name"), "name"));
    collector.description = Trimmed(ColumnText(row.Value("description"), "description"));
    collector.enabled = ColumnNumber(row.Value("enabled")).value_or(0) != 0;
    collector.write_as_user = Trimmed(ColumnText(row.Value("override_audituser"), "override_audituser"));
    collector.date_adjust = ColumnNumber(row.Value("collector_dateadjust")).value_or(0);
    collector.time_zone_id = static_cast<std::int32_t>(
        WholePartInRange(ColumnNumber(row.Value("collector_qentimezoneid")).value_or(0),
                         std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));

    const DateTime now = clock.Now();
    // Gives the interface's own offset from its local clock, converted from seconds to minutes, so
    // 3600 becomes 60.
    collector.interface_time_zone_offset = static_cast<double>(TimeZoneOffsetSeconds(now)) / 60.0;

    OdbcStatement bias_query(aRootCNN, kTimeZoneBiasSql, false);
    bias_query.AddParameter(DbType::kInteger);
    bias_query.AddParameter(DbType::kInteger);
    bias_query.SetValue(0, std::int64_t{collector.time_zone_id});
    // Bias rows are kept per zone and per year, so the clock's current year selects the row.
    bias_query.SetValue(1, std::int64_t{now.Year()});
    OdbcRecordset bias = bias_query.ExecuteQuery();
    if (!bias.Eof()) {
      const double bias_minutes = CollectorBiasAt(ColumnNumber(bias.Value("bias_standard")).value_or(0),
                                                  ColumnNumber(bias.Value("bias_daylight")).value_or(0),
                                                  ColumnDate(bias.Value("start_standard")),
                                                  ColumnDate(bias.Value("start_daylight")), now);
      // The bias is negated into an offset, so a bias of 300 minutes gives -300. Without a bias
      // row, the offset keeps its Collector default.
      collector.time_zone_offset = bias_minutes * -1;
    }
    collector_ = std::move(collector);
    return true;
  } catch (const std::exception& error) {
    LogActivity(std::string("ReadAboutCollector() failed in CommonVarGatherer: ") + error.what(), 0);
    return false;
  }
}

// Copies only the collector record; the other object's facility and variable lists are not copied.
void CommonVarGatherer::CopyCollectorInfo(const CommonVarGatherer& x) { collector_ = x.collector_; }

}  // namespace k27305
