/*
 * Derives a detail table's code, slot length and slot start from its count of values a day, and
 * wraps that table's eight stored routines. ConnectTo must come first: it builds Commands, which
 * splices the code into each routine name and declares the direction and kind of every parameter.
 * Every other call reaches the statements through Ready(). Seeks set the no-match flag from a null
 * output column. Writes bind their inputs by position, adding the audit user and a slot end of
 * slot start plus minutes_per_interval_.
 */
#include "target/data_dd_int.h"

#include <cmath>
#include <stdexcept>

#include "log/app_log.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "target/tessary_connection.h"
#include "util/number_text.h"

namespace k27305 {

// A count such as 12 gets "H", while MinutesPerIntervalFor gives 120 and SlotStartFor gives
// midnight for it.
std::string DetailCodeForIntervals(int intervals_in_day) {
  switch (intervals_in_day) {
    case 6: return "4";
    case 24: return "H";
    case 48: return "3";
    case 96: return "F";
    case 288: return "5";
    case 1440: return "1";
    default: return "H";
  }
}

int MinutesPerIntervalFor(int intervals_in_day) {
  if (intervals_in_day <= 0) return 0;
  // Examples: 96 gives 15, 6 gives 240, 288 gives 5, and 7 gives 205.7, which rounds to 206.
  return static_cast<int>(std::lround(1440.0 / intervals_in_day));
}

// Example for 14:37: with 96 it gives 14:30, with 48 14:30, with 288 14:35, with 6 12:00 and with
// 24 14:00.
DateTime SlotStartFor(DateTime when, int intervals_in_day) {
  // Times are whole seconds, so a time never formats as the next day: the date part is exact.
  const DateTime day = when.DateOnly();
  const int h = when.Hour();
  const int m = when.Minute();
  switch (intervals_in_day) {
    // Integer division truncates, so minute 37 becomes 37 / 15 * 15 = 30.
    case 96: return day.AddHours(h).AddMinutes(m / 15 * 15);
    // Four-hour blocks: hour 14 becomes 14 / 4 * 4 = 12.
    case 6: return day.AddHours(h / 4 * 4);
    case 24: return day.AddHours(h);
    case 48: return day.AddHours(h).AddMinutes(m >= 30 ? 30 : 0);
    case 288: return day.AddHours(h).AddMinutes(m / 5 * 5);
    case 1440: return day.AddHours(h).AddMinutes(m);
    default: return day;
  }
}

struct DataDDInt::Commands {
  // For code "F" the names become SEEKFDDF, WRITEDDF, SEEKDDF_C and so on. Each list of kinds must
  // match its placeholders in count and order, since SetValue and the readers below address
  // parameters by these positions.
  explicit Commands(OdbcConnection& cnn, const std::string& code)
      : seek(cnn, "{call SEEKFDD" + code + "(?,?,?,?,?,?,?,?,?,?,?,?)}"),
        seek_next(cnn, "{call SEEKNEXTDD" + code + "(?,?,?,?,?,?,?,?,?,?,?,?)}"),
        write(cnn, "{call WRITEDD" + code + "(?,?,?,?,?,?,?,?)}"),
        remove(cnn, "{call DELETEDD" + code + "(?,?,?,?)}"),
        forced(cnn, "{call SETFDD" + code + "(?,?,?,?,?)}"),
        seek_comment(cnn, "{call SEEKDD" + code + "_C(?,?,?,?,?,?)}"),
        write_comment(cnn, "{call WRITEDD" + code + "_C(?,?,?,?,?,?)}"),
        remove_comment(cnn, "{call DELETEDD" + code + "_C(?,?,?,?)}") {
    // datestamp_1, varid_2, curvalue_3, textvalue_4, varid_5, audituser, audittimestamp, datestamp_out,
    // slotstarttime, slotendtime, status, forced
    DeclareParameters(seek, {kInDate, kInInt, kOutDouble, kOutValueText, kOutInt, kOutUser, kOutDate,
                             kOutDate, kInDate, kInDate, kOutInt, kOutInt});
    // varid_in, slotstart_in, slotend_in, topnum_in, varid_out, datestamp_out, curvalue_out, textvalue_out,
    // audituser_out, audittimestamp_out, status_out, forced_out
    DeclareParameters(seek_next, {kInInt, kInDate, kInDate, kInInt, kOutInt, kOutDate, kOutDouble,
                                  kOutValueText, kOutUser, kOutDate, kOutInt, kOutInt});
    // date, varid, value, textvalue, audituser, slotstarttime, slotendtime, status
    DeclareParameters(write, {kInDate, kInInt, kInDouble, kInValueText, kInUser, kInDate, kInDate, kInInt});
    // slotstarttime, varid, audituser, slotendtime
    DeclareParameters(remove, {kInDate, kInInt, kInUser, kInDate});
    // slotstarttime, slotendtime, varid, audituser, forced
    DeclareParameters(forced, {kInDate, kInDate, kInInt, kInUser, kInInt});
    // varid_in, comment_out, audituser, audittimestamp, slotstarttime, slotendtime
    DeclareParameters(seek_comment, {kInInt, kOutComment, kOutUser, kOutDate, kInDate, kInDate});
    // datestamp_1, varid_2, comment_in, audituser, slotstarttime, slotendtime
    DeclareParameters(write_comment, {kInDate, kInInt, kInComment, kInUser, kInDate, kInDate});
    // slotstarttime, varid_2, slotendtime, audituser
    DeclareParameters(remove_comment, {kInDate, kInInt, kInDate, kInUser});
  }

  OdbcStatement seek;
  OdbcStatement seek_next;
  OdbcStatement write;
  OdbcStatement remove;
  OdbcStatement forced;
  OdbcStatement seek_comment;
  OdbcStatement write_comment;
  OdbcStatement remove_comment;
};

DataDDInt::DataDDInt() = default;
DataDDInt::~DataDDInt() = default;

void DataDDInt::ConnectTo(OdbcConnection& aCnn, int IntervalsInDay) {
  // The old statements are released first, so if building the new ones throws, commands_ stays
  // empty and Ready() throws on the next call.
  commands_.reset();
  intervals_in_day_ = IntervalsInDay;
  code_ = DetailCodeForIntervals(IntervalsInDay);
  minutes_per_interval_ = MinutesPerIntervalFor(IntervalsInDay);
  commands_ = std::make_unique<Commands>(aCnn, code_);
}

DataDDInt::Commands& DataDDInt::Ready() {
  // Reached by any call before ConnectTo or after a ConnectTo that failed.
  if (!commands_) throw std::logic_error("DataDDInt is not connected");
  return *commands_;
}

std::optional<StoredValue> DataDDInt::SeekRow(DateTime slot_start, int VarId) {
  OdbcStatement& seek = Ready().seek;
  seek.SetValue(0, slot_start);
  seek.SetValue(1, std::int64_t{VarId});
  // The slot start also goes to position 8, and the end is start plus slot length; with 96 a day,
  // 14:30 ends at 14:45.
  seek.SetValue(8, slot_start);
  seek.SetValue(9, SlotEnd(slot_start));
  seek.Execute();
  // A null varid output means no row, and the remaining outputs are then not read.
  no_match_ = IsNull(seek.Value(4));
  if (no_match_) return std::nullopt;
  StoredValue row;
  row.value = seek.Double(2);
  row.text = seek.Text(3);
  row.audit_user = seek.Text(5);
  row.audit_timestamp = seek.Date(6);
  // A null datestamp becomes a default DateTime.
  row.datestamp = seek.Date(7).value_or(DateTime{});
  row.status = OptionalInt(seek, 10);
  row.forced = OptionalInt(seek, 11);
  return row;
}

void DataDDInt::SeekData(DateTime SlotStartDatetime, int VarId, DateTime& DateOut, double& Value,
                         std::string& TextValue, std::string* AUDITUSER, DateTime* AUDITTIMESTAMP, int* Status,
                         int* FORCED) {
  const std::optional<StoredValue> row = SeekRow(SlotStartDatetime, VarId);
  // NoMatch() was already set by SeekRow.
  if (!row) return;
  DateOut = row->datestamp;
  HandOut(*row, Value, TextValue, AUDITUSER, AUDITTIMESTAMP, Status, FORCED);
}

void DataDDInt::SeekNext(DateTime SlotStartDatetime, DateTime SlotEndDatetime, int VarId, DateTime& DateOut,
                         double& Value, std::string& TextValue, int GetNthRecord, std::string* AUDITUSER,
                         DateTime* AUDITTIMESTAMP, int* Status, int* FORCED) {
  OdbcStatement& next = Ready().seek_next;
  next.SetValue(0, std::int64_t{VarId});
  next.SetValue(1, SlotStartDatetime);
  next.SetValue(2, SlotEndDatetime);
  // Any value below 1 asks for the first record, so -3 and 0 both bind 1.
  next.SetValue(3, std::int64_t{GetNthRecord < 1 ? 1 : GetNthRecord});
  next.Execute();
  no_match_ = IsNull(next.Value(4));
  if (no_match_) return;
  StoredValue row;
  row.datestamp = next.Date(5).value_or(DateTime{});
  row.value = next.Double(6);
  row.text = next.Text(7);
  row.audit_user = next.Text(8);
  row.audit_timestamp = next.Date(9);
  row.status = OptionalInt(next, 10);
  row.forced = OptionalInt(next, 11);
  DateOut = row.datestamp;
  HandOut(row, Value, TextValue, AUDITUSER, AUDITTIMESTAMP, Status, FORCED);
}

void DataDDInt::WriteRow(DateTime slot_start, DateTime when, int VarId, std::optional<double> value,
                         std::string_view text, int status) {
  const DateTime slot_end = SlotEnd(slot_start);
  QENLoggerTXT& log = AppLog();
  // The message is only built at log level 9; an absent value shows as empty text.
  if (log.ShouldLog(9)) {
    const std::string shown = value ? FormatShortest(*value) : std::string();
    log.WriteLog("DataDDInt Value = " + shown + " SlotStart = " + slot_start.Format("mm/dd/yyyy hh:nn") +
                     "  SlotEnd = " + slot_end.Format("mm/dd/yyyy hh:nn") + " Value = " + shown,
                 9);
  }
  OdbcStatement& write = Ready().write;
  write.SetValue(0, when);
  write.SetValue(1, std::int64_t{VarId});
  // An absent value binds an empty DbValue instead of a number.
  write.SetValue(2, value ? DbValue{*value} : DbValue{});
  write.SetValue(3, std::string(text));
  write.SetValue(4, GetAuditUser());
  write.SetValue(5, slot_start);
  write.SetValue(6, slot_end);
  write.SetValue(7, std::int64_t{status});
  write.Execute();
}

void DataDDInt::WriteData(DateTime SlotStartDatetime, DateTime NewDateTime, int VarId, double Value,
                          std::string_view TextValue, int Status) {
  // This path always passes a number, never an absent value.
  WriteRow(SlotStartDatetime, NewDateTime, VarId, Value, TextValue, Status);
}

void DataDDInt::DeleteData(DateTime SlotStartDatetime, int VarId) {
  OdbcStatement& remove = Ready().remove;
  remove.SetValue(0, SlotStartDatetime);
  remove.SetValue(1, std::int64_t{VarId});
  remove.SetValue(2, GetAuditUser());
  // The row is found by the slot's start and end together with the variable.
  remove.SetValue(3, SlotEnd(SlotStartDatetime));
  remove.Execute();
}

void DataDDInt::SetStatus(DateTime DateTimeStamp, int VarId, int Status) {
  // Any time inside the slot works: with 96 a day, 14:37 addresses the 14:30 slot.
  const DateTime slot_start = GetSlotStartDateTime(DateTimeStamp);
  const std::optional<StoredValue> row = SeekRow(slot_start, VarId);
  // A missing row writes nothing. A null stored status counts as 0, so setting status 0 on such a
  // row also writes nothing.
  if (!row || row->status.value_or(0) == Status) return;
  // A stored NULL value stays NULL: only the status changes.
  WriteRow(slot_start, row->datestamp, VarId, row->value, TrimBlanks(row->text.value_or("")), Status);
}

void DataDDInt::SetForced(DateTime DateTimeStamp, int VarId, int FORCED) {
  // Unlike SetStatus, no seek comes first; the routine is called whether or not a row exists.
  const DateTime slot_start = GetSlotStartDateTime(DateTimeStamp);
  OdbcStatement& forced = Ready().forced;
  forced.SetValue(0, slot_start);
  forced.SetValue(1, SlotEnd(slot_start));
  forced.SetValue(2, std::int64_t{VarId});
  forced.SetValue(3, GetAuditUser());
  forced.SetValue(4, std::int64_t{FORCED});
  forced.Execute();
}

void DataDDInt::WriteComment(DateTime SlotStartDatetime, DateTime NewDateTime, int VarId,
                             std::string_view Comment) {
  OdbcStatement& write = Ready().write_comment;
  write.SetValue(0, NewDateTime);
  write.SetValue(1, std::int64_t{VarId});
  write.SetValue(2, std::string(Comment));
  write.SetValue(3, GetAuditUser());
  write.SetValue(4, SlotStartDatetime);
  write.SetValue(5, SlotEnd(SlotStartDatetime));
  write.Execute();
}

void DataDDInt::SeekComment(DateTime SlotStartDatetime, int VarId, std::string& comment_out,
                            std::string* AUDITUSER, DateTime* AUDITTIMESTAMP) {
  OdbcStatement& seek = Ready().seek_comment;
  seek.SetValue(0, std::int64_t{VarId});
  seek.SetValue(4, SlotStartDatetime);
  seek.SetValue(5, SlotEnd(SlotStartDatetime));
  seek.Execute();
  const std::optional<std::string> comment = seek.Text(1);
  // A null comment means no match, while an empty comment still counts as a match.
  no_match_ = !comment.has_value();
  if (no_match_) return;
  comment_out = *comment;
  // The audit outputs are written only when a pointer is given; a null audit time becomes a
  // default DateTime.
  if (AUDITUSER != nullptr) *AUDITUSER = TrimBlanks(seek.Text(2).value_or(""));
  if (AUDITTIMESTAMP != nullptr) *AUDITTIMESTAMP = seek.Date(3).value_or(DateTime{});
}

void DataDDInt::DeleteComment(DateTime SlotStartDatetime, int VarId) {
  OdbcStatement& remove = Ready().remove_comment;
  // The parameters go as start, variable, end, user, which differs from DeleteData's start,
  // variable, user, end; each follows its own declared list.
  remove.SetValue(0, SlotStartDatetime);
  remove.SetValue(1, std::int64_t{VarId});
  remove.SetValue(2, SlotEnd(SlotStartDatetime));
  remove.SetValue(3, GetAuditUser());
  remove.Execute();
}

}  // namespace k27305
