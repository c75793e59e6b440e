// import-bench: what `make bench` runs. Imports the bench workload with the command line against the
// stand-ins and measures them beside the bare cost of what they sent; prints one table and writes the figures
// as JSON.
//
//   import-bench --out FILE
//
// BENCH_SCALE=1|2|4 multiplies the workload's 31 days (BENCH_DAYS changes them, for a quick try),
// BENCH_ROUNDS (default 3) sets the rounds whose median each figure shows.

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "import_bench/bench_world.h"
#include "import_bench/import_bench.h"
#include "support/temp_folder.h"

namespace {

int PositiveFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  const int value = std::atoi(text);
  if (value < 1)
    throw std::runtime_error(std::string(name) + " must be a positive whole number, not '" + text + "'");
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc != 3 || std::string(argv[1]) != "--out") {
      std::cerr << "usage: import-bench --out FILE\n";
      return 2;
    }
    const std::filesystem::path out = argv[2];
    k27305::testing::TempFolder work("k27305-import-bench");
    k27305::bench::BenchOptions options;
    options.scale = PositiveFromEnvironment("BENCH_SCALE", 1);
    options.rounds = PositiveFromEnvironment("BENCH_ROUNDS", 3);
    options.days = PositiveFromEnvironment("BENCH_DAYS", 31);
    const char* program = std::getenv("BENCH_PROGRAM");
    options.program = program != nullptr && *program != '\0' ? program : k27305::bench::K27305Binary();
    options.work_folder = work.Path();
    k27305::bench::ImportBench bench(options);
    const k27305::bench::BenchReport report = bench.Run();
    k27305::bench::PrintTable(report, std::cout);
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path());
    k27305::testing::WriteWholeFile(out.string(), k27305::bench::ResultsJson(report));
    std::cout << "Figures written to " << out.string() << '\n';
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "import-bench: " << error.what() << '\n';
    return 1;
  }
}
