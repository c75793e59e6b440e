/*
 * Runs an import into the Tessary database one facility at a time. StartImport loads the variable
 * catalogue and declared logbooks, then ImportFacility reads each facility's date window from the
 * source. WalkRecords hands every record to HandleRecord, which matches it to variables or a
 * logbook and writes values and comments through the facility's writer. Database writes go through
 * RetryTargetWrite, which drops the connection and waits between tries. Counts gather in stats_
 * across all facilities and are logged at the end; writer_ and own_connection_ belong to the
 * facility being processed.
 */
#include "import/common_import.h"

#include <chrono>
#include <limits>

#include "config/app_config.h"
#include "import/common_last_run.h"
#include "import/common_rivn_navigator.h"
#include "import/import_progress.h"
#include "import/source_read_recovery.h"
#include "import/value_rules.h"
#include "log/app_log.h"
#include "log/log_activity.h"
#include "odbc/odbc_connection.h"
#include "source/custom_source.h"
#include "target/common_facility_writer.h"
#include "target/common_var_gatherer.h"
#include "target/facility_write_state.h"
#include "target/import_writer.h"
#include "target/tessary_connection.h"
#include "util/number_text.h"
#include "util/process_flags.h"
#include "util/text.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

// Format for the window and lock-date texts in the activity log.
constexpr std::string_view kDefaultDateTimeText = "mm/dd/yyyy HH:nn:ss";

// "YES" leaves values that are already stored as they would be written alone.
bool SkipUnchangedValues() { return AppConfig().item("OPTIONS\\SKIP_UNCHANGED_VALUES") == "YES"; }

}  // namespace

// With no factory given, values go to the database and OPTIONS\SKIP_UNCHANGED_VALUES is read once
// here, so a later change of that setting needs a new CommonImport.
CommonImport::CommonImport(const Clock& clock, const StopRequest& stop,
                           std::unique_ptr<ImportWriterFactory> writers)
    : clock_(clock),
      stop_(stop),
      writers_(writers ? std::move(writers) : MakeDatabaseWriterFactory(clock, SkipUnchangedValues())) {
  // Read once per object; it only takes effect when the writer is a database (see
  // WriteValueAndComment).
  dont_overwrite_ = AppConfig().item("OPTIONS\\DONT_OVERWRITE_TESSARY") == "YES";
  if (dont_overwrite_) LogActivity("Configuration set to 'Not' overwrite TESSARY data", 0);
}

CommonImport::~CommonImport() = default;

bool CommonImport::StartImport(CommonVarGatherer& aVarGatgerer, bool TestMode) {
  // The catalogue is rebuilt on every call, so the ignore-case setting is re-read. If it cannot be
  // read, false is returned before the gatherer, source or writer state is set.
  catalogue_ = CommonTypeVar(CommonTypeVar::IgnoreCaseFromConfig(AppConfig()));
  if (!catalogue_.ReadCorvaneTessary(aVarGatgerer, declared_logbooks_.ids, declared_logbooks_.facilities,
                                     declared_logbooks_.locations)) {
    return false;
  }
  gatherer_ = &aVarGatgerer;
  test_mode_ = TestMode;
  source_ = std::make_unique<CustomSource>();
  source_->VarGatherer(aVarGatgerer);
  // The collector's user is the default writer identity. Records with an audit user replace it in
  // HandleRecord, and nothing here sets it back, so the replacement holds for the records that
  // follow.
  AppTessary().write_as_user = Trimmed(aVarGatgerer.CollectorWriteAsUser());
  converter_.Init(AppConfig());
  // Read once per run, so every facility shares the same attempts and wait.
  target_retry_ = ReadTargetRetrySettings();
  started_ = std::chrono::steady_clock::now();

  int number = 0;
  // A facility that returns false ends the run at once: FinishSource and the session statistics
  // are then skipped.
  for (aVarGatgerer.MoveFirst(); !aVarGatgerer.EOF_Facility(); aVarGatgerer.MoveNext_Facility()) {
    ReportFacilityStarted(++number, aVarGatgerer.TotalFacility(), aVarGatgerer.Current_Facility());
    if (!ImportFacility(aVarGatgerer.Current_Facility())) return false;
  }
  FinishSource();
  stats_.LogSessionStatistics(SecondsSince(started_));
  return true;
}

// Returns true for every skipped facility (no last-run object, lock-date violation, unreadable
// lock date, failed source read) so the run moves on. It returns false only when walking the
// records gives up.
bool CommonImport::ImportFacility(const std::string& facility) {
  CommonLastRun* last_run_object = gatherer_->LastRun();
  if (last_run_object == nullptr) {
    LogActivity("Unable to import into '" + facility + "' because its last-run dates were not read.", 0);
    return true;
  }
  CommonLastRun& last_run = *last_run_object;
  const DateTime end = last_run.EndDate(facility);
  const std::string name = gatherer_->FacilityName(facility);
  LogActivity("Processing facility '" + name + "' (" + facility + ")", 0);
  // The entry is pushed with the first refusal outcome and then overwritten step by step, so an
  // early return leaves the outcome of the last step reached. A facility without a last-run object
  // gets no entry.
  stats_.facilities.push_back({facility, {}, end, "refused: lock date", 0});
  if (last_run.ViolatesLockDate(facility)) {
    LogActivity("Unable to import into '" + name + "' because selected date range violates Lock Date of " +
                    last_run.LockDate(facility).Format(kDefaultDateTimeText),
                0);
    return true;
  }
  if (!last_run.LockDate(facility).IsSet()) {
    // Without a readable lock date the writer refuses every value; say so instead of retrying as if the
    // database were unreachable.
    LogActivity("Unable to import into '" + name + "' because its Lock Date could not be read.", 0);
    stats_.facilities.back().outcome = "refused: no lock date";
    return true;
  }
  const DateTime start = last_run.ShiftedStartDate(facility);
  stats_.facilities.back().start = start;
  stats_.facilities.back().outcome = "source read failed";
  source_->PrepareForNextFacility(facility);
  LogActivity("Date Range for import into " + facility + " is set to " + start.Format(kDefaultDateTimeText) + " to " +
                  end.Format(kDefaultDateTimeText),
              0);
  // A fresh writer for each facility carries that facility's lock date. It is reset below, or
  // replaced by the next facility's writer.
  writer_ = writers_->Create(facility, last_run.LockDate(facility), test_mode_);
  source_->StartDate(start);
  source_->EndDate(end);

  LogActivity("Loading records from source ...", 0);
  // When the read fails even after recovery, the outcome stays "source read failed" and no records
  // are walked, but the writer and connection are still released.
  if (ReadSourceWithRecovery(*source_, stats_, stop_)) {
    LogActivity("Loaded " + std::to_string(source_->RecordCount()) + " record(s) from source.", 0);
    stats_.facilities.back().records_read = static_cast<std::int32_t>(source_->RecordCount());
    stats_.facilities.back().outcome = "interrupted";
    if (const auto span = source_->CollectedDates()) writer_->CollectedSpan(span->first, span->second);
    // On give-up the outcome stays "interrupted", and writer_ and own_connection_ live until the
    // next facility or destruction.
    if (!WalkRecords(facility)) return false;
    stats_.facilities.back().outcome = "imported";
    // A test run writes nothing, so the next real run must start where the last real one ended.
    if (!source_->HoldLastRundate() && AppFlags().IsNTService && !test_mode_ &&
        !last_run.PersistLastRunDate(gatherer_->CollectorID(), facility, end)) {
      LogActivity("WARNING : Unable to persist Last Run Date " + end.Format(kDefaultDateTimeText), 0);
    }
  }
  writer_.reset();
  own_connection_.reset();
  return true;
}

bool CommonImport::WalkRecords(const std::string& facility) {
  // The lambda's result decides whether the walk goes on; progress is reported after every record
  // with the running logical-write count.
  return WalkSourceRecords(*source_, stop_, [&](const CommonTypeLimsMatchRec& rec, int record_number) {
    const bool handled = HandleRecord(rec, facility, record_number) != RecordOutcome::kGiveUp;
    ReportWritesDone(stats_.logical_writes);
    return handled;
  });
}

// Variable matches win over logbooks; a logbook is only looked up when no variable matched.
// Variables are written in the finder's order, and the first failed write returns kGiveUp, so the
// variables after it in that record stay unwritten.
CommonImport::RecordOutcome CommonImport::HandleRecord(const CommonTypeLimsMatchRec& rec,
                                                       const std::string& facility, int record_number) {
  CustomSourceMatchFinder finder;
  if (finder.MatchExists(catalogue_, rec, facility)) {
    LogActivity("Found " + std::to_string(finder.RecordCound()) + " variables matching source record #" +
                    std::to_string(record_number),
                3);
    for (; !finder.EOF_(); finder.MoveNext()) {
      const CommonTypeVarRec* var = finder.CurrentTypeVarRec();
      if (var == nullptr) continue;
      const Variant result = finder.getCustomResult();
      // The collected date is moved to the slot that the variable type uses, and the value and
      // comment are written at that slot.
      const DateTime slot = CommonFacilityWriter::NormalizeDateForVarType(rec.LimsCollectedDate, var->gVarType());
      const auto additional = AdditionalInfo(rec, *var);
      bool written = false;
      // A null result writes only the record's comment.
      if (IsNull(result)) {
        written = WriteCommentOnly(rec.LIMSResultComment, *var, slot);
      } else {
        int approval = var->gDataApproval();
        const auto status = VariantNumber(rec.LimsResultStatus);
        // A missing, empty or 1 status keeps the variable's own approval and passes the audit user
        // and audit time on to the writer. Any other status becomes the approval: status "4" gives
        // 4, and a status with no number gives 0. A number with no value never equals 1.0, so it
        // falls to the else branch.
        if (IsNull(rec.LimsResultStatus) || VariantText(rec.LimsResultStatus).empty() || status == 1.0) {
          if (const std::string user = VariantText(rec.LimsAuditUser); !user.empty()) {
            AppTessary().write_as_user = user;
          }
          AppFacilityWriteState().SourceAuditTimeStamp = rec.LimsAuditTimeStamp;
        } else {
          approval = status ? static_cast<int>(WholePartInRange(*status, std::numeric_limits<int>::min(),
                                                                std::numeric_limits<int>::max()))
                            : 0;
        }
        written = WriteValueAndComment(result, rec.LIMSResultComment, *var, slot, VariantText(rec.LimsUnits),
                                       additional ? &*additional : nullptr, approval, rec.LimsCollectedDate, rec);
      }
      // One failed write abandons the whole record and, through WalkRecords, the facility.
      if (!written) return RecordOutcome::kGiveUp;
    }
    return RecordOutcome::kDone;
  }
  int logbook_id = 0;
  if (finder.MatchExistsLogbook(logbook_id, rec, facility, declared_logbooks_)) {
    if (const std::string user = VariantText(rec.LimsAuditUser); !user.empty()) AppTessary().write_as_user = user;
    // The success message below is logged even when the writer takes no logbook entries.
    if (writer_->WritesLogbookEntries()) {
      WriteLogbookEntry(logbook_id, facility, rec.LimsCollectedDate, rec.LIMSResultComment);
    }
    LogActivity("Logbook Entry record written for source record #" + std::to_string(record_number), 9);
  } else {
    // Records that match neither a variable nor a logbook are counted and skipped; they never stop
    // the walk.
    ++stats_.records_unmatched;
    LogActivity("Variable or logbook not found for source record #" + std::to_string(record_number), 9);
  }
  return RecordOutcome::kDone;
}

CommonImport::TargetRetrySettings CommonImport::ReadTargetRetrySettings() {
  // The raw seconds text is kept for WaitBeforeReconnect. The wait is computed in 64 bits, so
  // SECONDS = 30 gives 30000 ms and large values do not overflow int.
  const std::string seconds_text = AppConfig().item("TARGET\\RECOVERY\\SECONDS");
  return {WholeNumberSetting("TARGET\\RECOVERY\\ATTEMPTS"), seconds_text,
          static_cast<std::int64_t>(WholeNumberSetting("TARGET\\RECOVERY\\SECONDS")) * 1000};
}

template <typename Write>
bool CommonImport::RetryTargetWrite(Write write) {
  // Non-database writers get exactly one try and no reconnect.
  if (!writer_->IsDatabase()) return write();  // a file is written once: its failure is not a lost connection
  const int attempts = target_retry_.attempts;
  // With attempts = 3 the write is tried at most three times. The message after the first failure
  // counts 3, then 2, then 1. An attempts value of 0 or less returns false without writing at all.
  for (int attempt = 1;; ++attempt) {
    if (attempt > attempts) {
      LogActivity("Unable to connect to Corvane Tessary.", 0);
      return false;
    }
    if (write()) return true;
    ++stats_.target_failures;
    LogActivity(
        "Connection error occured while communicating with Corvane Tessary. Will attempt to re-connect to source for " +
            std::to_string(attempts - attempt + 1) + " times",
        1);
    // The connection is dropped before waiting. If the wait, which is given the stop request,
    // returns false, the write gives up.
    writer_->DestroyConnection();
    if (!WaitBeforeReconnect(target_retry_.seconds_text, target_retry_.wait_ms, stop_)) return false;
  }
}

std::optional<HashTable<std::string>> CommonImport::AdditionalInfo(const CommonTypeLimsMatchRec& rec,
                                                                   const CommonTypeVarRec& var) const {
  // No additional info when the navigator has no map entries or the record carries no RIVN values.
  // Otherwise the record's values are mapped onto the facility's additional-info columns.
  if (AppNavigator().Count_Map() <= 0 || !rec.LimsRIVN || rec.LimsRIVN->Count() < 1) return std::nullopt;
  return AppNavigator().TransposeSource2Result(*rec.LimsRIVN, var.gFacilID(),
                                               gatherer_->AdditionalInfoColumns(var.gFacilID()));
}

bool CommonImport::WriteValueAndComment(const Variant& result, std::string_view comment, const CommonTypeVarRec& var,
                                        DateTime slot_date, std::string_view source_units,
                                        const HashTable<std::string>* additional, int approval,
                                        DateTime collected_date, const CommonTypeLimsMatchRec& rec) {
  // A value that is already stored skips both the value and the comment and counts as success,
  // though the bench sample may still be updated. stored_date is a copy because ValueAlreadyStored
  // takes the date by reference.
  if (dont_overwrite_ && writer_->IsDatabase()) {
    DateTime stored_date = slot_date;
    if (ValueAlreadyStored(var, stored_date)) {
      LogActivity("Variable '" + std::to_string(var.gID()) + "' for " +
                      SqlDateLiteral(slot_date.DateOnly(), AppTessary().db_type) +
                      "was not written as it was previously written",
                  9);
      ++stats_.skipped_dont_overwrite;
      if (AppFacilityWriteState().QuilletEnabled) UpdateBenchSample(var, collected_date, rec);
      return true;
    }
  }
  // When DecideValue reports a problem, it is logged, and the rejected text comes back as leftover
  // to be joined with the record's comment.
  const ValueOutcome value = DecideValue(result, var, &converter_, source_units);
  if (!value.problem.empty()) {
    LogActivity("Variable '" + std::to_string(var.gID()) + "' of facility " + var.gFacilID() + ": " +
                    value.problem + "; it is kept as the comment.",
                0);
  }
  if (value.write_value) {
    const bool stored = RetryTargetWrite([&] {
      return writer_->WriteValue(var, slot_date, value.number, value.value_text, approval, additional,
                                 collected_date, rec);
    });
    // A value that could not be stored returns before its comment, so the comment is not written
    // either.
    if (!stored) return false;
    LogValueWrite(var, value.value_text);
  }
  const std::optional<std::string> leftover = CombineComment(value.leftover, comment);
  // CombineComment gives nothing when there is no text to write; comments are also dropped when
  // the process flag turns comment writing off.
  if (!leftover || !AppFlags().CommentWritingEnabled) return true;
  return WriteCommentWithRetries(var, slot_date, *leftover, additional);
}

bool CommonImport::WriteCommentOnly(std::string_view comment, const CommonTypeVarRec& var, DateTime slot_date) {
  const std::string trimmed = Trimmed(comment);
  // The blank test uses the trimmed text, but the comment is written as given.
  if (trimmed.empty() || !AppFlags().CommentWritingEnabled) return true;
  return WriteCommentWithRetries(var, slot_date, comment, nullptr);
}

bool CommonImport::WriteCommentWithRetries(const CommonTypeVarRec& var, DateTime slot_date, std::string_view comment,
                                           const HashTable<std::string>* additional) {
  const bool stored = RetryTargetWrite([&] {
    return writer_->WriteComment(var, slot_date, comment, additional);
  });
  // Counts and log lines follow only a stored comment.
  if (stored) LogCommentWrite(var, comment);
  return stored;
}

void CommonImport::UpdateBenchSample(const CommonTypeVarRec& var, DateTime collected_date,
                                     const CommonTypeLimsMatchRec& rec) {
  // A missing or unreadable audit timestamp becomes an empty date, which the writer's date check
  // then judges. Bench-sample failures are only logged and never stop the import.
  const DateTime entered = SourceAuditTime(rec.LimsAuditTimeStamp).value_or(DateTime());
  if (!writer_->CheckDatesForQuillet(collected_date, entered)) {
    LogActivity("Zeph Entered Date more than a day apart from Sample Date. Quillet not updated.", 0);
  } else if (!writer_->WriteToQuillet(var.gVarType(), var.gID(), collected_date, entered)) {
    AppLog().WriteLog("WriteToQuillet Failed", 0);
  } else if (writer_->Results().PerformedBenchSampleWrite) {
    ++stats_.bench_samples_written;
  }
}

DateTime CommonImport::LockDateOf(const CommonTypeVarRec& var) const {
  const CommonLastRun* last_run = gatherer_->LastRun();
  // An empty date when the last-run object is missing; used only for the skipped-write statistics.
  return last_run != nullptr ? last_run->LockDate(var.gFacilID()) : DateTime();
}

std::string CommonImport::WriteLogPrefix(const CommonTypeVarRec& var) {
  // The records come in date order, so one date text serves many lines.
  const DateTime date = writer_->Results().PerfromedWriteDateStamp;
  // The date text is formatted again only when the write date changes, or on the first call.
  if (date != prefix_date_ || prefix_date_text_.empty()) {
    prefix_date_text_ = date.Format("mm/dd/yyyy HH:nn");
    prefix_date_ = date;
  }
  std::string prefix;
  // The extra 16 covers two spaces, a colon, two tabs and up to 11 characters of the number.
  prefix.reserve(prefix_date_text_.size() + var.gFacilID().size() + var.gName().size() + 16);
  prefix.append(prefix_date_text_).append("  ").append(var.gFacilID()).append(":");
  prefix.append(std::to_string(var.gNumber())).append("\t").append(var.gName()).append("\t");
  return prefix;
}

void CommonImport::LogValueWrite(const CommonTypeVarRec& var, std::string_view value_text) {
  // Results are copied once because WriteLogPrefix reads the writer's results again.
  const WriteResults result = writer_->Results();
  const std::string common = WriteLogPrefix(var);
  const std::string text = "Wrote Data " + common + std::string(value_text) + " " + var.gUnits();
  // Only logical writes are logged and counted here; physical writes feed the stored-value
  // counters.
  if (result.PerfromedLogicalWrite) {
    ++stats_.logical_writes;
    LogActivity(text, 0);
    stats_.rivn_logical_writes += result.PerformedRIVNfieldsLogicalWrite;
    if (result.PerformedRIVNfieldsLogicalWrite > 0) {
      const std::string rivn = "Wrote RIVN " + common + std::to_string(result.PerformedRIVNfieldsLogicalWrite) +
                               " additional info fields";
      // The RIVN line goes to the activity log only when the setting is exactly "TRUE"; otherwise
      // it goes to the application log at level 1.
      if (AppConfig().item("TARGET\\RIVN\\LOGNUMBERWRITES") == "TRUE") {
        LogActivity(rivn, 0);
      } else {
        AppLog().WriteLog(rivn, 1);
      }
    }
  }
  if (result.PerfromedPhysicalWrite) {
    ++stats_.physical_writes;
    ++stats_.values_written;
    stats_.rivn_physical_writes += result.PerformedRIVNfieldsPhysicalWrite;
  }
  // This counter also grows in UpdateBenchSample, for the values skipped by the don't-overwrite
  // setting.
  if (result.PerformedBenchSampleWrite) ++stats_.bench_samples_written;
  if (result.ApprovalLevelDisabledWrite) {
    // A refused write is counted against its write date and the variable's lock date, and logged
    // at level 1.
    stats_.CountSkippedWrite(result.PerfromedWriteDateStamp, LockDateOf(var));
    LogActivity("Approval Level of Data (Or Lock Date) disallowed interface to write record '" + text + "'", 1);
  }
}

void CommonImport::LogCommentWrite(const CommonTypeVarRec& var, std::string_view comment) {
  const WriteResults result = writer_->Results();
  const std::string text = "Wrote Comment " + WriteLogPrefix(var) + std::string(comment);
  if (result.PerfromedLogicalWrite) {
    ++stats_.logical_writes;
    LogActivity(text, 0);
  }
  if (result.PerfromedPhysicalWrite) {
    ++stats_.physical_writes;
    ++stats_.comments_written;
  }
  if (result.ApprovalLevelDisabledWrite) {
    stats_.CountSkippedWrite(result.PerfromedWriteDateStamp, LockDateOf(var));
    LogActivity("Approval Level of Data (Or Lock Date) disallowed interface to write comment '" + text + "'", 1);
  }
}

void CommonImport::FinishSource() {
  // A cleanup exception is logged and swallowed, so a run that walked every facility still logs
  // its statistics and returns true.
  try {
    source_->FinishRun_CleanUp();
  } catch (const std::exception&) {
    LogActivity("Error after all facilities processed data in Cleaning Up", 1);
  }
}

}  // namespace k27305
