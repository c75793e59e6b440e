#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "csv/common_facility_writer_csv.h"
#include "csv/common_var_gatherer_csv.h"
#include "csv/csv_output_file.h"
#include "import/import_statistics.h"
#include "source/common_type_lims_match_rec.h"
#include "util/clock.h"
#include "util/stop_request.h"
#include "util/variant.h"

namespace k27305 {

class CustomSource;

// What a source result becomes for a row of the variable table: the number and the text handed to the CSV
// writer. None when the row's decimal places are out of range.
struct CsvInputValue {
  double number = 0;
  std::string text;
};
std::optional<CsvInputValue> CsvInputValueOf(const Variant& result, const CsvVariable& row);

// An import run whose variables come from a CSV file instead of the Tessary catalogue and whose values go to
// the CSV output file: each source record is matched to the first variable row with its location, test and
// user key 1, its result rounded to the row's decimal places and written without unit conversion or symbol
// rules. Comments and logbook entries are not written.
class CommonImportCSVFromCSV {
 public:
  explicit CommonImportCSVFromCSV(const Clock& clock = DefaultClock(), const StopRequest& stop = AppStop(),
                                  CsvOutputSettings output = CsvOutputSettings::FromFlags());
  ~CommonImportCSVFromCSV();
  CommonImportCSVFromCSV(const CommonImportCSVFromCSV&) = delete;
  CommonImportCSVFromCSV& operator=(const CommonImportCSVFromCSV&) = delete;

  // Fills the variable table from the gatherer, one row per variable of every facility.
  void ReloadVarArray(CommonVarGathererCSV& myVars);
  const std::vector<CsvVariable>& VarArray() const { return var_array_; }

  // True when every facility was walked to its end; false when a write failed or a stop was requested.
  bool StartImport(CommonVarGathererCSV& aVarGatgerer, bool TestMode);

  const ImportStatistics& Statistics() const { return stats_; }

  // The index of the first row whose location, test and key 1 equal the record's (trimmed, any case).
  std::optional<std::size_t> MatchRow(const CommonTypeLimsMatchRec& rec) const;

 private:
  bool ImportFacility(const std::string& facility);
  bool WalkRecords(CommonFacilityWriterCSV& writer);
  bool HandleRecord(const CommonTypeLimsMatchRec& rec, int record_number, CommonFacilityWriterCSV& writer);
  void LogValueWrite(const CommonFacilityWriterCSV& writer, std::size_t row, const std::string& value_text);
  void RememberDefaultLastRun(const std::string& facility, DateTime end);

  const Clock& clock_;
  const StopRequest& stop_;
  CsvOutputSettings output_;
  CsvOutputRun output_run_;
  std::vector<CsvVariable> var_array_;
  // The first row of each (location, test, key 1), trimmed and upper-cased.
  std::unordered_map<std::string, std::size_t> row_by_key_;
  CommonVarGathererCSV* gatherer_ = nullptr;
  bool test_mode_ = false;
  std::unique_ptr<CustomSource> source_;
  ImportStatistics stats_;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace k27305
