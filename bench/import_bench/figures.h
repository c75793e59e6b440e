#pragma once
// The benchmark's figures: one set per import and round, their medians, the printed table and results.json.

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace k27305::bench {

// Named figures of one import, in the order of kFigureNames, and its statements by kind.
struct ImportFigures {
  std::map<std::string, double> values;
  std::map<std::string, double> statements_by_kind;
};

// The figures results.json holds for every import, in order.
const std::vector<std::string>& FigureNames();

// Each figure's median over the rounds (the mean of the middle two for an even count).
ImportFigures Median(const std::vector<ImportFigures>& rounds);

struct BenchReport {
  int scale = 1;
  int days = 0;
  int rounds = 0;
  // durability -> import -> medians, in the order they ran
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, ImportFigures>>>> durabilities;
};

void PrintTable(const BenchReport& report, std::ostream& out);
std::string ResultsJson(const BenchReport& report);

}  // namespace k27305::bench
