#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "target/value_table_common.h"
#include "util/date_time.h"

namespace k27305 {

class OdbcConnection;

// The detail code of a table with `intervals_in_day` values a day ("4", "H", "3", "F", "5", "1"); tables of
// any other count fall back to the hourly code "H".
std::string DetailCodeForIntervals(int intervals_in_day);
// 1440 divided by the values a day, to the nearest whole number (0 for per-second tables).
int MinutesPerIntervalFor(int intervals_in_day);
// The start of the slot that holds `when` in a table with `intervals_in_day` values a day; midnight for a
// count without slots of its own (per-second tables included).
DateTime SlotStartFor(DateTime when, int intervals_in_day);

// Reads and writes the values and comments of one detail table (DATADD + code) of a facility through its
// routines, prepared once on the connection and reused. Failures of a routine throw (OdbcError).
// The object must be destroyed before its connection is closed.
class DataDDInt {
 public:
  DataDDInt();
  ~DataDDInt();
  DataDDInt(const DataDDInt&) = delete;
  DataDDInt& operator=(const DataDDInt&) = delete;

  // Binds the open connection and the table with `IntervalsInDay` values a day; prepares every routine call.
  void ConnectTo(OdbcConnection& aCnn, int IntervalsInDay);

  // The value stored in the slot that starts at `SlotStartDatetime`. When there is none, NoMatch() becomes
  // true and the outputs are left as they were.
  void SeekData(DateTime SlotStartDatetime, int VarId, DateTime& DateOut, double& Value, std::string& TextValue,
                std::string* AUDITUSER = nullptr, DateTime* AUDITTIMESTAMP = nullptr, int* Status = nullptr,
                int* FORCED = nullptr);
  // The same seek with the stored columns as they are (NULLs kept); none when the slot is empty.
  std::optional<StoredValue> SeekStored(DateTime SlotStartDatetime, int VarId) {
    return SeekRow(SlotStartDatetime, VarId);
  }
  // The `GetNthRecord`-th value (1 for the first; 0 also asks for the first) between the two times.
  void SeekNext(DateTime SlotStartDatetime, DateTime SlotEndDatetime, int VarId, DateTime& DateOut, double& Value,
                std::string& TextValue, int GetNthRecord = 0, std::string* AUDITUSER = nullptr,
                DateTime* AUDITTIMESTAMP = nullptr, int* Status = nullptr, int* FORCED = nullptr);

  // Stores a value with its own time stamp `NewDateTime` in the slot starting at `SlotStartDatetime`.
  void WriteData(DateTime SlotStartDatetime, DateTime NewDateTime, int VarId, double Value,
                 std::string_view TextValue, int Status = 0);
  void DeleteData(DateTime SlotStartDatetime, int VarId);
  // Rewrites the value of the slot holding `DateTimeStamp` with a new status when it has another one.
  void SetStatus(DateTime DateTimeStamp, int VarId, int Status);
  void SetForced(DateTime DateTimeStamp, int VarId, int FORCED);

  void WriteComment(DateTime SlotStartDatetime, DateTime NewDateTime, int VarId, std::string_view Comment);
  void SeekComment(DateTime SlotStartDatetime, int VarId, std::string& comment_out, std::string* AUDITUSER = nullptr,
                   DateTime* AUDITTIMESTAMP = nullptr);
  void DeleteComment(DateTime SlotStartDatetime, int VarId);

  bool NoMatch() const { return no_match_; }
  int GetCurrentIntervalsInDay() const { return intervals_in_day_; }
  int GetMinutesPerInterval() const { return minutes_per_interval_; }
  const std::string& DetailCode() const { return code_; }
  DateTime GetSlotStartDateTime(DateTime when) const { return SlotStartFor(when, intervals_in_day_); }

 private:
  struct Commands;

  Commands& Ready();
  DateTime SlotEnd(DateTime slot_start) const { return slot_start.AddMinutes(minutes_per_interval_); }
  std::optional<StoredValue> SeekRow(DateTime slot_start, int VarId);
  void WriteRow(DateTime slot_start, DateTime when, int VarId, std::optional<double> value,
                std::string_view text, int status);

  std::unique_ptr<Commands> commands_;
  int intervals_in_day_ = 0;
  int minutes_per_interval_ = 0;
  std::string code_;
  bool no_match_ = true;
};

}  // namespace k27305
