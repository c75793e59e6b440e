#pragma once
// A program run to its end, timed: wall clock, its own processor time and its peak resident memory.

#include "support/run_program.h"

namespace k27305::bench {

struct MeasuredRun {
  testing::ProgramResult result;
  double wall_seconds = 0;
  double cpu_seconds = 0;  // user and system time of the program (and of children it waited for)
  double peak_rss_mb = 0;
};

// Throws std::runtime_error when the program cannot be started.
MeasuredRun RunMeasured(const testing::ProgramRun& run);

}  // namespace k27305::bench
