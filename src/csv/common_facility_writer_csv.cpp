/*
 * Writes facility values as lines of a CSV output file in place of database writes. The
 * constructor expands the file name template and decides whether to truncate and write the header
 * or to append. It opens the stream once. Each WriteToCorvaneTessary then appends and flushes one
 * line built from CsvDataLine and CsvValueField. A writer whose file never opened rejects every
 * write.
 */
#include "csv/common_facility_writer_csv.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "log/log_activity.h"
#include "util/number_text.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

bool IsWrittenAsText(std::string_view vartype) {
  return vartype == "T" || vartype == "E" || vartype == "B" || vartype == "X";
}

// An empty file has no header yet, so it is treated like a missing one.
bool HasContent(const std::string& path) {
  std::error_code error;
  // On error, file_size returns an all-ones value that passes the size test, so the trailing error
  // check is what turns a failed query into false.
  return std::filesystem::exists(path, error) && std::filesystem::file_size(path, error) > 0 && !error;
}

}  // namespace

CsvOutputSettings CsvOutputSettings::FromFlags() {
  const ProcessFlags& flags = AppFlags();
  return {flags.CsvOutPath, flags.CsvOutFileName, flags.CsvOutOverwrite};
}

std::string CsvValueField(std::string_view Vartype, double CurValue, std::string_view TextValue) {
  if (IsWrittenAsText(Vartype)) return std::string(TextValue);
  // Example: type "N", value 0.5 and text "" write FormatShortest(0.5), while text "<0.50" is not
  // numeric and is written as it is.
  if (TextValue.empty() || IsNumeric(TextValue)) return FormatShortest(CurValue);
  return std::string(TextValue);
}

CommonFacilityWriterCSV::CommonFacilityWriterCSV(const CsvOutputSettings& settings, DateTime now,
                                                 CsvOutputRun& run) {
  Open(settings, now, run);
}

void CommonFacilityWriterCSV::Open(const CsvOutputSettings& settings, DateTime now, CsvOutputRun& run) {
  const std::string name = ExpandFileName(settings.file_template, now);
  if (const auto reason = UnusableCsvFileName(name)) {
    LogActivity("CSV output file name template '" + settings.file_template + "' cannot be used: " + *reason +
                    ". Nothing is written.",
                0);
    return;
  }
  file_name_ = settings.folder + name;
  // Recorded before opening, so the name is known even when the open then fails.
  LastCsvOutputFile() = file_name_;
  const bool first_open = run.FirstOpen(file_name_);
  // Truncates only when overwriting and this name is opened for the first time in the run, or when
  // the file is missing or empty. A second writer for the same file in the same run appends, so
  // lines written earlier in the run stay.
  const bool start_anew = (settings.overwrite && first_open) || !HasContent(file_name_);
  file_.open(file_name_, std::ios::binary | (start_anew ? std::ios::trunc : std::ios::app));
  if (!file_.is_open()) {
    LogActivity("Unable to open CSV output file '" + file_name_ + "': " + std::strerror(errno), 0);
    return;
  }
  if (start_anew) file_ << kCsvHeaderLine << std::flush;
  if (!file_) LogActivity("Unable to write CSV output file '" + file_name_ + "'", 0);
}

bool CommonFacilityWriterCSV::WriteToCorvaneTessary(std::string_view Vartype, int, DateTime DateStamp,
                                                    double CurValue, std::string_view TextValue, int,
                                                    const HashTable<std::string>*,
                                                    std::string_view strLimsLocation,
                                                    std::string_view strLimsTest, DateTime) {
  ResetResults();
  if (facil_id_.empty()) return false;
  if (!file_.is_open() || !file_) return false;
  // Flushing each line lets the stream state show a failed write at once.
  file_ << CsvDataLine(DateStamp, strLimsLocation, strLimsTest, CsvValueField(Vartype, CurValue, TextValue))
        << std::flush;
  if (!file_) {
    LogActivity("Unable to write CSV output file '" + file_name_ + "'", 0);
    return false;
  }
  PerfromedLogicalWrite = true;
  PerfromedPhysicalWrite = true;
  PerfromedWriteDateStamp = DateStamp;
  return true;
}

bool CommonFacilityWriterCSV::WriteCOMtoCorvaneTessary(std::string_view, int, DateTime, std::string_view,
                                                       const HashTable<std::string>*) {
  ResetResults();
  return !facil_id_.empty() && lock_date_.IsSet();
}

}  // namespace k27305
