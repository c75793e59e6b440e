/*
 * Tests the retention pass of QENLoggerTXT. LSM_Init sets how many days logs are kept and logs
 * that setting; LSM_Run then deletes files in the log folder whose last-write time is older than
 * that, logs how much it freed, and trims old lines from the run records file. The fixture drives
 * a manual clock, so file ages and the limit of one run per clock hour can be set exactly. A
 * buffer length of 1 makes each logged line readable from the file at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/qen_logger_txt.h"
#include "log/run_record_file.h"
#include "log_files.h"
#include "util/clock.h"

namespace k27305 {
namespace {

using testing_log::FileNames;
using testing_log::ReadLines;
using testing_log::SetLastWriteLocal;
using testing_log::TempFolder;
using testing_log::WriteFile;

class RetentionTest : public ::testing::Test {
 protected:
  // log_ is handed clock_, which is declared before it and so is already built; folder_ comes
  // first, so LogFolder() works here.
  RetentionTest() : log_(clock_) {
    // Setting the path creates the folder, which OldFile relies on when it writes straight into
    // it.
    log_.LogPath(LogFolder());
    log_.BufferLength(1);
    log_.Enabled(true);
  }

  std::string LogFolder() const { return folder_ / "log"; }

  // A file in the log folder last written `days` days before the clock's time.
  void OldFile(const std::string& name, int days, std::size_t bytes = 10) {
    const std::string path = LogFolder() + "/" + name;
    WriteFile(path, bytes);
    // Ages count back from the clock's time rather than the system time, so an eight-day-old file
    // stays eight days old however long the test runs.
    SetLastWriteLocal(path, clock_.Now().AddDays(-days));
  }

  std::vector<std::string> Lines() { return ReadLines(log_.CurrentFileName()); }

  TempFolder folder_;
  ManualClock clock_{DateTime::FromParts(2026, 3, 10, 10, 30, 0)};
  QENLoggerTXT log_;
};

TEST_F(RetentionTest, RemovesFilesOlderThanKeepDaysAndReportsFreedSpace) {
  // 1535000 + 1000 bytes = 1536000 bytes, which is 1500 kB and shows as "1,500.00" in the summary;
  // age alone decides, so the .txt file goes too, while the old folder stays.
  OldFile("eight_days.log", 8, 1535000);
  OldFile("other_name.txt", 30, 1000);
  OldFile("six_days.log", 6);
  std::filesystem::create_directory(LogFolder() + "/old_folder");
  SetLastWriteLocal(LogFolder() + "/old_folder", clock_.Now().AddDays(-30));

  log_.LSM_Init(7);
  log_.LSM_Run();

  const std::string current = std::filesystem::path(log_.CurrentFileName()).filename();
  // The current log, opened by the line LSM_Init writes, survives alongside the six-day file and
  // the folder.
  EXPECT_EQ(FileNames(LogFolder()), (std::set<std::string>{current, "six_days.log", "old_folder"}));
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{
                "10:30:00 : Logs in '" + LogFolder() + "' will be removed after they are older than 7 days.",
                "10:30:00 : Removed 2 logs. Freed 1,500.00 kB of disk space.",
            }));
}

TEST_F(RetentionTest, RunsAtMostOncePerClockHour) {
  log_.LSM_Init(7);
  log_.LSM_Run();
  OldFile("later.log", 8);

  // 10:59:59 is still the clock hour of the first run at 10:30, so this run does nothing; at
  // 11:00:00 a new hour begins and the eight-day file goes.
  clock_.Set(DateTime::FromParts(2026, 3, 10, 10, 59, 59));
  log_.LSM_Run();
  EXPECT_TRUE(FileNames(LogFolder()).count("later.log"));

  clock_.Set(DateTime::FromParts(2026, 3, 10, 11, 0, 0));
  log_.LSM_Run();
  EXPECT_FALSE(FileNames(LogFolder()).count("later.log"));
}

TEST_F(RetentionTest, WritesNoSummaryWhenNothingIsRemoved) {
  OldFile("six_days.log", 6);
  log_.LSM_Init(7);
  log_.LSM_Run();
  // Only the line from LSM_Init is there: no summary is written when nothing was removed.
  EXPECT_EQ(Lines().size(), 1u);
  EXPECT_TRUE(FileNames(LogFolder()).count("six_days.log"));
}

TEST_F(RetentionTest, DoesNothingBeforeInit) {
  OldFile("old.log", 100);
  log_.LSM_Run();
  EXPECT_TRUE(FileNames(LogFolder()).count("old.log"));
}

TEST_F(RetentionTest, ClampsKeepDays) {
  struct Case {
    int keep_days;
    int expected;
  };
  // Values below 7, including -1, become 7 and values above 1000 become 1000; each Init logs the
  // clamped value, so the last line is checked.
  for (const Case& c : std::vector<Case>{{3, 7}, {7, 7}, {30, 30}, {1000, 1000}, {5000, 1000}, {-1, 7}}) {
    log_.LSM_Init(c.keep_days);
    EXPECT_EQ(Lines().back(), "10:30:00 : Logs in '" + LogFolder() +
                                  "' will be removed after they are older than " +
                                  std::to_string(c.expected) + " days.")
        << "keep days " << c.keep_days;
  }
}

TEST_F(RetentionTest, KeepsTheOpenLogEvenWhenItLooksOld) {
  log_.LSM_Init(7);
  const std::string current = log_.CurrentFileName();
  // The open log is made to look ten days old; the run an hour later must leave it in place, since
  // the next line still lands in it.
  SetLastWriteLocal(current, clock_.Now().AddDays(-10));
  clock_.Advance(3600);
  log_.LSM_Run();
  log_.WriteLog("still here");
  EXPECT_EQ(Lines().back(), "11:30:00 : still here");
}

TEST(FormatKilobytes, GroupsThousandsWithTwoDecimals) {
  struct Case {
    std::int64_t bytes;
    const char* expected;
  };
  // FormatKilobytes divides by 1024 and rounds to two decimals: 5 bytes is 0.0049 kB and shows
  // 0.00, 6 bytes is 0.0059 and shows 0.01, 1023 bytes shows 1.00.
  const std::vector<Case> cases = {
      {0, "0.00"},
      {5, "0.00"},
      {6, "0.01"},
      {512, "0.50"},
      {1023, "1.00"},
      {1536000, "1,500.00"},
      {1024LL * 999999, "999,999.00"},
      {1024LL * 1234567 + 256, "1,234,567.25"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatKilobytes(c.bytes), c.expected) << c.bytes << " bytes";
}

TEST(LogFileOperations, ReportFailuresWithoutThrowing) {
  TempFolder folder;
  const std::string missing = folder / "missing.log";
  // On a missing path each call returns a failure value (an unset time, -1, false) instead of
  // throwing; removing a folder is refused the same way.
  EXPECT_FALSE(QENLoggerTXT::GetLastModifiedFileTime(missing).IsSet());
  EXPECT_EQ(QENLoggerTXT::GetFileSizeInBytes(missing), -1);
  EXPECT_FALSE(QENLoggerTXT::KillFileAndDiscardError(missing));
  EXPECT_FALSE(QENLoggerTXT::KillFileAndDiscardError(folder.Path()));

  const std::string file = folder / "present.log";
  WriteFile(file, 1234);
  const DateTime when = DateTime::FromParts(2025, 7, 1, 13, 14, 15);
  SetLastWriteLocal(file, when);
  // The time read back equals the local time that was set, to the second.
  EXPECT_EQ(QENLoggerTXT::GetLastModifiedFileTime(file), when);
  EXPECT_EQ(QENLoggerTXT::GetFileSizeInBytes(file), 1234);
  EXPECT_TRUE(QENLoggerTXT::KillFileAndDiscardError(file));
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace k27305

namespace k27305 {
namespace {

// The run records are appended to all the time, so the file itself never grows old: its old lines go instead.
TEST_F(RetentionTest, TrimsTheRunRecordsOfRunsOlderThanKeepDays) {
  // The records start about nine and six days before the clock's 10 March 10:30, so with seven
  // keep days only the first line is dropped.
  const std::string records = LogFolder() + "/runs.jsonl";
  for (const char* started : {"2026-03-01T00:01:00", "2026-03-04T00:01:00"}) {
    ASSERT_TRUE(AppendRecordLine(records, std::string("{\"started\":\"") + started + "\",\"outcome\":\"imported\"}"));
  }
  log_.LSM_Init(7);
  log_.LSM_Run();
  EXPECT_EQ(ReadRecordLines(records),
            (std::vector<std::string>{"{\"started\":\"2026-03-04T00:01:00\",\"outcome\":\"imported\"}"}));
}

}  // namespace
}  // namespace k27305
