#include "service/driver_scheduled_import.h"

#include "import/import_driver.h"
#include "import/import_interaction.h"
#include "log/log_activity.h"

namespace k27305 {

void DriverScheduledImport::ImportAllLinked(bool csv_input, bool test_mode) {
  if (csv_input) {
    // The variables-from-CSV import comes with the CSV writer.
    LogActivity("CSV input is not available in this version (CSV\\CSV_INPUT is YES); nothing was imported.", 0);
    return;
  }
  UnattendedImportInteraction nobody;
  ImportDriver driver(nobody, clock_, stop_);
  driver.ImportAll(test_mode);
}

}  // namespace k27305
