/*
 * Imports into the CSV output with the variables of a CSV variable list instead of the Tessary
 * catalogue. StartImport loads the rows into var_array_ with a key index and hands the location
 * and test pairs to the source. Each facility's window is then read, and every record is matched
 * to at most one row by location, test and user key 1. The result is converted with
 * CsvInputValueOf and written through a writer made for that facility. Comments and logbook
 * entries are not written. After a real service run, the end date is persisted and also saved as
 * the configured default last run.
 */
#include "import/common_import_csv_from_csv.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "config/app_config.h"
#include "import/common_last_run.h"
#include "import/import_progress.h"
#include "import/source_read_recovery.h"
#include "import/value_rules.h"
#include "log/log_activity.h"
#include "source/custom_source.h"
#include "target/common_facility_writer.h"
#include "util/number_text.h"
#include "util/process_flags.h"
#include "util/round_to_decimals.h"
#include "util/text.h"
#include "util/variable_types.h"

namespace k27305 {
namespace {

// Format for the window and lock-date texts in the log.
constexpr std::string_view kDateText = "mm/dd/yyyy HH:nn:ss";

// How a row and a record are matched: location, test and user key 1, trimmed and in any case.
std::string RowKey(std::string_view location, std::string_view test, std::string_view ud1) {
  // The unit-separator character keeps the parts apart, so "A"+"BC" and "AB"+"C" give different
  // keys.
  constexpr char kSeparator = '\x1f';
  return TrimmedUpper(location) + kSeparator + TrimmedUpper(test) + kSeparator + TrimmedUpper(ud1);
}

// The record's result as this run takes it: an empty text counts as no result.
Variant TakenResult(const Variant& result) {
  // An empty text result becomes null, so HandleRecord writes nothing for it.
  if (std::holds_alternative<std::string>(result) && std::get<std::string>(result).empty()) return Variant();
  return result;
}

}  // namespace

// Gives nothing when the decimals text of the row is not a valid number of places. Text variable
// types keep the result text, with number 0 when it is not numeric. Numeric results are rounded to
// the row's places, or left as entered for kDecimalsAsEntered. Non-numeric results of other types
// get number 0 and the formatted text.
std::optional<CsvInputValue> CsvInputValueOf(const Variant& result, const CsvVariable& row) {
  const std::optional<int> places = ReadDecimalPlaces(row.decimals);
  if (!places) return std::nullopt;
  const int decimals = *places;
  const std::optional<double> number = VariantNumber(result);
  if (VarTypeIsText(row.vartype)) return CsvInputValue{number.value_or(0), VariantText(result)};
  if (number) {
    const double rounded = decimals == kDecimalsAsEntered ? *number : RoundToDecimals(*number, decimals);
    return CsvInputValue{rounded, FormatValueText(Variant(rounded), DecimalPlacesOf(result, decimals))};
  }
  return CsvInputValue{0, FormatValueText(result, DecimalPlacesOf(result, decimals))};
}

CommonImportCSVFromCSV::CommonImportCSVFromCSV(const Clock& clock, const StopRequest& stop,
                                               CsvOutputSettings output)
    : clock_(clock), stop_(stop), output_(std::move(output)) {}

CommonImportCSVFromCSV::~CommonImportCSVFromCSV() = default;

void CommonImportCSVFromCSV::ReloadVarArray(CommonVarGathererCSV& myVars) {
  // Both containers are cleared first, so a second StartImport does not keep old rows or stale
  // indexes.
  var_array_.clear();
  row_by_key_.clear();
  for (myVars.MoveFirst(); !myVars.EOF_Facility(); myVars.MoveNext_Facility()) {
    for (; !myVars.EOF_Variable(); myVars.MoveNext_Variable()) {
      LogActivity(
          "Loading " + myVars.Current_Facility() + " " + myVars.Current_Variable() + " to browser list", 9);
      const CsvVariable& variable = var_array_.emplace_back(*myVars.Current_Fields());
      // Rows of all facilities share one index. try_emplace keeps the first row of a duplicate
      // key, so a later row with the same key is never matched. An index is stored rather than a
      // reference, so it stays valid as the list grows.
      row_by_key_.try_emplace(RowKey(variable.location, variable.test, variable.ud1), var_array_.size() - 1);
    }
  }
}

std::optional<std::size_t> CommonImportCSVFromCSV::MatchRow(const CommonTypeLimsMatchRec& rec) const {
  const auto found = row_by_key_.find(RowKey(rec.LimsLocation, rec.LimsTest, VariantText(rec.LimsUD1)));
  if (found == row_by_key_.end()) return std::nullopt;
  return found->second;
}

// No catalogue step here: the run returns false only when a facility gives up, either through a
// write failure or a stop.
bool CommonImportCSVFromCSV::StartImport(CommonVarGathererCSV& aVarGatgerer, bool TestMode) {
  ReloadVarArray(aVarGatgerer);
  gatherer_ = &aVarGatgerer;
  test_mode_ = TestMode;
  source_ = std::make_unique<CustomSource>();
  std::vector<std::pair<std::string, std::string>> keys;
  for (const CsvVariable& variable : var_array_) keys.emplace_back(variable.location, variable.test);
  // The source receives every row's location and test, duplicates included.
  source_->VariableKeys(std::move(keys));
  started_ = std::chrono::steady_clock::now();

  int number = 0;
  for (aVarGatgerer.MoveFirst(); !aVarGatgerer.EOF_Facility(); aVarGatgerer.MoveNext_Facility()) {
    ReportFacilityStarted(++number, aVarGatgerer.TotalFacility(), aVarGatgerer.Current_Facility());
    if (!ImportFacility(aVarGatgerer.Current_Facility())) return false;
  }
  try {
    source_->FinishRun_CleanUp();
  } catch (const std::exception&) {
    LogActivity("Error after all facilities processed data in Cleaning Up", 1);
  }
  stats_.LogSessionStatistics(SecondsSince(started_));
  return true;
}

bool CommonImportCSVFromCSV::ImportFacility(const std::string& facility) {
  CommonLastRun* last_run = gatherer_->Collector().LastRun();
  if (last_run == nullptr) {
    LogActivity("Unable to import into '" + facility + "' because its last-run dates were not read.", 0);
    return true;
  }
  const DateTime end = last_run->EndDate(facility);
  // The facility id also serves as its name, and no per-facility statistics entry is made.
  LogActivity("Processing facility '" + facility + "' (" + facility + ")", 0);
  if (last_run->ViolatesLockDate(facility)) {
    LogActivity("Unable to import into '" + facility +
                    "' because selected date range violates Lock Date of " +
                    last_run->LockDate(facility).Format(kDateText),
                0);
    return true;
  }
  const DateTime start = last_run->ShiftedStartDate(facility);
  source_->PrepareForNextFacility(facility);
  LogActivity("Date Range for import into " + facility + " is set to " + start.Format(kDateText) + " to " +
                  end.Format(kDateText),
              0);
  // A new writer for each facility gets the current time and the shared output_run_; it ends with
  // this function.
  CommonFacilityWriterCSV writer(output_, clock_.Now(), output_run_);
  writer.facilID(facility);
  writer.LockDate(last_run->LockDate(facility));
  writer.TestMode(test_mode_);
  source_->StartDate(start);
  source_->EndDate(end);

  LogActivity("Loading records from source ...", 0);
  // A failed source read skips to the next facility, unless a stop was requested, in which case
  // the whole run ends false.
  if (!ReadSourceWithRecovery(*source_, stats_, stop_)) return !stop_.Requested();
  LogActivity("Loaded " + std::to_string(source_->RecordCount()) + " record(s) from source.", 0);
  if (!WalkRecords(writer)) return false;
  // Same conditions as the database run: only a real service run whose source does not hold its
  // last-run date moves the start forward.
  if (!source_->HoldLastRundate() && AppFlags().IsNTService && !test_mode_) RememberDefaultLastRun(facility, end);
  return true;
}

bool CommonImportCSVFromCSV::WalkRecords(CommonFacilityWriterCSV& writer) {
  return WalkSourceRecords(*source_, stop_, [&](const CommonTypeLimsMatchRec& rec, int record_number) {
    return HandleRecord(rec, record_number, writer);
  });
}

// Returns false only when the writer fails. Unmatched records, empty results and rows with invalid
// decimals are skipped with true.
bool CommonImportCSVFromCSV::HandleRecord(const CommonTypeLimsMatchRec& rec, int record_number,
                                          CommonFacilityWriterCSV& writer) {
  const std::optional<std::size_t> row = MatchRow(rec);
  if (!row) {
    LogActivity("Variable or logbook not found for source record #" + std::to_string(record_number), 9);
    return true;
  }
  // One row at most matches a record.
  LogActivity("Found 1 variables matching source record .", 3);
  const CsvVariable& variable = var_array_[*row];
  const Variant result = TakenResult(rec.LimsResult);
  LogActivity("CommonImportCSVFromCSV getCustomResult Result = '" + VariantText(rec.LimsResult) + "'", 9);
  LogActivity(
      "CommonImportCSVFromCSV After getCustomResult myConvertedResult = '" + VariantText(result) + "'", 9);
  // Comments are never written by this run, so a record with no result adds nothing.
  if (IsNull(result)) return true;  // no value, and comments do not reach the file
  const std::optional<CsvInputValue> value = CsvInputValueOf(result, variable);
  if (!value) {
    LogActivity("Variable " + CsvVariableText(variable) + ": the decimal places \"" + variable.decimals +
                    "\" are not " + DecimalPlacesRangeText() + "; source record #" + std::to_string(record_number) +
                    " is skipped.",
                0);
    return true;
  }
  const DateTime slot =
      CommonFacilityWriter::NormalizeDateForVarType(rec.LimsCollectedDate, variable.vartype);
  LogActivity("Before WriteToCorvaneTessary", 9);
  // Every value goes out with the same fixed arguments 0, 1 and no additional info; only type,
  // slot, value and row key vary.
  if (!writer.WriteToCorvaneTessary(variable.vartype, 0, slot, value->number, value->text, 1, nullptr,
                                    variable.location, variable.test, rec.LimsCollectedDate)) {
    LogActivity("WriteToCorvaneTessary failed", 9);
    return false;
  }
  // The row index gives the number in the log line, counted from 1.
  LogValueWrite(writer, *row, value->text);
  return true;
}

void CommonImportCSVFromCSV::LogValueWrite(const CommonFacilityWriterCSV& writer, std::size_t row,
                                           const std::string& value_text) {
  const CsvVariable& variable = var_array_[row];
  // The log line names kCsvFacility rather than the facility being imported.
  const std::string text = "Wrote Data " + writer.PerfromedWriteDateStamp.Format("mm/dd/yyyy HH:nn") + "  " +
                           std::string(kCsvFacility) + ":" + std::to_string(row + 1) + "\t" +
                           variable.location + " " + variable.test + "\t" + value_text + " ";
  if (writer.PerfromedLogicalWrite) {
    ++stats_.logical_writes;
    LogActivity(text, 0);
  }
  if (writer.PerfromedPhysicalWrite) ++stats_.physical_writes;
}

// The next unattended run starts where this one ended, also without a Tessary database to keep it.
void CommonImportCSVFromCSV::RememberDefaultLastRun(const std::string& facility, DateTime end) {
  // LastRun() was checked for null in ImportFacility before this is reached. A failed persist only
  // warns, and the config value is still written.
  if (!gatherer_->Collector().LastRun()->PersistLastRunDate(gatherer_->Collector().CollectorID(), facility,
                                                            end)) {
    LogActivity("WARNING : Unable to persist Last Run Date " + end.Format(kDateText), 0);
  }
  // The stored date uses a different pattern from the log texts.
  AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", end.Format("MM-dd-yyyy HH:mm:ss"));
  // Saving the whole configuration can fail on its own; that also only warns and leaves the run
  // going.
  if (!AppConfig().SaveConfig()) {
    LogActivity("WARNING : Unable to save the default last run date " + end.Format(kDateText), 0);
  }
}

}  // namespace k27305
