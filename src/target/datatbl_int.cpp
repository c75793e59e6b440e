/*
 * Wraps four stored procedures on one ODBC connection: seek, write, delete and set forced. Connect
 * prepares them once as a Commands bundle. Each public call goes through Ready, which throws
 * std::logic_error until Connect has run, then binds its parameters by position and executes.
 * SeekRow records the outcome for NoMatch, and SetStatus combines a seek with a rewrite of the
 * same row.
 */
#include "target/datatbl_int.h"

#include <stdexcept>

#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "target/tessary_connection.h"

namespace k27305 {

// Each declared parameter list must match its call's placeholders in count and order, because the
// methods below bind by zero-based position.
struct DatatblInt::Commands {
  explicit Commands(OdbcConnection& cnn)
      : seek(cnn, "{call seekddatevarid(?,?,?,?,?,?,?,?,?)}"),
        write(cnn, "{call writedtbl(?,?,?,?,?,?)}"),
        remove(cnn, "{call deletedtbl(?,?,?)}"),
        forced(cnn, "{call SETFORCED(?,?,?,?)}") {
    // datestamp_1, varid_2, curvalue_3, textvalue_4, varid_5, audituser, audittimestamp, forced, status
    DeclareParameters(
        seek, {kInDate, kInInt, kOutDouble, kOutValueText, kOutInt, kOutUser, kOutDate, kOutInt, kOutInt});
    // date, varid, value, textvalue, audituser, status
    DeclareParameters(write, {kInDate, kInInt, kInDouble, kInValueText, kInUser, kInInt});
    // date, varid, audituser
    DeclareParameters(remove, {kInDate, kInInt, kInUser});
    // date, varid, audituser, forced
    DeclareParameters(forced, {kInDate, kInInt, kInUser, kInInt});
  }

  OdbcStatement seek;
  OdbcStatement write;
  OdbcStatement remove;
  OdbcStatement forced;
};

DatatblInt::DatatblInt() = default;
DatatblInt::~DatatblInt() = default;

void DatatblInt::Connect(OdbcConnection& aCnn) {
  // The old statements are released before new ones are prepared, so a reconnect never holds two
  // sets at once.
  commands_.reset();
  commands_ = std::make_unique<Commands>(aCnn);
}

DatatblInt::Commands& DatatblInt::Ready() {
  if (!commands_) throw std::logic_error("DatatblInt is not connected");
  return *commands_;
}

std::optional<StoredValue> DatatblInt::SeekRow(DateTime DateValue, int VarId) {
  OdbcStatement& seek = Ready().seek;
  seek.SetValue(0, DateValue);
  seek.SetValue(1, std::int64_t{VarId});
  seek.Execute();
  // Output 4 is NULL when the procedure found no row. NoMatch keeps this result until the next
  // seek, and a later write does not change it.
  no_match_ = IsNull(seek.Value(4));
  if (no_match_) return std::nullopt;
  StoredValue row;
  row.datestamp = DateValue;
  row.value = seek.Double(2);
  row.text = seek.Text(3);
  row.audit_user = seek.Text(5);
  row.audit_timestamp = seek.Date(6);
  // forced and status may be NULL in the table, and OptionalInt keeps that as none instead of a
  // number.
  row.forced = OptionalInt(seek, 7);
  row.status = OptionalInt(seek, 8);
  return row;
}

void DatatblInt::SeekDateVarId(DateTime DateValue, int VarId, double& Value, std::string& TextValue,
                               std::string* AUDITUSER, DateTime* AUDITTIMESTAMP, int* FORCED, int* Status) {
  const std::optional<StoredValue> row = SeekRow(DateValue, VarId);
  // With no row the caller's outputs, optional pointers included, keep their previous values.
  if (row) HandOut(*row, Value, TextValue, AUDITUSER, AUDITTIMESTAMP, Status, FORCED);
}

void DatatblInt::deletedtbl(DateTime DateValue, int VarId) {
  OdbcStatement& remove = Ready().remove;
  remove.SetValue(0, DateValue);
  remove.SetValue(1, std::int64_t{VarId});
  remove.SetValue(2, GetAuditUser());
  remove.Execute();
}

void DatatblInt::WriteRow(DateTime DateValue, int VarId, std::optional<double> value, std::string_view text,
                          int status) {
  OdbcStatement& write = Ready().write;
  write.SetValue(0, DateValue);
  write.SetValue(1, std::int64_t{VarId});
  // An empty DbValue binds SQL NULL, which lets SetStatus rewrite a NULL value without turning it
  // into a number.
  write.SetValue(2, value ? DbValue{*value} : DbValue{});
  write.SetValue(3, std::string(text));
  write.SetValue(4, GetAuditUser());
  // Status is widened to 64 bits the same way as VarId, because integer parameters are bound as
  // std::int64_t.
  write.SetValue(5, std::int64_t{status});
  write.Execute();
}

void DatatblInt::WriteData(DateTime DateValue, int VarId, double Value, std::string_view TextValue,
                           int Status) {
  // This path always stores a number; only WriteRow callers that pass none store NULL.
  WriteRow(DateValue, VarId, Value, TextValue, Status);
}

void DatatblInt::SetForced(DateTime DateValue, int VarId, int FORCED) {
  OdbcStatement& forced = Ready().forced;
  forced.SetValue(0, DateValue);
  forced.SetValue(1, std::int64_t{VarId});
  forced.SetValue(2, GetAuditUser());
  forced.SetValue(3, std::int64_t{FORCED});
  forced.Execute();
}

void DatatblInt::SetStatus(DateTime DateValue, int VarId, int Status) {
  const std::optional<StoredValue> row = SeekRow(DateValue, VarId);
  // No row means nothing is written, and a NULL status counts as 0. So a stored NULL status with
  // Status 0 writes nothing, while Status 2 over a stored 1 rewrites the row.
  if (!row || row->status.value_or(0) == Status) return;
  // A stored NULL value stays NULL: only the status changes.
  WriteRow(DateValue, VarId, row->value, TrimBlanks(row->text.value_or("")), Status);
}

}  // namespace k27305
