/*
 * Drives CommonNTSERVICE's minute timer against a ManualClock, a counting import and a
 * configuration file in a private temp folder, to check when scheduled imports run. The fixture
 * writes default schedule keys and points the configuration and the logger at files of their own.
 * The tests then change keys in that file the way an editor would. On each tick the service reads
 * its settings, decides whether the next run is due, calls ImportAllLinked and logs its next
 * wake-up. The tests inspect the run count, the import arguments, NextRun and the log text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/qen_configuration.h"
#include "log/qen_logger_txt.h"
#include "service/common_nt_service.h"

namespace k27305 {
namespace {

namespace fs = std::filesystem;

// Stands in for the importer: it counts calls and keeps the flags of the last call, so a test can
// tell a test-mode run from a real one.
struct CountingImport : ScheduledImport {
  void ImportAllLinked(bool csv_input, bool test_mode) override {
    ++runs;
    last_csv_input = csv_input;
    last_test_mode = test_mode;
  }
  int runs = 0;
  bool last_csv_input = false;
  bool last_test_mode = false;
};

class ScheduleRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name make the folder unique to each test, and remove_all clears
    // anything left behind by an earlier run.
    folder_ = fs::temp_directory_path() / ("k27305_sched_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const char* schedule = "OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\";
    config_.DefineTree("OPTIONS\\LOG_VERBOSITY", "0");
    config_.DefineTree("OPTIONS\\AUTOMATED_IMPORT\\REAL_OPERATION_MODE", "YES");
    // The defaults are daily at 00:01 with hourly and minutely off; each test switches one mode on
    // by rewriting its key in the file.
    for (const auto& [name, value] : {std::pair{"DAILY", "YES"}, {"DAILY_HOUR", "0"}, {"DAILY_MINUTE", "1"},
                                      {"HOURLY", "NO"}, {"HOURLY_MINUTE", "1"}, {"MINUTELY", "NO"},
                                      {"MINUTELY_MINUTE", "10"}}) {
      config_.DefineTree(std::string(schedule) + name, value);
    }
    config_.ConfigPath((folder_ / "k27305.xml").string());
    log_.LogPath((folder_ / "log").string());
    log_.Enabled(true);
    log_.BufferLength(1);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Changes a key in the file, as an administrator would while the service runs.
  void SetInFile(const std::string& key, const std::string& value) {
    // Sets the value in memory, then saves the whole configuration to its file; a failed save
    // stops the test.
    config_.item(key, value);
    ASSERT_TRUE(config_.SaveConfig());
  }

  std::string LogText() const {
    // Reads the whole current log file into one string so a test can search it for a line.
    std::ifstream in(log_.CurrentFileName());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder_;
  // Every test starts at 10:20:00 on 10 March 2026.
  ManualClock clock_{DateTime::FromParts(2026, 3, 10, 10, 20, 0)};
  QENConfiguration config_;
  // Declared after clock_, so the clock is constructed before the logger that takes it.
  QENLoggerTXT log_{clock_};
  CountingImport import_;
  StopRequest stop_;
};

TEST_F(ScheduleRunner, HourlyRunsOncePerHourAndCatchesUpOnce) {
  SetInFile("OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\HOURLY", "YES");
  SetInFile("OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\HOURLY_MINUTE", "15");
  CommonNTSERVICE service(config_, log_, import_, clock_, stop_);
  service.MyMinuteTimer_Timer();  // 10:15 has passed: one run at once
  EXPECT_EQ(import_.runs, 1);
  EXPECT_EQ(service.NextRun(), DateTime::FromParts(2026, 3, 10, 11, 15, 0));
  // One minute later, 11:15 is still ahead, so the count stays at 1.
  clock_.Advance(60);
  service.MyMinuteTimer_Timer();
  EXPECT_EQ(import_.runs, 1);
  clock_.Set(DateTime::FromParts(2026, 3, 10, 14, 0, 0));  // down for hours: caught up by one run
  service.MyMinuteTimer_Timer();
  // The second tick at 14:00 finds the next run at 15:15 and does nothing, so the missed 11:15,
  // 12:15 and 13:15 slots yield one run, not three.
  service.MyMinuteTimer_Timer();
  EXPECT_EQ(import_.runs, 2);
  EXPECT_NE(LogText().find("Going to Sleep mode. Will next wake up at : 03/10/2026 15:15:00"), std::string::npos);
}

TEST_F(ScheduleRunner, ReloadsLogLevelAndTestModeBeforeEachRun) {
  SetInFile("OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\MINUTELY", "YES");
  // A minute count of 0 means every minute, so each tick runs the import.
  SetInFile("OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\MINUTELY_MINUTE", "0");
  CommonNTSERVICE service(config_, log_, import_, clock_, stop_);
  service.MyMinuteTimer_Timer();
  EXPECT_FALSE(import_.last_test_mode);

  QENConfiguration editor;  // a second process editing the file
  // Copies every key so the save writes a complete file; only verbosity and operation mode are
  // changed.
  for (const auto& key : config_.Keys()) editor.DefineTree(key, config_.item(key));
  editor.ConfigPath(config_.ConfigPath());
  editor.item("OPTIONS\\LOG_VERBOSITY", "3");
  editor.item("OPTIONS\\AUTOMATED_IMPORT\\REAL_OPERATION_MODE", "NO");
  ASSERT_TRUE(editor.SaveConfig());

  clock_.Advance(60);
  // The tick rereads the file before running, so verbosity becomes 3 and REAL_OPERATION_MODE NO
  // arrives as test_mode true.
  service.MyMinuteTimer_Timer();
  EXPECT_EQ(import_.runs, 2);
  EXPECT_EQ(log_.Verbosity(), 3);
  EXPECT_TRUE(import_.last_test_mode);
  EXPECT_NE(LogText().find("TEST mode"), std::string::npos);
}

TEST_F(ScheduleRunner, StopEndsTheLoopWithoutAnotherRun) {
  CommonNTSERVICE service(config_, log_, import_, clock_, stop_);
  stop_.Request();
  service.RunNTService();  // returns at once: the stop was already requested
  EXPECT_EQ(import_.runs, 0);
}

}  // namespace
}  // namespace k27305
