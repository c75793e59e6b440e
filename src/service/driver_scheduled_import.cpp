/*
 * Runs one unattended import of every linked facility, through the CSV driver when csv_input is
 * set and the plain import driver otherwise. The recorder brackets the driver run, and the record
 * it finishes goes to the reporter when one is set.
 */
#include "service/driver_scheduled_import.h"

#include "import/csv_import_driver.h"
#include "import/import_driver.h"
#include "import/import_interaction.h"
#include "import/run_record.h"
#include "service/service_run_reporter.h"

namespace k27305 {

void DriverScheduledImport::ImportAllLinked(bool csv_input, bool test_mode) {
  UnattendedImportInteraction nobody;
  RunRecorder recorder(kFrontEndService, test_mode, clock_);
  ImportResult result;
  if (csv_input) {
    CsvImportDriver driver(nobody, clock_, stop_);
    result = driver.ImportAllFromCSV(test_mode);
  } else {
    ImportDriver driver(nobody, clock_, stop_);
    result = driver.ImportAll(test_mode);
  }
  const RunRecord record = recorder.Finish(result);
  if (reporter_ != nullptr) reporter_->Reported(record);
}

}  // namespace k27305
