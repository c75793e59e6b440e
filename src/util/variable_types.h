#pragma once

#include <span>
#include <string>
#include <string_view>

namespace k27305 {

// One storage interval of the target database: its name, readings per day, value table and the one-letter
// variable type codes of its three kinds.
struct VarTypeFrequency {
  std::string_view name;
  int readings_per_day;
  std::string_view value_table;
  char parameter_code;
  char calculated_code;
  char text_code;
};

// Every interval, from "Day" to "Second".
std::span<const VarTypeFrequency> VarTypeFrequencies();

// The interval of a variable type code (exactly one character, case-sensitive), or nullptr.
const VarTypeFrequency* FindVarTypeFrequency(std::string_view code);

bool VarTypeIsDay(std::string_view code);
bool VarTypeIs4Hours(std::string_view code);
bool VarTypeIsHour(std::string_view code);
bool VarTypeIs30Minutes(std::string_view code);
bool VarTypeIs15Minutes(std::string_view code);
bool VarTypeIs5Minutes(std::string_view code);
bool VarTypeIsMinute(std::string_view code);
bool VarTypeIsSecond(std::string_view code);

bool VarTypeIsParameter(std::string_view code);   // "P4H3F519"
bool VarTypeIsCalculated(std::string_view code);  // "CGNWVYS0"
bool VarTypeIsText(std::string_view code);        // "TEBQXRA8"

// "Parameter", "Text Parameter" or "Calculated"; "Parameter" for an unknown code.
std::string VarTypeKindName(std::string_view code);
// "Day", "4 Hours", ... "Second"; "Day" for an unknown code.
std::string VarTypeFrequencyName(std::string_view code);
// "DATATBL", "DATADD4", ... "DATADDX"; "DATATBL" for an unknown code.
std::string VarTypeValueTable(std::string_view code);
// 1, 6, 24, 48, 96, 288, 1440 or 86400; 1 for an unknown code.
int VarTypeReadingsPerDay(std::string_view code);

// The parameter code of the sub-daily intervals from 4 hours to 1 minute ("4", "H", "3", "F", "5", "1");
// "Z" for any other number, including 1 and 86400.
std::string ParameterCodeForReadingsPerDay(int readings_per_day);

}  // namespace k27305
