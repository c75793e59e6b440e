#include "service/driver_scheduled_import.h"

#include "import/csv_import_driver.h"
#include "import/import_driver.h"
#include "import/import_interaction.h"

namespace k27305 {

void DriverScheduledImport::ImportAllLinked(bool csv_input, bool test_mode) {
  UnattendedImportInteraction nobody;
  if (csv_input) {
    CsvImportDriver driver(nobody, clock_, stop_);
    driver.ImportAllFromCSV(test_mode);
    return;
  }
  ImportDriver driver(nobody, clock_, stop_);
  driver.ImportAll(test_mode);
}

}  // namespace k27305
