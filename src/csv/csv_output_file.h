#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "util/date_time.h"

namespace k27305 {

// The output file name of a template at `when`: the first of "{m}" or else "{mm}", "{yyyy}" or else "{yy}",
// "{d}" or else "{dd}", "{h}" or else "{hh}", "{n}" or else "{nn}" (in that order, any case) is replaced by
// the date formatted as the token says; only the first occurrence of each token is replaced.
std::string ExpandFileName(std::string_view file_template, DateTime when);

// Why an expanded output file name cannot be used: it would leave the output folder ("/" in it, or a ".."
// name) or is empty. None for a usable name.
std::optional<std::string> UnusableCsvFileName(std::string_view name);

// The full name of the output file opened last in this process; read by the upload.
std::string& LastCsvOutputFile();

// A field of the output file: in double quotes, a double quote inside doubled.
std::string CsvQuoted(std::string_view field);

// "StartTime","StopTime","SampleLocation","Analyte","Value" and CR LF.
inline constexpr std::string_view kCsvHeaderLine =
    "\"StartTime\",\"StopTime\",\"SampleLocation\",\"Analyte\",\"Value\"\r\n";

// One data line: the slot date ("yyyy/m/d h:nn") as start and stop time, location, test and value, CR LF.
std::string CsvDataLine(DateTime slot, std::string_view location, std::string_view test,
                        std::string_view value);

// The output files one import run has started. With overwrite on, a file is emptied only the first time the
// run opens it, so that facilities sharing a file name keep each other's lines.
class CsvOutputRun {
 public:
  // True the first time the run opens `full_name`.
  bool FirstOpen(const std::string& full_name) { return opened_.insert(full_name).second; }

 private:
  std::set<std::string> opened_;
};

}  // namespace k27305
