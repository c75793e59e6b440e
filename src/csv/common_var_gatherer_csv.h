#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "target/common_var_gatherer.h"

namespace k27305 {

// One variable of the variable input file.
struct CsvVariable {
  std::string location;
  std::string test;
  std::string ud1;
  std::string decimals;  // decimal places as written in the file; checked to be a count a variable can carry
  std::string vartype;   // variable type letter
};

// The facility every variable of the variable input file belongs to.
inline constexpr std::string_view kCsvFacility = "CSVLIMS";

// The variables to fill when the list comes from a CSV file instead of the Tessary catalogue. Each variable
// is shown as its five fields joined by ";" (a "," inside a field held as "*!*"). The collector properties
// and the last-run object travel in an embedded gatherer, so that the driver's date-range choice works on it.
class CommonVarGathererCSV {
 public:
  // Reads "CSV\CSV_IN_PATH" followed directly by "CSV\CSV_IN_FILENAME".
  bool ReadVariableFile();
  // Reads the variable file `path`: a header line, then one variable per line (location, test, user key 1,
  // decimal places, type letter). Empty lines are skipped; a line with another number of fields or with
  // decimal places out of range is reported with its line number and skipped. False when
  // the file is missing or holds no line after the header.
  bool ReadVariableFile(const std::string& path);
  // Adds one variable text ("location;test;ud1;decimals;type") to a facility (upper-cased). False when the
  // text does not hold five fields.
  bool ADHOCAddVariable(std::string_view FacilityID, std::string_view VarData);
  void Clear();

  int TotalFacility() const { return static_cast<int>(facilities_.size()); }
  int TotalVariable() const;

  void MoveFirst();
  void MoveNext_Facility();
  void MoveNext_Variable();
  bool EOF_Facility() const;
  bool EOF_Variable() const;
  std::string Current_Facility() const;
  // The variable text with "*!*" for commas; empty when the cursor is not on a variable.
  std::string Current_Variable() const;
  // The variable at the cursor; nullptr when the cursor is not on one.
  const CsvVariable* Current_Fields() const;

  // Collector properties (CopyCollectorInfo) and the last-run object.
  CommonVarGatherer& Collector() { return collector_; }
  const CommonVarGatherer& Collector() const { return collector_; }
  void CopyCollectorInfo(const CommonVarGatherer& x) { collector_.CopyCollectorInfo(x); }
  const std::string& CollectorName() const { return collector_.CollectorName(); }

 private:
  struct Facility {
    std::string id;
    std::vector<CsvVariable> variables;
  };
  void Add(std::string_view facility, CsvVariable variable);

  std::vector<Facility> facilities_;
  std::size_t facility_cursor_ = 0;
  std::size_t variable_cursor_ = 0;
  CommonVarGatherer collector_;
};

// The variable as held: its five fields joined by ";", each "," written as "*!*".
std::string CsvVariableText(const CsvVariable& variable);
// The held text with "*!*" turned back into ",".
std::string CsvVariableShown(std::string_view text);

// The fields of one line of the variable file: quoted fields when the line holds quote-comma-quote (the
// sequence separates fields, commas inside fields are kept), otherwise every comma separates; quotes are
// dropped either way.
std::vector<std::string> SplitCsvVariableLine(std::string_view line);

// The variable of a file line, or why the line cannot be one.
struct CsvVariableLine {
  std::optional<CsvVariable> variable;
  std::string error;
};
CsvVariableLine ParseCsvVariableLine(std::string_view line);

}  // namespace k27305
