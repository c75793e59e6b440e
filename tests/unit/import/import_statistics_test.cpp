/*
 * Checks the session statistics block: counters are set directly, read timings are added with
 * AddReadStatistics, and SessionStatisticsLines renders ten fixed-width lines for a given elapsed
 * time.
 */
#include <gtest/gtest.h>

#include "import/import_statistics.h"

namespace k27305 {
namespace {

TEST(ImportStatistics, SessionStatisticsBlock) {
  ImportStatistics stats;
  stats.logical_writes = 3;
  stats.physical_writes = 2;
  stats.skipped_writes = 1;
  stats.source_failures = 1;
  stats.AddReadStatistics(0.5, 10);
  stats.AddReadStatistics(0.0, 5);  // too fast to measure: counts as 0.00001 s
  // The read rate is total records over summed read time, so 15 / (0.5 + 0.00001) rounds to 30. An
  // elapsed time of 1.5 s shows as 2, and 3 logical writes / 1.5 s gives 2.
  const std::vector<std::string> expected = {
      "Session Statistics :",
      " # of Logical Write Transactions   : \t3",
      " # of Physical Write Transactions  : \t2",
      " # of Skipped Write Transactions   : \t1",
      " # of Source Connection Failures   : \t1",
      " # of Target Connection Failures   : \t0",
      " # Seconds Elapsed                 : \t2",
      " # Read Total Records              : \t15",
      " # Read Records per Second         : \t30",
      " # Write Transactions per Second   : \t2",
  };
  EXPECT_EQ(stats.SessionStatisticsLines(1.5), expected);
}

// With no reads and zero elapsed time, every rate must print 0 rather than the result of a
// division by zero.
TEST(ImportStatistics, NothingMeasuredStillGivesFiniteRates) {
  const auto lines = ImportStatistics{}.SessionStatisticsLines(0);
  EXPECT_EQ(lines[6], " # Seconds Elapsed                 : \t0");
  EXPECT_EQ(lines[8], " # Read Records per Second         : \t0");
  EXPECT_EQ(lines[9], " # Write Transactions per Second   : \t0");
}

}  // namespace
}  // namespace k27305
