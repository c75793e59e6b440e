#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "source/common_type_lims_match_rec.h"
#include "target/server_clock.h"
#include "target/stored_value_window.h"
#include "target/write_results.h"
#include "util/clock.h"
#include "util/date_time.h"
#include "util/hash_table.h"

namespace k27305 {

class CommentsInt;
class DataDDInt;
class DatatblInt;
class OdbcConnection;
class OdbcStatementCache;
class QuilletSamples;

// Writes what an import matched for one facility: values (daily or detail), comments, additional information,
// logbook entries and laboratory bench samples. It decides per value whether it may be written (lock date,
// approval level of the stored value), runs in a test mode that takes every decision without storing
// anything, and reports the last decision through the result members. The facility connection opens on
// first use and stays open until DestroyConnection; it is checked when it is new, has been idle or a
// statement failed on it, and its statements are prepared once and reused.
class CommonFacilityWriter : public WriteResults {
 public:
  explicit CommonFacilityWriter(const Clock& clock = DefaultClock());
  ~CommonFacilityWriter();
  CommonFacilityWriter(const CommonFacilityWriter&) = delete;
  CommonFacilityWriter& operator=(const CommonFacilityWriter&) = delete;

  void TestMode(bool on) { test_mode_ = on; }
  bool TestMode() const { return test_mode_; }
  void facilID(std::string_view id);
  const std::string& facilID() const { return facil_id_; }
  // Values dated before it are never written; a writer without one writes nothing.
  void LockDate(DateTime date) { lock_date_ = date; }
  DateTime LockDate() const { return lock_date_; }
  // The values to come lie between these collected dates: the stored values and bench samples of their days
  // are then read once per table and variable, and kept in step with the writes, instead of sought per value.
  void CollectedSpan(DateTime first, DateTime last);
  // On: a value whose stored number, text and status are what would be written is counted as written but not
  // written again (no audit row); its bench test is completed only when it is still open.
  void SkipUnchangedValues(bool on) { skip_unchanged_ = on; }

  // Closes the facility connection (errors ignored) and forgets it.
  void DestroyConnection();
  // True when a connection exists and answers a query.
  bool ConnectionAlive();

  // Writes one value with status `ApprovalLevel`. False only when nothing could be attempted (no facility, no
  // lock date, no live connection) or a database operation failed; a value refused by the rules gives true
  // with ApprovalLevelDisabledWrite set.
  bool WriteToCorvaneTessary(std::string_view Vartype, int VarId, DateTime DateStamp, double CurValue,
                             std::string_view TextValue, int ApprovalLevel,
                             const HashTable<std::string>* AdditionalInfoHash, DateTime dtLimsCollectDate,
                             const CommonTypeLimsMatchRec& CurrentLimsRecord);
  // Writes one comment (at most 2000 characters are kept). Results as for values; no approval check.
  bool WriteCOMtoCorvaneTessary(std::string_view strVarType, int VarId, DateTime DateStamp, std::string_view Comment,
                                const HashTable<std::string>* unused = nullptr);
  // Adds a logbook entry on the open connection (also in test mode). True without writing for a blank comment.
  bool WriteToLogbook(int InLogBookID, DateTime InDateStamp, DateTime InTimeStamp, std::string_view InComment,
                      int InDefaultLogBookId);

  // Marks the bench sample of the value's slot as received and its test for the variable as complete,
  // creating a one-time sample from the variable's sample definition when there is none.
  bool WriteToQuillet(std::string_view strVarType, int VarId, DateTime DateStamp, DateTime EnteredDateStamp);
  // The next bench sample number; "-1" on failure.
  std::string GetNextTextSampNum(DateTime inDate);
  // True when the slot lies after the start of yesterday and not after midnight of the entered day.
  bool CheckDatesForQuillet(DateTime dtSlotDate, DateTime dtEnteredDate) const;

  // The start of the storage slot of a variable type that holds `DateStamp`.
  static DateTime NormalizeDateForVarType(DateTime DateStamp, std::string_view Vartype);

 private:
  enum class Outcome { kStored, kRefused };

  bool ConnectOnDemand();
  OdbcConnection& Connection();
  OdbcStatementCache& Statements();
  DatatblInt& Daily();
  CommentsInt& DailyComments();
  DataDDInt& Detail(int intervals_in_day);
  QuilletSamples& Bench();
  DateTime Now() const;

  void WriteValue(const std::string& table, int intervals_in_day, int VarId, DateTime DateStamp,
                  double CurValue, std::string_view TextValue, int ApprovalLevel);
  std::optional<StoredValueWindow::Slot> StoredSlot(const std::string& table, int intervals_in_day, int VarId,
                                                    DateTime DateStamp);
  void CorrectAuditTimeStamp(const std::string& table, int VarId, DateTime DateStamp, DateTime source_time);
  std::optional<DateTime> ServerTime();
  bool WriteToCorvaneTessaryrivn(std::string_view table, int VarId, DateTime DateStamp,
                                 const HashTable<std::string>& fields);
  const std::set<std::string>& KnownColumns(const std::string& table);

  // WriteToQuillet; with `only_open`, a sample whose test of the variable is already complete is left alone.
  bool UpdateBench(std::string_view strVarType, int VarId, DateTime DateStamp, DateTime EnteredDateStamp,
                   bool only_open);
  std::string GetQuilletPersonID(const std::string& user);
  // Returns the new sample's id.
  std::int64_t CreateQuilletSample(std::int64_t SampleDefId, DateTime DateStamp);
  int NextDailySampleNum(DateTime day);

  const Clock* clock_;
  std::string facil_id_ = "0";
  DateTime lock_date_;
  bool test_mode_ = false;
  bool skip_unchanged_ = false;
  bool value_skipped_ = false;  // the last value was stored already as it would have been written
  std::optional<std::pair<DateTime, DateTime>> span_;  // days [first, last) of the values to come
  // Destroyed before the connection they were prepared on.
  std::unique_ptr<OdbcConnection> connection_;
  bool check_due_ = true;  // check the connection before its next use
  std::chrono::steady_clock::time_point last_used_;
  std::unique_ptr<OdbcStatementCache> statements_;
  std::unique_ptr<QuilletSamples> bench_;
  StoredValueWindow stored_values_;
  ServerClock server_clock_;
  std::unique_ptr<DatatblInt> daily_;
  std::unique_ptr<CommentsInt> daily_comments_;
  std::map<int, std::unique_ptr<DataDDInt>> details_;
  std::map<std::string, std::set<std::string>> known_columns_;  // upper-cased, by table
};

}  // namespace k27305
