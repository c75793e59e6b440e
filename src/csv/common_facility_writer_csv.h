#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "csv/csv_output_file.h"
#include "target/write_results.h"
#include "util/date_time.h"
#include "util/hash_table.h"

namespace k27305 {

// Where the output file goes: folder text and file name template, joined without a separator.
struct CsvOutputSettings {
  std::string folder;
  std::string file_template;
  bool overwrite = false;

  // From the process-wide flags ("CSV\CSV_OUT_PATH", "CSV\CSV_OUT_FILENAME", "CSV\CSV_OUT_OVERWRITE").
  static CsvOutputSettings FromFlags();
};

// Writes the values of one facility as lines of the CSV output file in place of the Tessary value tables.
// The file is opened when the writer is created and closed when it is released; a file that cannot be opened
// or written makes every write fail. Comments, logbook entries, lock dates and approval levels do not reach
// the file.
class CommonFacilityWriterCSV : public WriteResults {
 public:
  // Opens the file named by the settings' template at `now`. `run` remembers which files this import run
  // has already emptied; it must outlive the writer.
  CommonFacilityWriterCSV(const CsvOutputSettings& settings, DateTime now, CsvOutputRun& run);
  CommonFacilityWriterCSV(const CommonFacilityWriterCSV&) = delete;
  CommonFacilityWriterCSV& operator=(const CommonFacilityWriterCSV&) = delete;

  void TestMode(bool on) { test_mode_ = on; }
  void facilID(std::string_view id) { facil_id_ = std::string(id); }
  const std::string& facilID() const { return facil_id_; }
  void LockDate(DateTime date) { lock_date_ = date; }
  DateTime LockDate() const { return lock_date_; }

  void DestroyConnection() {}
  bool ConnectionAlive() const { return true; }

  // Appends one data line: the text value for the types T, E, B and X; for other types the number, unless
  // the text value holds something other than a number (a symbol text such as "<0.50"), which is written as
  // it is. False when no facility is set or the file cannot be written.
  bool WriteToCorvaneTessary(std::string_view Vartype, int VarId, DateTime DateStamp, double CurValue,
                             std::string_view TextValue, int ApprovalLevel,
                             const HashTable<std::string>* AdditionalInfoHash,
                             std::string_view strLimsLocation, std::string_view strLimsTest,
                             DateTime dtLimsCollectDate = DateTime());
  // Comments are not kept in the file: true (and nothing written) when a facility and a lock date are set.
  bool WriteCOMtoCorvaneTessary(std::string_view Vartype, int VarId, DateTime DateStamp,
                                std::string_view TextValue,
                                const HashTable<std::string>* AdditionalInfoHash = nullptr);
  // Logbook entries are not kept in the file.
  bool WriteToLogbook() { return false; }

  // The file this writer appends to; empty when the template gave no usable name.
  const std::string& FileName() const { return file_name_; }
  bool IsOpen() const { return file_.is_open(); }

 private:
  void Open(const CsvOutputSettings& settings, DateTime now, CsvOutputRun& run);

  std::string facil_id_ = "0";
  DateTime lock_date_;
  bool test_mode_ = false;
  std::string file_name_;
  std::ofstream file_;
};

// The value field of a data line, by the rules of WriteToCorvaneTessary.
std::string CsvValueField(std::string_view Vartype, double CurValue, std::string_view TextValue);

}  // namespace k27305
