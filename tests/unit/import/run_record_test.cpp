/*
 * Checks the run record log. RunRecordJson writes one run's times, outcome and statistics as a
 * single JSON line, and ParseRunRecord reads it back, giving an error text when it cannot. The
 * record file functions append lines, read them back, and trim records started before a cut-off.
 * SampleRecord fills the counters with nonzero values and two facilities, so the round trip has
 * data to lose.
 */
#include "import/run_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/run_record_file.h"
#include "support/temp_folder.h"

namespace k27305 {
namespace {

RunRecord SampleRecord() {
  RunRecord record;
  record.started = DateTime::FromParts(2026, 3, 8, 6, 0, 12);
  record.ended = DateTime::FromParts(2026, 3, 8, 6, 1, 2);
  record.duration_seconds = 50.25;
  record.front_end = "service";
  record.outcome = "failed";
  record.reason = "Import terminated with error(s).";
  ImportStatistics& s = record.statistics;
  s.read_records = 40;
  s.logical_writes = 30;
  s.physical_writes = 28;
  s.skipped_writes = 3;
  s.source_failures = 1;
  s.target_failures = 2;
  s.values_written = 20;
  s.comments_written = 8;
  s.logbook_entries_written = 4;
  s.bench_samples_written = 1;
  s.skipped_lock_date = 2;
  s.skipped_approval = 1;
  s.skipped_dont_overwrite = 5;
  s.records_unmatched = 6;
  // FAC2 has an empty start time, which must be written and read back without changing the line.
  s.facilities = {
      {"FAC1", DateTime::FromParts(2026, 3, 7), DateTime::FromParts(2026, 3, 8, 6), "imported", 25},
      {"FAC2", {}, DateTime::FromParts(2026, 3, 8, 6), "refused: lock date", 0}};
  return record;
}

TEST(RunRecord, OneJsonLineThatReadsBack) {
  const RunRecord record = SampleRecord();
  const std::string line = RunRecordJson(record);
  // The line holds no newline, because each line of the file is one record.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // The line must begin with started, then ended, in yyyy-mm-ddThh:mm:ss form.
  EXPECT_EQ(line.rfind("{\"started\":\"2026-03-08T06:00:12\",\"ended\":\"2026-03-08T06:01:02\",", 0), 0u)
      << line;
  EXPECT_NE(
      line.find("\"skipped\":{\"lock_date\":2,\"approval_level\":1,\"dont_overwrite\":5,\"no_match\":6}"),
      std::string::npos)
      << line;
  // RecordLineStarted must get the same start time straight from the raw line.
  EXPECT_EQ(RecordLineStarted(line), record.started);

  const std::optional<RunRecord> read = ParseRunRecord(line);
  ASSERT_TRUE(read.has_value());
  // Writing the parsed record again must give the identical line, so no field is lost or changed
  // by reading.
  EXPECT_EQ(RunRecordJson(*read), line);
  EXPECT_TRUE(read->Failed());
  // Failed() and ErrorCount() work from the parsed fields, so they also have to survive the round
  // trip.
  EXPECT_EQ(read->ErrorCount(), 4);
}

TEST(RunRecord, LinesThatAreNoRecordSayWhy) {
  std::string error;
  // A truncated line is reported as not JSON, while valid JSON without a started field gets its
  // own message, so the two failures can be told apart.
  EXPECT_FALSE(ParseRunRecord("{\"started\":\"2026-03-0", &error));
  EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
  EXPECT_FALSE(ParseRunRecord("{\"ended\":\"2026-03-08T06:00:00\"}", &error));
  EXPECT_EQ(error, "no \"started\" time");
}

// Retention removes the records started before the cut-off and keeps the rest, lines it cannot read
// included; a line appended afterwards lands in the file that replaced the old one.
TEST(RunRecord, RetentionTrimsOldLinesAndAppendsGoOn) {
  testing::TempFolder folder;
  const std::string path = folder.File("runs.jsonl");
  RunRecord old_run = SampleRecord();
  old_run.started = DateTime::FromParts(2026, 1, 1);
  RunRecord new_run = SampleRecord();
  ASSERT_TRUE(AppendRecordLine(path, RunRecordJson(old_run)));
  // The line that is no record sits between the two records; it has no start time to compare, and
  // retention keeps it.
  ASSERT_TRUE(AppendRecordLine(path, "not a record"));
  ASSERT_TRUE(AppendRecordLine(path, RunRecordJson(new_run)));

  // Only the January record started before 1 February, so one line goes, and a second trim finds
  // nothing and returns 0.
  EXPECT_EQ(TrimRecordLinesBefore(path, DateTime::FromParts(2026, 2, 1)), 1);
  EXPECT_EQ(TrimRecordLinesBefore(path, DateTime::FromParts(2026, 2, 1)), 0);
  new_run.front_end = "cli";
  ASSERT_TRUE(AppendRecordLine(path, RunRecordJson(new_run)));
  // Three lines remain in file order: the unreadable one, the March record and the new cli record.
  // ReadRunRecords skips the unreadable line and returns two records.
  const std::vector<std::string> lines = ReadRecordLines(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "not a record");
  const std::vector<RunRecord> records = ReadRunRecords(path);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].front_end, "service");
  EXPECT_EQ(records[1].front_end, "cli");
}

}  // namespace
}  // namespace k27305
