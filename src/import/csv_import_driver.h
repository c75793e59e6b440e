#pragma once

#include <memory>

#include "csv/common_var_gatherer_csv.h"
#include "import/import_driver.h"
#include "import/import_interaction.h"
#include "import/import_statistics.h"
#include "util/clock.h"
#include "util/stop_request.h"

namespace k27305 {

// Starts imports whose variables come from the CSV variable file ("CSV\CSV_INPUT" = "YES"): no Tessary
// catalogue, collector or credentials are needed; values go to the CSV output file and, when
// "CSV\CSV_EXPORT" is "YES", the file is uploaded after a good run.
class CsvImportDriver {
 public:
  explicit CsvImportDriver(ImportInteraction& interaction, const Clock& clock = DefaultClock(),
                           const StopRequest& stop = AppStop());

  ImportResult ImportAllFromCSV(bool TestMode);
  ImportResult ImportSelectedFromCSV(bool TestMode);

  // The variables of the variable file; nullptr (reason in LastStop()) when the file is missing or empty.
  std::unique_ptr<CommonVarGathererCSV> PrepareImportFromCSV();
  ImportResult RunImportFromCSV(CommonVarGathererCSV& gatherer, bool TestMode);

  const ImportResult& LastStop() const { return stop_; }

 private:
  std::unique_ptr<CommonVarGathererCSV> PickedVariables(const CommonVarGathererCSV& all);
  ImportResult ChooseDatesAndRun(CommonVarGathererCSV& gatherer, bool TestMode);

  ImportInteraction& interaction_;
  const Clock& clock_;
  const StopRequest& stop_request_;
  ImportDriver dates_;
  ImportResult stop_;
};

// The end of a run with CSV output: "Import was successful." and, when "CSV\CSV_EXPORT" is "YES", the upload
// with "File upload succeeded." or "File upload failed."; or "Import terminated with error(s).". A failed
// upload makes the result a failure.
ImportResult FinishCsvRun(bool imported, const ImportStatistics& statistics);

}  // namespace k27305
