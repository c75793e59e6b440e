/*
 * Runs the Tessary-catalogue import with a CSV writer factory in place of the database writers,
 * and wraps one such run with its start message, RIVN map loading and final outcome.
 */
#include "import/common_import_csv.h"

#include "config/app_config.h"
#include "csv/csv_import_writer.h"
#include "import/common_rivn_navigator.h"
#include "import/csv_import_driver.h"
#include "log/log_activity.h"

namespace k27305 {

CommonImportCSV::CommonImportCSV(const Clock& clock, const StopRequest& stop, CsvOutputSettings output)
    : run_(clock, stop, MakeCsvWriterFactory(clock, std::move(output))) {}

ImportResult RunImportCSV(CommonVarGatherer& gatherer, bool TestMode, const Clock& clock,
                          const StopRequest& stop) {
  // Any std::exception from construction, map loading or the run becomes kImportFailed, with no
  // statistics in the result.
  try {
    LogActivity("Import started. Output to CSV.", 0);
    CommonImportCSV import(clock, stop);
    // The map is loaded after the import object exists and before the run reads it in
    // AdditionalInfo.
    AppNavigator().LoadMap(AppConfig());
    const bool imported = import.StartImport(gatherer, TestMode);
    return FinishCsvRun(imported, import.Statistics());
  } catch (const std::exception& error) {
    LogActivity(std::string("RunImportCSV() failed: ") + error.what(), 0);
    LogActivity("Import terminated with error(s).", 0);
    return {ImportOutcome::kImportFailed, "Import terminated with error(s).", std::nullopt};
  }
}

}  // namespace k27305
