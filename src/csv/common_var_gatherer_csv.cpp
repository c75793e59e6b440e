/*
 * Reads the list of variables to import from a CSV file and lets callers walk it facility by
 * facility. ReadVariableFile splits the file into lines, skips the header, parses each line into
 * five fields and files the valid ones under the CSV facility. ADHOCAddVariable adds one variable
 * from a semicolon text. Variables are kept per facility in first-seen order, and two cursors step
 * through them: MoveFirst, then MoveNext_Facility and MoveNext_Variable, checked by the EOF
 * methods. CsvVariableText and CsvVariableShown turn a variable into its semicolon text and back,
 * marking commas on the way.
 */
#include "csv/common_var_gatherer_csv.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "log/log_activity.h"
#include "util/decimal_places.h"
#include "util/process_flags.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr std::size_t kFieldCount = 5;
// Stands for a comma inside a field of a variable's semicolon text; CsvVariableShown and
// ADHOCAddVariable turn it back into a comma.
constexpr std::string_view kCommaMark = "*!*";

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// Always yields at least one piece: text without the separator gives the whole text, and a
// trailing separator gives a final empty piece.
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, start)) {
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string WithoutQuotes(std::string_view text) {
  std::string out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != '"'; });
  return out;
}

// Lines end with CR LF; a file saved with bare LF reads the same.
std::vector<std::string> FileLines(const std::string& content) {
  // Example: "a\r\nb\r\n" splits into "a\r", "b\r" and "". The CRs are dropped, then the empty
  // last piece, leaving "a" and "b".
  std::vector<std::string> lines = Split(content, "\n");
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

std::string CsvVariableText(const CsvVariable& variable) {
  const std::string* fields[] = {&variable.location, &variable.test, &variable.ud1, &variable.decimals,
                                 &variable.vartype};
  std::string text;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (i > 0) text += ';';
    text += ReplaceAll(*fields[i], ",", kCommaMark);
  }
  return text;
}

std::string CsvVariableShown(std::string_view text) { return ReplaceAll(text, kCommaMark, ","); }

// Quoted fields are split on "," between quotes, so commas inside a field survive. For example
// "L1","T,1","","2","N" gives L1, T,1, empty, 2 and N once the outer quotes are stripped. A line
// without that pattern has all its quotes removed and is split on every comma.
std::vector<std::string> SplitCsvVariableLine(std::string_view line) {
  std::vector<std::string> fields =
      line.find("\",\"") != std::string_view::npos ? Split(line, "\",\"") : Split(WithoutQuotes(line), ",");
  for (std::string& field : fields) field = WithoutQuotes(field);
  return fields;
}

CsvVariableLine ParseCsvVariableLine(std::string_view line) {
  const std::vector<std::string> fields = SplitCsvVariableLine(line);
  if (fields.size() != kFieldCount) {
    return {std::nullopt, "expected 5 fields (location, test, key 1, decimal places, type), found " +
                              std::to_string(fields.size())};
  }
  // The decimal places must be accepted by ReadDecimalPlaces; the other four fields are taken as
  // they are.
  if (!ReadDecimalPlaces(fields[3])) {
    return {std::nullopt, "the decimal places \"" + fields[3] + "\" are not " + DecimalPlacesRangeText()};
  }
  return {CsvVariable{fields[0], fields[1], fields[2], fields[3], fields[4]}, {}};
}

bool CommonVarGathererCSV::ReadVariableFile() {
  return ReadVariableFile(AppFlags().CsvInPath + AppFlags().CsvInFileName);
}

bool CommonVarGathererCSV::ReadVariableFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    LogActivity("Importfile '" + path + "' Does not exist!", 0);
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  if (!file) {
    LogActivity("Importfile '" + path + "' cannot be read.", 0);
    return false;
  }
  const std::vector<std::string> lines = FileLines(content.str());
  if (lines.size() < 2) {
    LogActivity("Importfile '" + path + "' does not contain any variables!", 0);
    return false;
  }
  // The list is cleared only once the file is known to hold more than a header line, so a missing,
  // unreadable or empty file keeps the earlier variables.
  Clear();
  facilities_.push_back({std::string(kCsvFacility), {}});
  for (std::size_t index = 1; index < lines.size(); ++index) {
    if (lines[index].empty()) continue;
    CsvVariableLine parsed = ParseCsvVariableLine(lines[index]);
    if (!parsed.variable) {
      LogActivity("Importfile '" + path + "' line " + std::to_string(index + 1) + ": " + parsed.error +
                      "; the line is skipped.",
                  0);
      continue;
    }
    Add(kCsvFacility, std::move(*parsed.variable));
  }
  return true;
}

bool CommonVarGathererCSV::ADHOCAddVariable(std::string_view FacilityID, std::string_view VarData) {
  std::vector<std::string> fields = Split(VarData, ";");
  if (fields.size() != kFieldCount) return false;
  for (std::string& field : fields) field = CsvVariableShown(field);
  Add(FacilityID, CsvVariable{fields[0], fields[1], fields[2], fields[3], fields[4]});
  return true;
}

void CommonVarGathererCSV::Add(std::string_view facility, CsvVariable variable) {
  // Facility ids are stored and compared after UpperAscii, so two spellings it maps alike share
  // one entry.
  const std::string id = UpperAscii(facility);
  auto it =
      std::find_if(facilities_.begin(), facilities_.end(), [&](const Facility& f) { return f.id == id; });
  if (it == facilities_.end()) it = facilities_.insert(facilities_.end(), Facility{id, {}});
  it->variables.push_back(std::move(variable));
}

void CommonVarGathererCSV::Clear() {
  facilities_.clear();
  facility_cursor_ = 0;
  variable_cursor_ = 0;
}

int CommonVarGathererCSV::TotalVariable() const {
  std::size_t total = 0;
  for (const Facility& facility : facilities_) total += facility.variables.size();
  return static_cast<int>(total);
}

void CommonVarGathererCSV::MoveFirst() {
  facility_cursor_ = 0;
  variable_cursor_ = 0;
}

void CommonVarGathererCSV::MoveNext_Facility() {
  ++facility_cursor_;
  variable_cursor_ = 0;
}

void CommonVarGathererCSV::MoveNext_Variable() { ++variable_cursor_; }

bool CommonVarGathererCSV::EOF_Facility() const { return facility_cursor_ >= facilities_.size(); }

bool CommonVarGathererCSV::EOF_Variable() const {
  // EOF_Facility is checked first, so the facility index is valid before it is used.
  return EOF_Facility() || variable_cursor_ >= facilities_[facility_cursor_].variables.size();
}

std::string CommonVarGathererCSV::Current_Facility() const {
  return EOF_Facility() ? std::string() : facilities_[facility_cursor_].id;
}

const CsvVariable* CommonVarGathererCSV::Current_Fields() const {
  // The pointer points into the facility's vector and becomes invalid when Add or Clear changes
  // that vector.
  return EOF_Variable() ? nullptr : &facilities_[facility_cursor_].variables[variable_cursor_];
}

std::string CommonVarGathererCSV::Current_Variable() const {
  const CsvVariable* variable = Current_Fields();
  return variable ? CsvVariableText(*variable) : std::string();
}

}  // namespace k27305
