#include "import/run_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/run_record_file.h"
#include "operations_fixture.h"
#include "support/temp_folder.h"

namespace k27305::testing {
namespace {

using RunRecords = Operations;

// The run record of an import holds the counts of the run's own statistics block.
TEST_P(RunRecords, TheRecordHoldsTheCountsOfTheStatisticsBlock) {
  ClearValues();
  const auto folder = Folder();
  const ProgramResult result = Import(*folder);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // Standard output is no terminal here: no progress line.
  EXPECT_EQ(result.out.find('\r'), std::string::npos);

  const std::vector<RunRecord> records = ReadRunRecords(folder->Path() + "/log/runs.jsonl");
  ASSERT_EQ(records.size(), 1u);
  const RunRecord& record = records.front();
  const ImportStatistics& stats = record.statistics;
  std::map<std::string, std::string> block = StatisticsBlock(result.out);
  EXPECT_EQ(block["# of Logical Write Transactions"], std::to_string(stats.logical_writes));
  EXPECT_EQ(block["# of Physical Write Transactions"], std::to_string(stats.physical_writes));
  EXPECT_EQ(block["# of Skipped Write Transactions"], std::to_string(stats.skipped_writes));
  EXPECT_EQ(block["# of Source Connection Failures"], std::to_string(stats.source_failures));
  EXPECT_EQ(block["# of Target Connection Failures"], std::to_string(stats.target_failures));
  EXPECT_EQ(block["# Read Total Records"], std::to_string(stats.read_records));
  EXPECT_GT(stats.logical_writes, 0);
  EXPECT_EQ(stats.values_written + stats.comments_written, stats.physical_writes);
  EXPECT_GT(stats.logbook_entries_written, 0);
  EXPECT_EQ(record.front_end, "cli");
  EXPECT_FALSE(record.test_mode);
  EXPECT_EQ(record.outcome, "imported");
  EXPECT_LE(record.started, record.ended);
  ASSERT_EQ(stats.facilities.size(), 2u);
  for (const FacilityRunWindow& window : stats.facilities) {
    EXPECT_EQ(window.outcome, "imported") << window.facility;
    EXPECT_EQ(window.start, DateTime::FromParts(2024, 3, 9)) << window.facility;
    EXPECT_EQ(window.end, DateTime::FromParts(2024, 3, 12)) << window.facility;
    EXPECT_GT(window.records_read, 0) << window.facility;
  }

  // A second run appends its own line; the same values again count the same logical writes.
  const ProgramResult again = Import(*folder, {"--test"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  const std::vector<std::string> lines = ReadRecordLines(folder->Path() + "/log/runs.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("\"mode\":\"test\""), std::string::npos) << lines[1];
}

// On a terminal the import shows a live progress line that is redrawn in place and cleared before each
// activity line; --quiet leaves it out. The log file never holds it.
TEST_P(RunRecords, ATerminalShowsALiveProgressLine) {
  const auto folder = Folder();
  for (const bool quiet : {false, true}) {
    ProgramRun run = folder->Run(kCliBinary, {});
    std::string command = BuiltBinary(kCliBinary) + " import --test";
    for (const std::string& arg : kTenantWindow) command += " " + arg;
    if (quiet) command += " --quiet";
    run.args = {"-qefc", command, "/dev/null"};
    run.path = "/usr/bin/script";
    const ProgramResult result = RunProgram(run);
    ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("Session Statistics :"), std::string::npos) << result.out;
    const std::size_t progress = result.out.find("\r\033[Kfacility 1 of 2 FAC1 | records ");
    if (quiet) {
      EXPECT_EQ(result.out.find("\033[K"), std::string::npos);
      continue;
    }
    ASSERT_NE(progress, std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\r\033[Kfacility 2 of 2 FAC2 | records "), std::string::npos);
    EXPECT_NE(result.out.find("\r\033[Kfacility 2 of 2 FAC2 | reading the source | "), std::string::npos);
    EXPECT_NE(result.out.find(" values written | "), std::string::npos);
    // The line is cleared before the activity line that follows it is printed.
    const std::size_t cleared = result.out.find("\r\033[K", progress + 1);
    ASSERT_NE(cleared, std::string::npos);
    EXPECT_EQ(result.out.substr(progress, cleared - progress).find('\n'), std::string::npos);
  }
  for (const std::string& file : folder->LogFiles()) {
    EXPECT_EQ(ReadWholeFile(file).find("values written |"), std::string::npos) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, RunRecords, ::testing::Values(DbLayout::SqlServer, DbLayout::Oracle),
                         LayoutName);

}  // namespace
}  // namespace k27305::testing
