/*
 * Holds the benchmark's list of figure names and turns the per-round ImportFigures into reports.
 * Median combines rounds name by name over FigureNames and StatementKinds, so only listed names
 * are kept. PrintTable prints a fixed subset of the figures per durability and import. ResultsJson
 * writes every listed figure and kind in list order. A figure missing from a map reads as 0
 * throughout.
 */
#include "import_bench/figures.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "capture/statement_kinds.h"

namespace k27305::bench {
namespace {

std::string Number(double value) {
  char text[64];
  // %.6g keeps six significant digits, so 1234567.8 is written as 1.23457e+06.
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Takes a copy so sorting leaves the caller's data alone. For {3, 1, 2, 10}: sorted 1, 2, 3, 10,
// middle = 2, result (2 + 3) / 2 = 2.5. Empty input gives 0.
double MedianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// An absent name gives 0, so a figure a round never set enters the median as 0.
double Get(const std::map<std::string, double>& values, const std::string& name) {
  const auto found = values.find(name);
  return found == values.end() ? 0.0 : found->second;
}

}  // namespace

const std::vector<std::string>& FigureNames() {
  // This order is the order of each import's figures in results.json.
  static const std::vector<std::string> names = {
      "wall_s",        "program_cpu_s",  "server_cpu_s",        "values_per_s", "round_trips_per_value",
      "bare_s",        "floor_s",        "overhead_ratio",      "floor_ratio",  "log_bytes_per_value",
      "peak_rss_mb",   "logical_writes", "physical_writes",     "statements",   "source_records",
      "http_requests", "raw_answer_mb",  "peak_rss_per_answer", "bare_sql_s",   "bare_http_s",
      "floor_sql_s",   "floor_grouped_sql_s", "replay_errors"};
  return names;
}

ImportFigures Median(const std::vector<ImportFigures>& rounds) {
  ImportFigures median;
  for (const std::string& name : FigureNames()) {
    std::vector<double> values;
    // Every round contributes exactly one value per name, so all medians are over the same count.
    for (const ImportFigures& round : rounds) values.push_back(Get(round.values, name));
    median.values[name] = MedianOf(values);
  }
  for (const std::string& kind : StatementKinds()) {
    std::vector<double> counts;
    for (const ImportFigures& round : rounds) counts.push_back(Get(round.statements_by_kind, kind));
    median.statements_by_kind[kind] = MedianOf(counts);
  }
  return median;
}

void PrintTable(const BenchReport& report, std::ostream& out) {
  out << "Import benchmark: scale " << report.scale << " (" << report.days << " days), median of "
      << report.rounds << " round(s)\n";
  // Column widths line up the header labels with the number formats used for each row below.
  const char* header = "%-10s %-22s %7s %7s %7s %8s %6s %7s %7s %8s %6s %7s %7s\n";
  char line[256];
  // snprintf cuts anything beyond 255 characters, so a very long import name shortens the row
  // instead of overflowing the buffer.
  std::snprintf(line, sizeof line, header, "durability", "import", "wall_s", "cpu_s", "srv_cpu", "values/s",
                "rt/val", "bare_s", "floor_s", "overhead", "floor", "log_B/v", "rss_MB");
  out << line;
  // Durabilities come first, then imports within each, both in the order they ran.
  for (const auto& [durability, imports] : report.durabilities) {
    for (const auto& [name, figures] : imports) {
      const auto v = [&](const char* figure) { return Get(figures.values, figure); };
      std::snprintf(line, sizeof line,
                    "%-10s %-22s %7.1f %7.1f %7.1f %8.0f %6.2f %7.1f %7.1f %8.2f %6.2f %7.0f %7.1f\n",
                    durability.c_str(), name.c_str(), v("wall_s"), v("program_cpu_s"), v("server_cpu_s"),
                    v("values_per_s"), v("round_trips_per_value"), v("bare_s"), v("floor_s"),
                    v("overhead_ratio"), v("floor_ratio"), v("log_bytes_per_value"), v("peak_rss_mb"));
      out << line;
    }
  }
}

std::string ResultsJson(const BenchReport& report) {
  std::ostringstream json;
  json << "{\n  \"scale\": " << report.scale << ",\n  \"days\": " << report.days
       << ",\n  \"rounds\": " << report.rounds;
  for (const auto& [durability, imports] : report.durabilities) {
    json << ",\n  \"" << durability << "\": {";
    bool first_import = true;
    for (const auto& [name, figures] : imports) {
      // A comma goes before every import but the first, which keeps the object valid JSON.
      json << (first_import ? "" : ",") << "\n    \"" << name << "\": {";
      first_import = false;
      for (const std::string& figure : FigureNames()) {
        // Every figure line may end with a comma because "statements_by_kind" always follows it.
        json << "\n      \"" << figure << "\": " << Number(Get(figures.values, figure)) << ",";
      }
      json << "\n      \"statements_by_kind\": {";
      bool first_kind = true;
      for (const std::string& kind : StatementKinds()) {
        json << (first_kind ? "" : ", ") << "\"" << kind
             << "\": " << Number(Get(figures.statements_by_kind, kind));
        first_kind = false;
      }
      // Closes the kinds object, then the import's object.
      json << "}\n    }";
    }
    json << "\n  }";
  }
  json << "\n}\n";
  return json.str();
}

}  // namespace k27305::bench
