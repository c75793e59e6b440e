/*
 * Tests QENLoggerTXT writing: the file name built from the opening time plus prefix and postfix,
 * the "hh:mm:ss : " stamp on each line, buffering until close, verbosity filtering, a new file at
 * each new calendar day, and the marker file that names each newly opened log. It also covers
 * recovery after an unusable folder and whole lines when two threads write at once. Every test
 * gets a fresh temporary folder and a manual clock, so file names and stamps are known in advance.
 */
#include "log/qen_logger_txt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "log_files.h"
#include "util/clock.h"

namespace k27305 {
namespace {

using testing_log::FileNames;
using testing_log::ReadAll;
using testing_log::ReadLines;
using testing_log::TempFolder;

class LoggerTest : public ::testing::Test {
 protected:
  // A buffer length of 1 puts each line on disk as it is written, so tests can read a file that is
  // still open.
  LoggerTest() : log_(clock_) {
    log_.LogPath(folder_ / "log");
    log_.BufferLength(1);
    log_.Enabled(true);
  }

  std::string LogFile(const std::string& name) const { return folder_ / ("log/" + name); }

  TempFolder folder_;
  ManualClock clock_{DateTime::FromParts(2026, 12, 4, 20, 58, 19)};
  QENLoggerTXT log_;
};

TEST_F(LoggerTest, NamesFileAfterOpeningTimeAndStampsEveryLine) {
  log_.Prefix("pre_");
  log_.Postfix("_interactive");
  log_.WriteLog("first");
  clock_.Advance(61);
  // The embedded CR LF is written as is, so only the first line of the message carries a stamp.
  log_.WriteLog("two\r\nlines");

  // The name is prefix, month_day_year__hour_minute_second of the opening, postfix and ".log"; the
  // second line, 61 seconds later, still goes into this file.
  const std::string expected_name = LogFile("pre_12_04_2026__20_58_19_interactive.log");
  EXPECT_EQ(log_.CurrentFileName(), expected_name);
  // Every line reaches the disk at once with a buffer length of 1, while the file stays open.
  EXPECT_EQ(ReadAll(expected_name), "20:58:19 : first\r\n20:59:20 : two\r\nlines\r\n");
  EXPECT_EQ(FileNames(folder_ / "log").size(), 1u);
}

TEST_F(LoggerTest, LargerBufferReachesTheFileWhenClosed) {
  log_.BufferLength(4096);
  log_.WriteLog("buffered");
  const std::string name = log_.CurrentFileName();
  // With a 4096-byte buffer the line may wait in memory; closing the log writes it out.
  log_.closeLog();
  EXPECT_EQ(ReadAll(name), "20:58:19 : buffered\r\n");
}

TEST_F(LoggerTest, WritesNothingWhileDisabled) {
  log_.Enabled(false);
  log_.WriteLog("lost");
  // While disabled neither call opens a file, so the folder stays empty.
  log_.AssertVerbosity();
  EXPECT_TRUE(log_.CurrentFileName().empty());
  EXPECT_TRUE(FileNames(folder_ / "log").empty());
}

TEST_F(LoggerTest, ComparesClampedLevelWithVerbosity) {
  struct Case {
    int verbosity;
    int level;
    bool written;
  };
  // The level is clamped to 0..9 and written when it does not exceed the verbosity: -5 counts as
  // 0, and 12 counts as 9, so verbosity 9 writes it and verbosity 8 does not.
  const std::vector<Case> cases = {
      {0, 0, true},   {0, 1, false}, {0, -5, true}, {0, 12, false}, {9, 12, true},
      {8, 12, false}, {2, 2, true},  {2, 3, false}, {5, 9, false},
  };
  for (const Case& c : cases) {
    log_.Verbosity(c.verbosity);
    EXPECT_EQ(log_.ShouldLog(c.level), c.written) << "verbosity " << c.verbosity << " level " << c.level;
    const std::string message = "v" + std::to_string(c.verbosity) + " l" + std::to_string(c.level);
    log_.WriteLog(message, c.level);
    // All cases write into the one open file, so each case searches for its own message.
    const std::string text = ReadAll(log_.CurrentFileName());
    EXPECT_EQ(text.find(" : " + message + "\r\n") != std::string::npos, c.written)
        << "verbosity " << c.verbosity << " level " << c.level;
  }
}

TEST_F(LoggerTest, AssertsVerbosityWithTheDate) {
  log_.Verbosity(3);
  log_.AssertVerbosity();
  // The date in the assertion line is month/day/year.
  EXPECT_EQ(ReadLines(log_.CurrentFileName()),
            std::vector<std::string>{"20:58:19 : [Log Verbosity is set to 3, Log Date is 12/04/2026]"});
}

TEST_F(LoggerTest, NewCalendarDayContinuesInANewFileNamingThePreviousOne) {
  clock_.Set(DateTime::FromParts(2026, 12, 4, 23, 59, 58));
  log_.WriteLog("late");
  const std::string first = log_.CurrentFileName();
  // Crossing midnight opens a file named after the new time, and its first line names the previous
  // file.
  clock_.Set(DateTime::FromParts(2026, 12, 5, 0, 0, 5));
  log_.WriteLog("early");

  const std::string second = log_.CurrentFileName();
  EXPECT_EQ(second, LogFile("12_05_2026__00_00_05.log"));
  EXPECT_EQ(ReadLines(first), std::vector<std::string>{"23:59:58 : late"});
  EXPECT_EQ(ReadLines(second), (std::vector<std::string>{
                                   "00:00:05 : Previous log file for this session = " + first,
                                   "00:00:05 : early",
                               }));
}

TEST_F(LoggerTest, ClosingStartsANewFileAndTheSameSecondAppends) {
  log_.WriteLog("one");
  const std::string first = log_.CurrentFileName();
  log_.closeLog();
  EXPECT_TRUE(log_.CurrentFileName().empty());
  log_.WriteLog("two");
  // Reopening in the same second gives the same name, so the new line is appended to the old file
  // instead of replacing it.
  EXPECT_EQ(log_.CurrentFileName(), first);
  log_.closeLog();
  // One second later the name differs and a separate file starts.
  clock_.Advance(1);
  log_.WriteLog("three");
  EXPECT_NE(log_.CurrentFileName(), first);
  EXPECT_EQ(ReadLines(first), (std::vector<std::string>{"20:58:19 : one", "20:58:19 : two"}));
}

TEST_F(LoggerTest, MarkerFileNamesEachNewlyOpenedLog) {
  const std::string marker = folder_ / "program.log_handle";
  log_.MarkerFilePath(marker);

  log_.WriteLog("not announced");
  // Without LogHandleAssertion, opening a log leaves the marker file alone.
  EXPECT_FALSE(std::filesystem::exists(marker));
  log_.closeLog();

  log_.LogHandleAssertion(true);
  clock_.Advance(1);
  log_.WriteLog("announced");
  // The marker holds the full path of the open log and a CR LF, and is rewritten, not appended to,
  // whenever a new log opens.
  EXPECT_EQ(ReadAll(marker), log_.CurrentFileName() + "\r\n");

  clock_.Set(DateTime::FromParts(2026, 12, 5, 0, 0, 1));
  log_.WriteLog("next day");
  EXPECT_EQ(ReadAll(marker), LogFile("12_05_2026__00_00_01.log") + "\r\n");
  // The marker sits at its own path beside the log folder; nothing else is created there.
  EXPECT_EQ(FileNames(folder_.Path()), (std::set<std::string>{"log", "program.log_handle"}));
}

TEST_F(LoggerTest, UnusableFolderLosesLinesQuietlyUntilFixed) {
  // The folder "blocker/log" cannot be created under a file, so the line is dropped without an
  // exception and no file is open.
  testing_log::WriteFile(folder_ / "blocker", 1);  // a file where a folder would have to be
  log_.LogPath(folder_ / "blocker/log");
  log_.WriteLog("lost");
  EXPECT_TRUE(log_.CurrentFileName().empty());

  // Setting a usable path is enough for the next line to open a file.
  log_.LogPath(folder_ / "log");
  log_.WriteLog("kept");
  EXPECT_EQ(ReadLines(log_.CurrentFileName()), std::vector<std::string>{"20:58:19 : kept"});
}

TEST_F(LoggerTest, SettingThePathCreatesTheFolder) {
  log_.LogPath(folder_ / "other");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "other"));
  EXPECT_EQ(log_.LogPath(), folder_ / "other");
}

TEST_F(LoggerTest, LinesFromTwoThreadsStayWhole) {
  constexpr int kLines = 2000;
  // Each thread writes 2000 lines of one letter; with the clock fixed, every line must come out as
  // one stamp plus 40 equal letters, with none lost or mixed.
  auto writer = [this](char tag) {
    for (int i = 0; i < kLines; ++i) log_.WriteLog(std::string(40, tag));
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  const std::vector<std::string> lines = ReadLines(log_.CurrentFileName());
  ASSERT_EQ(lines.size(), 2u * kLines);
  for (const std::string& line : lines) {
    ASSERT_TRUE(line == "20:58:19 : " + std::string(40, 'a') || line == "20:58:19 : " + std::string(40, 'b'))
        << line;
  }
}

}  // namespace
}  // namespace k27305
