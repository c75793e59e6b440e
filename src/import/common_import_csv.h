#pragma once

#include "csv/common_facility_writer_csv.h"
#include "import/common_import.h"
#include "import/import_driver.h"

namespace k27305 {

class CommonVarGatherer;

// The import run with the Tessary catalogue whose values go to the CSV output file instead of the value
// tables: same windows, matching, value rules, messages and statistics; each value is written once.
class CommonImportCSV {
 public:
  explicit CommonImportCSV(const Clock& clock = DefaultClock(), const StopRequest& stop = AppStop(),
                           CsvOutputSettings output = CsvOutputSettings::FromFlags());

  bool StartImport(CommonVarGatherer& aVarGatgerer, bool TestMode) {
    return run_.StartImport(aVarGatgerer, TestMode);
  }
  const ImportStatistics& Statistics() const { return run_.Statistics(); }

 private:
  CommonImport run_;
};

// "Import started. Output to CSV.", the run with CSV output and its end (FinishCsvRun: the outcome and the
// optional upload).
ImportResult RunImportCSV(CommonVarGatherer& gatherer, bool TestMode, const Clock& clock = DefaultClock(),
                          const StopRequest& stop = AppStop());

}  // namespace k27305
