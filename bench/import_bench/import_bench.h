#pragma once
// The import benchmark: imports of the bench workload by the command line, as a user runs them, against the
// stand-ins, beside the bare cost of what they sent (the same statements and requests replayed without the
// program) and the floor (only the statements that changed rows), once per durability of the database.
//
// What the imports send is captured once, in a run of its own with the server's statement log on; the timed
// runs and the replays run with it off, so that logging weighs on neither side.

#include <string>
#include <vector>

#include "import_bench/bench_world.h"
#include "import_bench/figures.h"
#include "support/bench_workload.h"
#include "support/nimbra_sim.h"

namespace k27305::bench {

struct BenchOptions {
  int scale = 1;   // multiplies the workload's days
  int days = 31;   // at scale 1
  int rounds = 3;  // the table shows each figure's median
  std::string work_folder;
  std::string program;  // the k27305 binary to measure
};

class ImportBench {
 public:
  explicit ImportBench(BenchOptions options);
  BenchReport Run();

 private:
  // One import of a round: what it is called, and the value of OPTIONS\SKIP_UNCHANGED_VALUES it runs with.
  struct ImportKind {
    std::string name;
    std::string skip_unchanged;
  };
  // What an import sent, kept in files for the replays, and what it is made of.
  struct Capture {
    bool available = false;  // false: the program cannot run this import
    std::string statements;
    std::string requests;
    std::string changing;  // positions of the statements that changed rows, written by the bare replay
    ImportFigures counts;  // statements, by kind, and HTTP requests
  };

  void CaptureImports();
  std::vector<ImportFigures> Round(Durability durability, int round);
  // Runs one import with the command line; throws std::runtime_error when it fails.
  struct ImportRun;
  ImportRun RunImport(const BenchProgramFolder& folder, const std::string& name) const;
  ImportFigures MeasureImport(const BenchDatabase& db, const BenchProgramFolder& folder,
                              std::size_t kind) const;
  void AddReplays(Durability durability, std::vector<ImportFigures>& figures) const;

  BenchOptions options_;
  testing::BenchWorkload workload_;
  std::vector<ImportKind> kinds_;
  std::vector<Capture> captures_;
  testing::NimbraSim sim_;
  std::string client_secret_;
};

}  // namespace k27305::bench
