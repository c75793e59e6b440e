/*
 * Checks the tables behind one-character variable type codes: each code's kind, sampling
 * frequency, value table and readings per day, the matching predicates, the fallback for unknown
 * codes, and the reverse lookup from readings per day to a parameter code.
 */
#include "util/variable_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace k27305 {
namespace {

using Predicate = bool (*)(std::string_view);

TEST(VariableTypes, EachCodeNamesKindAndFrequency) {
  struct Case {
    const char* code;
    const char* kind;
    const char* frequency;
    const char* table;
    int readings;
  };
  // Readings per day are 86400 seconds divided by the interval: 4 hours gives 6, 30 minutes gives
  // 48 and 5 minutes gives 288.
  const std::vector<Case> cases = {
      {"P", "Parameter", "Day", "DATATBL", 1},
      {"C", "Calculated", "Day", "DATATBL", 1},
      {"T", "Text Parameter", "Day", "DATATBL", 1},
      {"4", "Parameter", "4 Hours", "DATADD4", 6},
      {"G", "Calculated", "4 Hours", "DATADD4", 6},
      {"E", "Text Parameter", "4 Hours", "DATADD4", 6},
      {"H", "Parameter", "Hour", "DATADDH", 24},
      {"N", "Calculated", "Hour", "DATADDH", 24},
      {"B", "Text Parameter", "Hour", "DATADDH", 24},
      {"3", "Parameter", "30 Minutes", "DATADD3", 48},
      {"W", "Calculated", "30 Minutes", "DATADD3", 48},
      {"Q", "Text Parameter", "30 Minutes", "DATADD3", 48},
      {"F", "Parameter", "15 Minutes", "DATADDF", 96},
      {"V", "Calculated", "15 Minutes", "DATADDF", 96},
      {"X", "Text Parameter", "15 Minutes", "DATADDF", 96},
      {"5", "Parameter", "5 Minutes", "DATADD5", 288},
      {"Y", "Calculated", "5 Minutes", "DATADD5", 288},
      {"R", "Text Parameter", "5 Minutes", "DATADD5", 288},
      {"1", "Parameter", "Minute", "DATADD1", 1440},
      {"S", "Calculated", "Minute", "DATADD1", 1440},
      {"A", "Text Parameter", "Minute", "DATADD1", 1440},
      {"9", "Parameter", "Second", "DATADDX", 86400},
      {"0", "Calculated", "Second", "DATADDX", 86400},
      {"8", "Text Parameter", "Second", "DATADDX", 86400},
  };
  const std::vector<std::pair<const char*, Predicate>> frequency_tests = {
      {"Day", VarTypeIsDay},
      {"4 Hours", VarTypeIs4Hours},
      {"Hour", VarTypeIsHour},
      {"30 Minutes", VarTypeIs30Minutes},
      {"15 Minutes", VarTypeIs15Minutes},
      {"5 Minutes", VarTypeIs5Minutes},
      {"Minute", VarTypeIsMinute},
      {"Second", VarTypeIsSecond},
  };
  const std::vector<std::pair<const char*, Predicate>> kind_tests = {{"Parameter", VarTypeIsParameter},
                                                                     {"Calculated", VarTypeIsCalculated},
                                                                     {"Text Parameter", VarTypeIsText}};
  // For each code exactly one frequency predicate and one kind predicate must be true; the inner
  // loops compare every predicate against the expected names.
  for (const auto& c : cases) {
    EXPECT_EQ(VarTypeKindName(c.code), c.kind) << c.code;
    EXPECT_EQ(VarTypeFrequencyName(c.code), c.frequency) << c.code;
    EXPECT_EQ(VarTypeValueTable(c.code), c.table) << c.code;
    EXPECT_EQ(VarTypeReadingsPerDay(c.code), c.readings) << c.code;
    for (const auto& [name, test] : frequency_tests) {
      EXPECT_EQ(test(c.code), std::string(name) == c.frequency) << c.code << " is " << name;
    }
    for (const auto& [name, test] : kind_tests) {
      EXPECT_EQ(test(c.code), std::string(name) == c.kind) << c.code << " is " << name;
    }
  }
}

TEST(VariableTypes, UnknownCodesFallBackToDailyParameter) {
  // Lowercase letters, empty text, two-character text and a blank all count as unknown.
  for (const char* code : {"Z", "p", "n", "", "PP", " "}) {
    EXPECT_EQ(VarTypeKindName(code), "Parameter") << "'" << code << "'";
    EXPECT_EQ(VarTypeFrequencyName(code), "Day") << "'" << code << "'";
    EXPECT_EQ(VarTypeValueTable(code), "DATATBL") << "'" << code << "'";
    EXPECT_EQ(VarTypeReadingsPerDay(code), 1) << "'" << code << "'";
    // The fallback affects only the names, table and count; the predicates still return false, so
    // an unknown code is not treated as a daily parameter.
    EXPECT_FALSE(VarTypeIsDay(code) || VarTypeIsParameter(code) || VarTypeIsCalculated(code) ||
                 VarTypeIsText(code))
        << "'" << code << "'";
  }
}

TEST(VariableTypes, ParameterCodeForReadingsPerDay) {
  // Only the six sub-daily parameter counts from 6 to 1440 map to a code; every other count
  // listed, including 1 and 86400, gives "Z".
  const std::vector<std::pair<int, const char*>> cases = {
      {24, "H"}, {96, "F"},    {1440, "1"}, {288, "5"}, {48, "3"}, {6, "4"},
      {1, "Z"},  {86400, "Z"}, {0, "Z"},    {-24, "Z"}, {12, "Z"},
  };
  for (const auto& [readings, code] : cases)
    EXPECT_EQ(ParameterCodeForReadingsPerDay(readings), code) << readings;
}

}  // namespace
}  // namespace k27305
