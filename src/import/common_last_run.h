#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/clock.h"
#include "util/date_time.h"
#include "util/hash_table.h"

namespace k27305 {

class OdbcConnection;

// Per-facility import windows of an unattended run: each facility continues at its stored last-run date
// (table g2_server_run), never before its lock date (the facility's Settings row 'LockDate'), up to the
// default end chosen by the driver. After a facility was imported the new last-run date is stored and,
// when configured, a recalculation of the imported period is queued.
class CommonLastRun {
 public:
  // DefaultStart and DefaultEnd start at the clock's current time. The clock is not owned and must outlive this
  // object.
  explicit CommonLastRun(const Clock& clock = DefaultClock());

  // Stores `l` as the last-run date of `facilID` for `interface_id` with the audit user, the time and this
  // computer's host information, and queues a recalculation when
  // "OPTIONS\AUTOMATED_IMPORT\SUBMIT_CALC_REQUEST" is "YES". False when the row cannot be stored.
  bool PersistLastRunDate(std::int32_t interface_id, std::string_view facilID, DateTime l);
  // Loads the stored last-run dates of `interface_id`; only the service uses them, so an interactive process
  // keeps the table empty and every facility starts at DefaultStart.
  bool ReadCorvaneTessary(std::int32_t interface_id, OdbcConnection& aRootCNN);
  // Reads the lock date of each facility of a "~"-separated list; stops at the first facility that cannot be
  // read and answers false.
  bool ReadCorvaneTessaryFacilLockDates(std::string_view RequestedFacilityTilda);

  // The facility's window start: its last run (DefaultStart when it has none, remembered from then on), but
  // not before its lock date.
  DateTime StartDate(std::string_view FacilityID);
  // The window start of an import: StartDate moved by the "OPTIONS\AUTOMATED_IMPORT\STARTDATE_SHIFT_MINUTE"
  // setting.
  DateTime ShiftedStartDate(std::string_view FacilityID);
  DateTime EndDate(std::string_view FacilityID) const;
  // Not set when unknown.
  DateTime LockDate(std::string_view FacilityID) const;
  // Sets the facility's lock date as if it had been read.
  void LockDate(std::string_view FacilityID, DateTime date);
  // True when the lock date lies after the window's end.
  bool ViolatesLockDate(std::string_view FacilityID) const;

  void DefaultStart(DateTime value) { default_start_ = value; }
  DateTime DefaultStart() const { return default_start_; }
  void DefaultEnd(DateTime value) { default_end_ = value; }
  DateTime DefaultEnd() const { return default_end_; }

 private:
  bool ReadFacilityLockDate(std::string_view facility, DateTime& date);
  void SubmitCalcRequest(OdbcConnection& root, std::string_view facility, DateTime end);

  const Clock& clock_;
  DateTime default_start_;
  DateTime default_end_;
  HashTable<DateTime> last_runs_;
  HashTable<DateTime> lock_dates_;
};

// The default start of unattended runs from "OPTIONS\AUTOMATED_IMPORT\DEFAULT_LAST_RUN"; none, with a log
// line naming the setting, when it does not hold a date.
std::optional<DateTime> ConfiguredDefaultLastRun();

// The program's date text in log lines of the bookkeeping: "mm/dd/yyyy HH:nn:ss".
std::string LastRunDateText(DateTime date);

}  // namespace k27305
