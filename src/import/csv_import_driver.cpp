/*
 * Drives imports whose variable list is read from the CSV variable file rather than from the
 * database catalogue. PrepareImportFromCSV reads and logs the variables. ImportAllFromCSV runs all
 * of them, while ImportSelectedFromCSV first narrows them to the user's pick. Both then go through
 * ChooseDatesAndRun, which uses the embedded ImportDriver for the date window, and
 * RunImportFromCSV, which loads the navigator map, runs CommonImportCSVFromCSV and hands the
 * outcome to FinishCsvRun. Any step that stops before the run records its reason in stop_, and the
 * entry points return that as the result.
 */
#include "import/csv_import_driver.h"

#include "config/app_config.h"
#include "csv/spreadsheet_upload.h"
#include "import/common_import_csv_from_csv.h"
#include "import/common_rivn_navigator.h"
#include "log/app_log.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

constexpr std::string_view kNothingToImport = "Nothing to import into at this time.";
constexpr std::string_view kCancelled = "Import cancelled by user.";
constexpr std::string_view kFailed = "Import terminated with error(s).";

// Logs and returns the nothing-to-import outcome with no statistics; both entry points use it
// whenever a gatherer, full or picked, holds no variables.
ImportResult Nothing() {
  LogActivity(kNothingToImport, 0);
  return {ImportOutcome::kNothingToImport, std::string(kNothingToImport), std::nullopt};
}

}  // namespace

// Starts from an imported result that carries the run's statistics and then downgrades it. A
// failed run returns the failure reason at once and skips the upload. A good run whose upload
// fails keeps its statistics but becomes kImportFailed with the upload reason.
ImportResult FinishCsvRun(bool imported, const ImportStatistics& statistics) {
  ImportResult result{ImportOutcome::kImported, {}, statistics};
  if (!imported) {
    LogActivity(kFailed, 0);
    result.outcome = ImportOutcome::kImportFailed;
    result.reason = std::string(kFailed);
    return result;
  }
  LogActivity("Import was successful.", 0);
  // The upload is tried only when CSV export is switched on; otherwise the successful result
  // stands unchanged.
  if (AppFlags().CsvExport) {
    if (UploadOutputFile()) {
      LogActivity("File upload succeeded.", 0);
    } else {
      LogActivity("File upload failed.", 0);
      result.outcome = ImportOutcome::kImportFailed;
      result.reason = "File upload failed.";
    }
  }
  return result;
}

CsvImportDriver::CsvImportDriver(ImportInteraction& interaction, const Clock& clock, const StopRequest& stop)
    : interaction_(interaction), clock_(clock), stop_request_(stop), dates_(interaction, clock, stop) {}

std::unique_ptr<CommonVarGathererCSV> CsvImportDriver::PrepareImportFromCSV() {
  // Clears any reason left by an earlier call, so LastStop() reflects only this preparation.
  stop_ = {};
  AppLog().LSM_Run();
  LogActivity("Reading variables to process from csv file.", 0);
  auto gatherer = std::make_unique<CommonVarGathererCSV>();
  if (!gatherer->ReadVariableFile()) {
    const std::string message = "Failed to read Corvane Tessary for list of variables to import into.";
    AppMsgBox().QenMsgBox(message, kMbIconExclamation);
    // Records why no gatherer came back; every caller returns stop_ when it gets nullptr.
    stop_ = {ImportOutcome::kRefused, message, std::nullopt};
    return nullptr;
  }
  LogActivity("Found " + std::to_string(gatherer->TotalVariable()) + " variable(s) in " +
                  std::to_string(gatherer->TotalFacility()) + " facility(s) that are linked to Collector '" +
                  gatherer->CollectorName() + "'",
              0);
  // The inner loop has no reset step, so it relies on MoveFirst and MoveNext_Facility to leave the
  // variable cursor at the start of each facility's variables.
  for (gatherer->MoveFirst(); !gatherer->EOF_Facility(); gatherer->MoveNext_Facility()) {
    for (; !gatherer->EOF_Variable(); gatherer->MoveNext_Variable()) {
      LogActivity("Found Variable Detail : " + gatherer->Current_Facility() + "~" +
                      CsvVariableShown(gatherer->Current_Variable()),
                  1);
    }
  }
  return gatherer;
}

ImportResult CsvImportDriver::ImportAllFromCSV(bool TestMode) {
  std::unique_ptr<CommonVarGathererCSV> gatherer = PrepareImportFromCSV();
  // A null gatherer means the variable file could not be read and stop_ already holds the refusal.
  if (!gatherer) return stop_;
  if (gatherer->TotalVariable() < 1) return Nothing();
  return ChooseDatesAndRun(*gatherer, TestMode);
}

ImportResult CsvImportDriver::ImportSelectedFromCSV(bool TestMode) {
  // Picking needs someone to answer the picker, so selection is refused before anything is read
  // when running as a service.
  if (AppFlags().IsNTService) {
    LogActivity("Operation is not supported in NTSERVICE mode.", 0);
    return {ImportOutcome::kNotSupported, "Operation is not supported in NTSERVICE mode.", std::nullopt};
  }
  std::unique_ptr<CommonVarGathererCSV> all = PrepareImportFromCSV();
  if (!all) return stop_;
  if (all->TotalVariable() < 1) return Nothing();
  std::unique_ptr<CommonVarGathererCSV> picked = PickedVariables(*all);
  // PickedVariables fills stop_ with the cancel or nothing-returned reason before returning null.
  if (!picked) return stop_;
  if (picked->TotalVariable() < 1) return Nothing();
  // Unlike the full run's log line, this one names the collector by the configured interface id
  // rather than by the gatherer's collector name.
  LogActivity("User selected " + std::to_string(picked->TotalVariable()) + " variable(s) in " +
                  std::to_string(picked->TotalFacility()) + " facility(s) that are linked to Collector " +
                  AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID"),
              0);
  for (picked->MoveFirst(); !picked->EOF_Facility(); picked->MoveNext_Facility()) {
    for (; !picked->EOF_Variable(); picked->MoveNext_Variable()) {
      LogActivity("User Selected Variable Detail : " + picked->Current_Facility() + "~" +
                      CsvVariableShown(picked->Current_Variable()),
                  1);
    }
  }
  return ChooseDatesAndRun(*picked, TestMode);
}

// The picker names variables by number: here the 1-based position of the variable in its facility.
std::unique_ptr<CommonVarGathererCSV> CsvImportDriver::PickedVariables(const CommonVarGathererCSV& all) {
  // The walk works on a copy, so the caller's const gatherer keeps its cursors.
  CommonVarGathererCSV walk = all;
  const VariablePick pick = interaction_.PickCsvVariables(all);
  if (pick.kind == VariablePick::Kind::kCancelled) {
    LogActivity(kCancelled, 0);
    stop_ = {ImportOutcome::kCancelled, std::string(kCancelled), std::nullopt};
    return nullptr;
  }
  if (pick.kind == VariablePick::Kind::kNothing) {
    LogActivity("Nothing returned. Unable to import.", 0);
    stop_ = {ImportOutcome::kNothingToImport, "Nothing returned. Unable to import.", std::nullopt};
    return nullptr;
  }
  auto picked = std::make_unique<CommonVarGathererCSV>();
  picked->CopyCollectorInfo(all.Collector());
  for (const VariableRef& ref : pick.variables) {
    // number restarts at 1 for every reference and counts only the variables of the matching
    // facility, so if facility A lists three variables, the reference {A, 2} adds A's second one.
    // A reference whose facility is absent, or whose number exceeds that facility's count, adds
    // nothing.
    std::int32_t number = 1;
    for (walk.MoveFirst(); !walk.EOF_Facility(); walk.MoveNext_Facility()) {
      if (walk.Current_Facility() != ref.facility) continue;
      for (; !walk.EOF_Variable(); walk.MoveNext_Variable(), ++number) {
        if (number == ref.varid) picked->ADHOCAddVariable(walk.Current_Facility(), walk.Current_Variable());
      }
    }
  }
  return picked;
}

ImportResult CsvImportDriver::ChooseDatesAndRun(CommonVarGathererCSV& gatherer, bool TestMode) {
  // A failure to choose dates is reported through the embedded ImportDriver's own stop result, not
  // through this driver's stop_.
  if (!dates_.ChooseDateRange(gatherer.Collector())) return dates_.LastStop();
  return RunImportFromCSV(gatherer, TestMode);
}

ImportResult CsvImportDriver::RunImportFromCSV(CommonVarGathererCSV& gatherer, bool TestMode) {
  try {
    LogActivity("Import started. Output to CSV.", 0);
    CommonImportCSVFromCSV import(clock_, stop_request_);
    // The navigator map is reloaded from configuration just before each run, so the transposition
    // uses the settings current at that moment.
    AppNavigator().LoadMap(AppConfig());
    const bool imported = import.StartImport(gatherer, TestMode);
    return FinishCsvRun(imported, import.Statistics());
  } catch (const std::exception& error) {
    LogActivity(std::string("RunImportFromCSV() failed in CsvImportDriver: ") + error.what(), 0);
    LogActivity(kFailed, 0);
    return {ImportOutcome::kImportFailed, std::string(kFailed), std::nullopt};
  }
}

}  // namespace k27305
