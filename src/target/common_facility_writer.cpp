/*
 * Writes values, comments and logbook entries for one facility over a single connection that opens
 * on first use. ConnectOnDemand opens the connection or checks it again. The table objects, the
 * statement cache and the bench are built on that connection the first time they are needed, and
 * DestroyConnection drops all of them, so each is rebuilt on the next connection. A value write
 * picks DATATBL or a DATADD table from the variable type and moves the date to the start of its
 * slot. WriteValue then applies the lock date and the stored status, and keeps the window of
 * stored values in step. After the value, additional information and the bench sample follow, and
 * every call reports its outcome through the WriteResults flags, which it clears first.
 */
#include "target/common_facility_writer.h"

#include <exception>

#include "log/app_log.h"
#include "log/log_activity.h"
#include "odbc/bound_sql.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_error.h"
#include "odbc/odbc_statement_cache.h"
#include "target/comments_int.h"
#include "target/data_dd_int.h"
#include "target/datatbl_int.h"
#include "target/facility_connection.h"
#include "target/facility_write_state.h"
#include "target/quillet_samples.h"
#include "target/tessary_connection.h"
#include "target/value_table_common.h"
#include "util/time_utils.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

// Comments are cut by FirstCharacters to this many UTF-8 characters, not bytes.
constexpr std::size_t kMaxCommentChars = 2000;
// A connection unused for longer is checked before its next use.
constexpr auto kIdleBeforeCheck = std::chrono::seconds(60);

// Writes only when the application log accepts `level`; this file uses 0 or 1 for failures, 2 for
// a missing connection and 9 for detail lines.
void Log(std::string_view line, int level) {
  QENLoggerTXT& log = AppLog();
  if (log.ShouldLog(level)) log.WriteLog(line, level);
}

// The first `limit` characters of UTF-8 text (a character is a lead byte with its continuation bytes).
std::string_view FirstCharacters(std::string_view text, std::size_t limit) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A byte whose top two bits are not 10 starts a character, and the text is cut before the
    // start byte where the count reaches `limit`. Example: limit 2 on the bytes a, é (two bytes),
    // b counts a and é, reaches 2 at b (index 3) and keeps the first 3 bytes.
    if ((byte & 0xC0) != 0x80 && chars++ == limit) return text.substr(0, i);
  }
  // Text of at most `limit` characters is returned whole.
  return text;
}

// Daily storage: the "Day" family and any type letter without an interval of its own.
bool StoredDaily(std::string_view Vartype) { return VarTypeReadingsPerDay(Vartype) == 1; }

// The detail table name is DATADD plus the code for the interval count; its additional-information
// table adds "_I" to it.
std::string DetailTable(int intervals_in_day) { return "DATADD" + DetailCodeForIntervals(intervals_in_day); }

}  // namespace

// Only a pointer to the clock is kept, so the clock must outlive the writer.
CommonFacilityWriter::CommonFacilityWriter(const Clock& clock) : clock_(&clock) {}

CommonFacilityWriter::~CommonFacilityWriter() { DestroyConnection(); }

void CommonFacilityWriter::facilID(std::string_view id) { facil_id_ = std::string(id); }

DateTime CommonFacilityWriter::Now() const { return ServerNow(*clock_); }

// Truncates to the start of the slot. A 4-hour type keeps hour h/4*4 (14:37 gives 12:00), a
// 30-minute type keeps minute m/30*30 (14:37 gives 14:30), and 15- and 5-minute types work the
// same way. A second type keeps the stamp, and any other type falls back to midnight.
DateTime CommonFacilityWriter::NormalizeDateForVarType(DateTime DateStamp, std::string_view Vartype) {
  const DateTime day = DateStamp.DateOnly();
  const int h = DateStamp.Hour();
  const int m = DateStamp.Minute();
  if (VarTypeIs4Hours(Vartype)) return day.AddHours(h / 4 * 4);
  if (VarTypeIsHour(Vartype)) return day.AddHours(h);
  if (VarTypeIs30Minutes(Vartype)) return day.AddHours(h).AddMinutes(m / 30 * 30);
  if (VarTypeIs15Minutes(Vartype)) return day.AddHours(h).AddMinutes(m / 15 * 15);
  if (VarTypeIs5Minutes(Vartype)) return day.AddHours(h).AddMinutes(m / 5 * 5);
  if (VarTypeIsMinute(Vartype)) return day.AddHours(h).AddMinutes(m);
  if (VarTypeIsSecond(Vartype)) return DateStamp;
  return day;
}

void CommonFacilityWriter::CollectedSpan(DateTime first, DateTime last) {
  // The end is exclusive and falls on the day after the last date, so values collected on days d1
  // to d3 give the window [d1, d4).
  span_ = std::pair{first.DateOnly(), last.DateOnly().AddDays(1)};
  stored_values_.Window(span_->first, span_->second);
  // The bench window is set here only if a bench exists; Bench() applies span_ to a bench it
  // creates later.
  if (bench_) bench_->Window(span_->first, span_->second);
}

void CommonFacilityWriter::DestroyConnection() {
  // Everything built on the connection is dropped before the connection closes. The cached stored
  // values and the server clock are forgotten as well, so nothing read on the old connection
  // carries over to the next one.
  details_.clear();
  daily_comments_.reset();
  daily_.reset();
  known_columns_.clear();
  // What was read on the lost connection is read again on the next one.
  bench_.reset();
  statements_.reset();
  stored_values_.Clear();
  server_clock_.Forget();
  // Whatever connection comes next is checked before its first statement.
  check_due_ = true;
  if (connection_) {
    try {
      connection_->Close();
    } catch (const std::exception&) {
      // The connection is forgotten whatever closing it says.
    }
    connection_.reset();
  }
}

bool CommonFacilityWriter::ConnectionAlive() {
  if (!connection_) return false;
  try {
    // count(id) returns one row, so any answer counts as alive; any exception counts as dead.
    return connection_->Query("select count(id) from approvalini").RecordCount() > 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool CommonFacilityWriter::ConnectOnDemand() {
  if (!connection_) {
    std::string error_text;
    // A failed open leaves connection_ empty, so the next write tries to open it again.
    std::optional<OdbcConnection> opened = OpenFacilityConnection(facil_id_, error_text);
    if (!opened) {
      Log("CommonFacilityWriter: no connection to facility " + facil_id_ + ": " + error_text, 2);
      return false;
    }
    connection_ = std::make_unique<OdbcConnection>(std::move(*opened));
    check_due_ = true;
  }
  // A statement that fails on a lost connection fails the write, and the retry opens a new connection; the
  // check is needed only where no statement has shown the connection working lately.
  const auto now = std::chrono::steady_clock::now();
  // The check runs when it is due or after more than 60 idle seconds. A failed check returns false
  // without advancing last_used_, so the next call checks again.
  if (check_due_ || now - last_used_ > kIdleBeforeCheck) {
    if (!ConnectionAlive()) return false;
    check_due_ = false;
  }
  last_used_ = now;
  return true;
}

OdbcConnection& CommonFacilityWriter::Connection() {
  // Writes reach this only after ConnectOnDemand succeeded. WriteToLogbook calls it directly, so a
  // logbook write without an open connection throws here and returns false.
  if (!connection_) throw std::logic_error("the facility connection is not open");
  return *connection_;
}

OdbcStatementCache& CommonFacilityWriter::Statements() {
  // The cache prepares its statements on the current connection and lives until DestroyConnection.
  if (!statements_) statements_ = std::make_unique<OdbcStatementCache>(Connection());
  return *statements_;
}

QuilletSamples& CommonFacilityWriter::Bench() {
  if (!bench_) {
    bench_ = std::make_unique<QuilletSamples>(Statements());
    // A bench created after CollectedSpan still gets the span's window.
    if (span_) bench_->Window(span_->first, span_->second);
  }
  return *bench_;
}

DatatblInt& CommonFacilityWriter::Daily() {
  if (!daily_) {
    auto table = std::make_unique<DatatblInt>();
    table->Connect(Connection());
    daily_ = std::move(table);
  }
  return *daily_;
}

CommentsInt& CommonFacilityWriter::DailyComments() {
  if (!daily_comments_) {
    auto table = std::make_unique<CommentsInt>();
    table->Connect(Connection());
    daily_comments_ = std::move(table);
  }
  return *daily_comments_;
}

DataDDInt& CommonFacilityWriter::Detail(int intervals_in_day) {
  // operator[] adds an empty slot for a new interval count; the slot is filled below, giving one
  // table object per count.
  std::unique_ptr<DataDDInt>& slot = details_[intervals_in_day];
  if (!slot) {
    auto table = std::make_unique<DataDDInt>();
    table->ConnectTo(Connection(), intervals_in_day);
    slot = std::move(table);
  }
  return *slot;
}

bool CommonFacilityWriter::WriteToCorvaneTessary(std::string_view Vartype, int VarId, DateTime DateStamp,
                                                 double CurValue, std::string_view TextValue, int ApprovalLevel,
                                                 const HashTable<std::string>* AdditionalInfoHash,
                                                 DateTime dtLimsCollectDate,
                                                 const CommonTypeLimsMatchRec& CurrentLimsRecord) {
  // Every write starts with cleared result flags, so the flags describe this call only.
  ResetResults();
  try {
    // With no facility id or no lock date, nothing is attempted and the flags stay cleared.
    if (facil_id_.empty() || !lock_date_.IsSet()) return false;
    if (!ConnectOnDemand()) return false;
    std::string table;
    // A daily type writes its date part to DATATBL. Any other type writes to the DATADD table of
    // its interval count, at the start of the slot.
    if (StoredDaily(Vartype)) {
      table = "DATATBL";
      WriteValue(table, 1, VarId, DateStamp.DateOnly(), CurValue, TextValue, ApprovalLevel);
    } else {
      const int per_day = VarTypeReadingsPerDay(Vartype);
      table = DetailTable(per_day);
      WriteValue(table, per_day, VarId, NormalizeDateForVarType(DateStamp, Vartype), CurValue, TextValue,
                 ApprovalLevel);
    }
    // Additional information follows only a value that the lock date and the approval status did
    // not refuse. It is keyed by the date the value was actually given.
    if (!ApprovalLevelDisabledWrite && AdditionalInfoHash != nullptr && AdditionalInfoHash->Count() > 0) {
      if (!WriteToCorvaneTessaryrivn(table + "_I", VarId, PerfromedWriteDateStamp, *AdditionalInfoHash)) {
        Log("CommonFacilityWriter.WriteToCorvaneTessary() : WriteToCorvaneTessaryrivn returned failure during "
            "write of Additional Info Fields",
            9);
        return true;
      }
    }
    // The bench module is part of the stored data: a test run leaves it alone too.
    if (AppFacilityWriteState().QuilletEnabled && !test_mode_) {
      // A missing or unreadable source audit time gives a default DateTime as the entered time.
      const DateTime entered = SourceAuditTime(CurrentLimsRecord.LimsAuditTimeStamp).value_or(DateTime{});
      // value_skipped_ is passed as only_open, so an unchanged value completes its bench test only
      // when that test is still open.
      if (!UpdateBench(Vartype, VarId, dtLimsCollectDate, entered, value_skipped_)) {
        LogActivity("WriteToQuillet Failed", 0);
        // A bench failure does not fail the value write, but the connection is checked before its
        // next use.
        check_due_ = true;
      }
    }
    return true;
  } catch (const std::exception& error) {
    Log("CommonFacilityWriter.WriteToCorvaneTessary() failed for variable " + std::to_string(VarId) + ": " +
            error.what(),
        1);
    return false;
  }
}

void CommonFacilityWriter::WriteValue(const std::string& table, int intervals_in_day, int VarId,
                                      DateTime DateStamp, double CurValue, std::string_view TextValue,
                                      int ApprovalLevel) {
  // The date is recorded before any check, so a refused value still reports the slot it was aimed
  // at.
  PerfromedWriteDateStamp = DateStamp;
  value_skipped_ = false;
  // Only dates strictly before the lock date are refused; a value dated exactly at the lock date
  // passes.
  if (DateStamp < lock_date_) {
    ApprovalLevelDisabledWrite = true;
    return;
  }
  const std::optional<StoredValueWindow::Slot> stored = StoredSlot(table, intervals_in_day, VarId, DateStamp);
  // A stored value whose status is higher than ApprovalLevel is kept; a stored value with an equal
  // or lower status is overwritten.
  if (stored && stored->status > ApprovalLevel) {
    ApprovalLevelDisabledWrite = true;
    return;
  }
  // The value is skipped only when the option is on and the stored number, text and status all
  // equal the ones to write.
  value_skipped_ = skip_unchanged_ && stored && stored->value == CurValue && stored->text == TextValue &&
                   stored->status == ApprovalLevel;
  // In test mode, and for a skipped value, nothing is stored, but the call still counts as a
  // logical write.
  if (!test_mode_ && !value_skipped_) {
    if (intervals_in_day == 1) {
      Daily().WriteData(DateStamp, VarId, CurValue, TextValue, ApprovalLevel);
    } else {
      Log("Writing DD Value to database.", 9);
      Detail(intervals_in_day).WriteData(DateStamp, DateStamp, VarId, CurValue, TextValue, ApprovalLevel);
    }
    PerfromedPhysicalWrite = true;
    // The window is kept in step with the write, so a later value for the same slot is compared
    // without a read.
    stored_values_.Written(table, VarId, DateStamp, {CurValue, TrimBlanks(TextValue), ApprovalLevel});
    // The audit time is corrected only when the write state holds a readable source audit time.
    if (const auto source_time = SourceAuditTime(AppFacilityWriteState().SourceAuditTimeStamp)) {
      CorrectAuditTimeStamp(table, VarId, DateStamp, *source_time);
    }
  }
  PerfromedLogicalWrite = true;
}

std::optional<StoredValueWindow::Slot> CommonFacilityWriter::StoredSlot(const std::string& table,
                                                                        int intervals_in_day, int VarId,
                                                                        DateTime DateStamp) {
  // Inside the collected span the window answers, reading each table and variable once. Outside
  // the span the row is sought directly.
  if (stored_values_.Covers(DateStamp, intervals_in_day)) {
    return stored_values_.Find(Statements(), table, intervals_in_day, VarId, DateStamp);
  }
  const std::optional<StoredValue> row = intervals_in_day == 1
                                             ? Daily().SeekStored(DateStamp, VarId)
                                             : Detail(intervals_in_day).SeekStored(DateStamp, VarId);
  if (!row) return std::nullopt;
  // A missing status counts as 0, so any approval level of 0 or more may overwrite such a row.
  return StoredValueWindow::Slot{row->value, TrimBlanks(row->text.value_or("")), row->status.value_or(0)};
}

std::optional<DateTime> CommonFacilityWriter::ServerTime() {
  // The server time is queried once per connection, because DestroyConnection forgets
  // server_clock_. Later calls take it from server_clock_ without a query.
  if (!server_clock_.Known()) {
    // Oracle is asked for SYSDATE FROM DUAL; every other database type is sent GETDATE().
    const std::string sql =
        AppTessary().db_type == kDbTypeOracle ? "SELECT SYSDATE FROM DUAL" : "SELECT GETDATE()";
    const std::optional<DateTime> read = Statements().Query(sql).Date(std::size_t{0});
    if (!read) return std::nullopt;
    server_clock_.Read(*read);
  }
  return server_clock_.Now();
}

// The stored row takes the source's entered time instead of the moment of writing, provided it was written
// just now (its time lies at most 4 seconds before the server's clock); the newest row of its audit trail
// too.
void CommonFacilityWriter::CorrectAuditTimeStamp(const std::string& table, int VarId, DateTime DateStamp,
                                                 DateTime source_time) {
  const std::optional<DateTime> server_time = ServerTime();
  if (!server_time) return;
  // Only rows written within the last 4 seconds are corrected. With the server at 10:00:05, a row
  // stamped 10:00:01 or later is changed.
  const DateTime threshold = server_time->AddSeconds(-4);
  const DbValue var = std::int64_t{VarId};
  const std::int64_t corrected = Statements().Execute(
      "UPDATE " + table + " SET AUDITTIMESTAMP = ? WHERE VARID = ? AND DateStamp = ? AND AUDITTIMESTAMP >= ?",
      {source_time, var, DateStamp, threshold});
  // When no main row was corrected, the audit trail is left alone as well.
  if (corrected == 0) return;
  // Only the audit-trail row with the greatest audit time for this variable and slot is changed.
  Statements().Execute("Update " + table +
                           "_AT SET AUDITTIMESTAMP = ? WHERE VARID = ? AND DateStamp = ? AND " +
                           "AUDITTIMESTAMP = (Select Max(AuditTimeStamp) from " + table +
                           "_AT WHERE VARID = ? AND DateStamp = ?)",
                       {source_time, var, DateStamp, var, DateStamp});
}

bool CommonFacilityWriter::WriteCOMtoCorvaneTessary(std::string_view strVarType, int VarId, DateTime DateStamp,
                                                    std::string_view Comment, const HashTable<std::string>*) {
  ResetResults();
  try {
    if (facil_id_.empty() || !lock_date_.IsSet()) return false;
    if (!ConnectOnDemand()) return false;
    // The comment is cut to 2000 UTF-8 characters before it is written.
    const std::string_view kept = FirstCharacters(Comment, kMaxCommentChars);
    const bool daily = StoredDaily(strVarType);
    // Comments are dated the same way as values, so a comment lands on its value's slot.
    const DateTime date = daily ? DateStamp.DateOnly() : NormalizeDateForVarType(DateStamp, strVarType);
    PerfromedWriteDateStamp = date;
    // A comment before the lock date is refused and still gives true; comments have no
    // approval-level check.
    if (date < lock_date_) {
      ApprovalLevelDisabledWrite = true;
      return true;
    }
    if (!test_mode_) {
      if (daily) {
        DailyComments().WriteData(date, VarId, kept);
      } else {
        Detail(VarTypeReadingsPerDay(strVarType)).WriteComment(date, date, VarId, kept);
      }
      PerfromedPhysicalWrite = true;
    }
    PerfromedLogicalWrite = true;
    return true;
  } catch (const std::exception& error) {
    Log("CommonFacilityWriter.WriteCOMtoCorvaneTessary() failed for variable " + std::to_string(VarId) + ": " +
            error.what(),
        1);
    return false;
  }
}

bool CommonFacilityWriter::WriteToLogbook(int InLogBookID, DateTime InDateStamp, DateTime InTimeStamp,
                                          std::string_view InComment, int InDefaultLogBookId) {
  // A comment that is blank after trimming succeeds without any query.
  if (TrimBlanks(InComment).empty()) return true;
  try {
    OdbcConnection& cnn = Connection();
    const auto exists = [&cnn](int id) {
      return !cnn.Query("select id from logbook where id=" + std::to_string(id)).Eof();
    };
    int lbid = 0;
    // The entry goes to the requested logbook if it exists, otherwise to the default one, and to
    // logbook id 0 if neither exists.
    if (exists(InLogBookID)) {
      lbid = InLogBookID;
    } else if (exists(InDefaultLogBookId)) {
      lbid = InDefaultLogBookId;
    }
    // The comment and the audit fields are bound as parameters, not placed in the SQL text.
    ExecuteBound(cnn,
                 "INSERT INTO logbookentries (lbid, datestamp, timestamp, comment, audituser, audittimestamp) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {std::int64_t{lbid}, InDateStamp, InTimeStamp, std::string(InComment), GetAuditUser(), Now()});
    return true;
  } catch (const std::exception& error) {
    Log("CommonFacilityWriter.WriteToLogbook() failed for logbook " + std::to_string(InLogBookID) + ": " +
            error.what(),
        0);
    return false;
  }
}

}  // namespace k27305
