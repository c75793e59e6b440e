/*
 * Maps one-character variable type codes to their reading frequency. Each table row has a
 * frequency name, readings per day, the value table name and three codes: parameter, calculated
 * and text. Frequency lookups find a code in any of the three code columns, and an unknown code or
 * one of any other length falls back to the first row, "Day". The kind tests use fixed code
 * strings that repeat the three code columns.
 */
#include "util/variable_types.h"

#include <array>

namespace k27305 {
namespace {

// The kind strings in VarTypeIsParameter, VarTypeIsCalculated and VarTypeIsText list these three
// code columns in the same order, so a changed code must be changed in both places.
constexpr std::array<VarTypeFrequency, 8> kFrequencies = {{
    {"Day", 1, "DATATBL", 'P', 'C', 'T'},
    {"4 Hours", 6, "DATADD4", '4', 'G', 'E'},
    {"Hour", 24, "DATADDH", 'H', 'N', 'B'},
    {"30 Minutes", 48, "DATADD3", '3', 'W', 'Q'},
    {"15 Minutes", 96, "DATADDF", 'F', 'V', 'X'},
    {"5 Minutes", 288, "DATADD5", '5', 'Y', 'R'},
    {"Minute", 1440, "DATADD1", '1', 'S', 'A'},
    {"Second", 86400, "DATADDX", '9', '0', '8'},
}};

const VarTypeFrequency& Default() { return kFrequencies[0]; }

// Matches by frequency name, so a code from any of the three columns answers true for its row.
bool IsOf(std::string_view code, std::string_view name) {
  const VarTypeFrequency* f = FindVarTypeFrequency(code);
  return f != nullptr && f->name == name;
}

// The size check rejects empty and longer codes before code[0] is read.
bool IsOneOf(std::string_view code, std::string_view codes) {
  return code.size() == 1 && codes.find(code[0]) != std::string_view::npos;
}

}  // namespace

std::span<const VarTypeFrequency> VarTypeFrequencies() { return kFrequencies; }

const VarTypeFrequency* FindVarTypeFrequency(std::string_view code) {
  if (code.size() != 1) return nullptr;
  for (const auto& f : kFrequencies) {
    if (code[0] == f.parameter_code || code[0] == f.calculated_code || code[0] == f.text_code) return &f;
  }
  return nullptr;
}

bool VarTypeIsDay(std::string_view code) { return IsOf(code, "Day"); }
bool VarTypeIs4Hours(std::string_view code) { return IsOf(code, "4 Hours"); }
bool VarTypeIsHour(std::string_view code) { return IsOf(code, "Hour"); }
bool VarTypeIs30Minutes(std::string_view code) { return IsOf(code, "30 Minutes"); }
bool VarTypeIs15Minutes(std::string_view code) { return IsOf(code, "15 Minutes"); }
bool VarTypeIs5Minutes(std::string_view code) { return IsOf(code, "5 Minutes"); }
bool VarTypeIsMinute(std::string_view code) { return IsOf(code, "Minute"); }
bool VarTypeIsSecond(std::string_view code) { return IsOf(code, "Second"); }

bool VarTypeIsParameter(std::string_view code) { return IsOneOf(code, "P4H3F519"); }
bool VarTypeIsCalculated(std::string_view code) { return IsOneOf(code, "CGNWVYS0"); }
bool VarTypeIsText(std::string_view code) { return IsOneOf(code, "TEBQXRA8"); }

// Anything neither text nor calculated, unknown codes included, counts as "Parameter".
std::string VarTypeKindName(std::string_view code) {
  if (VarTypeIsText(code)) return "Text Parameter";
  if (VarTypeIsCalculated(code)) return "Calculated";
  return "Parameter";
}

std::string VarTypeFrequencyName(std::string_view code) {
  const VarTypeFrequency* f = FindVarTypeFrequency(code);
  // An unknown code names the "Day" row.
  return std::string((f != nullptr ? *f : Default()).name);
}

std::string VarTypeValueTable(std::string_view code) {
  const VarTypeFrequency* f = FindVarTypeFrequency(code);
  return std::string((f != nullptr ? *f : Default()).value_table);
}

int VarTypeReadingsPerDay(std::string_view code) {
  const VarTypeFrequency* f = FindVarTypeFrequency(code);
  return (f != nullptr ? *f : Default()).readings_per_day;
}

// Returns the parameter code for a frequency. 1 (Day) and 86400 (Second) have no case and, like
// any other count, give "Z", which no table row holds.
std::string ParameterCodeForReadingsPerDay(int readings_per_day) {
  switch (readings_per_day) {
    case 24:
      return "H";
    case 96:
      return "F";
    case 1440:
      return "1";
    case 288:
      return "5";
    case 48:
      return "3";
    case 6:
      return "4";
    default:
      return "Z";
  }
}

}  // namespace k27305
