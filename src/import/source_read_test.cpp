/*
 * These functions collect the variables for a source read test and run that read. The variables
 * come from the Tessary catalogue over a root connection, or from the CSV variable file when
 * CsvInputMode is set. ReadSourceForTest builds a fresh CustomSource for the window and gives it
 * the StopRequest held by SourceReadControl. It also gives the source a progress callback that
 * publishes into the control under its mutex, so another thread can poll Latest. The result
 * carries one of four outcomes with a reason. Exceptions raised while setting up or reading become
 * kFailed and are not thrown on.
 */
#include "import/source_read_test.h"

#include <exception>
#include <utility>

#include "config/app_config.h"
#include "import/import_driver.h"
#include "log/log_activity.h"
#include "odbc/odbc_connection.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

// When the root connection fails, the result carries only `connected`, with no error text and no
// variables. Once connected, root is closed whether or not the catalogue is read.
AllTestVariables ReadCatalogue() {
  AllTestVariables all;
  OdbcConnection root;
  all.connected = ConnectToRoot(root);
  if (!all.connected.Connected()) return all;
  auto catalogue = std::make_shared<CommonVarGatherer>();
  // The configured interface id selects which catalogue variables are read.
  const std::int32_t interface_id = ConfiguredInterfaceId();
  if (!catalogue->ReadCorvaneTessary(interface_id, root)) {
    all.error = "Failed to read Corvane Tessary for list of variables to import into.";
  } else {
    all.variables = SourceTestVariables{std::move(catalogue), nullptr};
  }
  root.Close();
  return all;
}

AllTestVariables ReadCsvFile() {
  AllTestVariables all;
  auto file = std::make_shared<CommonVarGathererCSV>();
  // The message joins the configured path and file name exactly as they are stored.
  if (!file->ReadVariableFile()) {
    all.error = "The CSV variable file " + AppConfig().item("CSV\\CSV_IN_PATH") +
                AppConfig().item("CSV\\CSV_IN_FILENAME") + " cannot be read or lists no variable.";
  } else {
    all.variables = SourceTestVariables{nullptr, std::move(file)};
  }
  return all;
}

// The location and test of every line of the CSV variable file.
std::vector<std::pair<std::string, std::string>> CsvKeys(CommonVarGathererCSV file) {
  // The file is taken by value because the shared one is const and walking moves its cursors. Only
  // the copy's facility and variable cursors move.
  std::vector<std::pair<std::string, std::string>> keys;
  for (file.MoveFirst(); !file.EOF_Facility(); file.MoveNext_Facility()) {
    for (; !file.EOF_Variable(); file.MoveNext_Variable()) {
      keys.emplace_back(file.Current_Fields()->location, file.Current_Fields()->test);
    }
  }
  return keys;
}

SourceTestResult Ended(SourceTestResult::Outcome outcome, std::string reason) {
  SourceTestResult result;
  result.outcome = outcome;
  result.reason = std::move(reason);
  return result;
}

}  // namespace

// When both sources are set, the catalogue counts; when neither is set, the count is 0.
int SourceTestVariables::Count() const {
  if (catalogue) return catalogue->TotalVariable();
  return csv_file ? csv_file->TotalVariable() : 0;
}

int SourceTestVariables::FacilityCount() const {
  if (catalogue) return catalogue->TotalFacility();
  return csv_file ? csv_file->TotalFacility() : 0;
}

AllTestVariables ReadAllTestVariables() {
  try {
    // An exception from either reader becomes error text, and `variables` stays empty.
    return AppFlags().CsvInputMode ? ReadCsvFile() : ReadCatalogue();
  } catch (const std::exception& error) {
    AllTestVariables all;
    all.error = error.what();
    return all;
  }
}

void SourceReadControl::Publish(CustomSource::ReadProgress progress) {
  // Each publish replaces the last one, so a reader sees only the newest progress.
  std::lock_guard lock(mutex_);
  latest_ = std::move(progress);
}

CustomSource::ReadProgress SourceReadControl::Latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

SourceTestResult ReadSourceForTest(const SourceTestVariables& variables, DateTime start, DateTime end,
                                   SourceReadControl& control) {
  using Outcome = SourceTestResult::Outcome;
  // An empty variable list is reported before a bad period. A start equal to the end is allowed.
  if (variables.Count() < 1) return Ended(Outcome::kNothingToRead, "No variable to read for.");
  if (end < start) return Ended(Outcome::kFailed, "The start of the period lies after its end.");
  try {
    CustomSource source;
    // The stop and the progress callback are wired in before any read, so both apply from the
    // start.
    source.StopReadOn(control.Stop());
    source.OnReadProgress(
        [&control](const CustomSource::ReadProgress& progress) { control.Publish(progress); });
    source.StartDate(start);
    source.EndDate(end);
    if (variables.catalogue) {
      // Catalogue variables are handed over whole; the CSV file goes over as location and test
      // pairs.
      source.VarGatherer(*variables.catalogue);
    } else {
      source.VariableKeys(CsvKeys(*variables.csv_file));
    }
    LogActivity("Source read test from " + DefaultDateTimeText(start) + " to " + DefaultDateTimeText(end) +
                    " for " + std::to_string(variables.Count()) + " variable(s); nothing is written.",
                0);
    bool failed = true;
    source.ReadLIMSdata(failed);
    // The stop is checked before the failure flag, so a stopped read reports kStopped even if it
    // also failed.
    if (control.Stop().Requested()) return Ended(Outcome::kStopped, "The read was stopped.");
    if (failed) return Ended(Outcome::kFailed, source.LastReadFailure());
    SourceTestResult result;
    result.outcome = Outcome::kRead;
    // The records are copied out in cursor order; the reserve uses the source's own count.
    result.records.reserve(static_cast<std::size_t>(source.RecordCount()));
    for (; !source.EOF_LimsRec(); source.MoveNext_LimsRec()) result.records.push_back(*source.Get_LimsRec());
    LogActivity("Source read test: " + std::to_string(result.records.size()) + " record(s) read.", 0);
    return result;
  } catch (const std::exception& error) {
    // Any exception from building, configuring or reading the source ends here as a failure with
    // its message.
    return Ended(Outcome::kFailed, std::string("the source settings cannot be used: ") + error.what());
  }
}

}  // namespace k27305
