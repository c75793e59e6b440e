/*
 * Checks how activity lines reach the screen and the log. LogActivity writes lines up to the log's
 * verbosity to the process-wide application log. When the process is not a service, it also hands
 * them to the sink set with SetActivitySink. ActivityList is a sink that clears itself past two
 * size limits and reports how many lines still fit before a clear.
 */
#include "log/log_activity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/app_log.h"
#include "log_files.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

using testing_log::ReadAll;
using testing_log::TempFolder;

// Keeps every line handed to the sink so the tests can compare them.
class CaptureSink : public ActivitySink {
 public:
  void AddActivityLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// Points the process-wide log at a temporary folder and puts everything back afterwards.
class LogActivityTest : public ::testing::Test {
 protected:
  // Logging goes into the temporary folder at verbosity 1, so level-2 lines are dropped. The
  // capture sink is installed before any test line is written.
  LogActivityTest() {
    AppLog().LogPath(folder_.Path());
    AppLog().BufferLength(1);
    AppLog().Verbosity(1);
    AppLog().Enabled(true);
    SetActivitySink(&sink_);
  }
  // The sink pointer is reset first, so nothing writes to the capture sink as it is destroyed. The
  // service flag goes back to false, then the log is closed and switched off.
  ~LogActivityTest() override {
    SetActivitySink(nullptr);
    AppFlags().IsNTService = false;
    AppLog().closeLog();
    AppLog().Enabled(false);
    AppLog().Verbosity(0);
  }

  // A log line ends with ' : ', the message and CRLF, so this finds exactly that message in the
  // current log file.
  bool Logged(const std::string& message) {
    return ReadAll(AppLog().CurrentFileName()).find(" : " + message + "\r\n") != std::string::npos;
  }

  TempFolder folder_;
  CaptureSink sink_;
};

// Lines without a level and lines at level 1 reach both the sink and the log; level 2 is above the
// verbosity and reaches neither.
TEST_F(LogActivityTest, InteractiveRunShowsLinesUpToTheVerbosity) {
  AppFlags().IsNTService = false;
  LogActivity("essential");
  LogActivity("progress", 1);
  LogActivity("diagnostics", 2);
  EXPECT_EQ(sink_.lines, (std::vector<std::string>{"essential", "progress"}));
  EXPECT_TRUE(Logged("essential"));
  EXPECT_TRUE(Logged("progress"));
  EXPECT_FALSE(Logged("diagnostics"));
}

// As a service nothing goes to the sink, but the log still gets the line.
TEST_F(LogActivityTest, ServiceShowsNothingButStillLogs) {
  AppFlags().IsNTService = true;
  LogActivity("service line");
  EXPECT_TRUE(sink_.lines.empty());
  EXPECT_TRUE(Logged("service line"));
}

// With no sink installed, the line still goes to the log.
TEST_F(LogActivityTest, WithoutSinkOnlyLogs) {
  SetActivitySink(nullptr);
  LogActivity("log only");
  EXPECT_TRUE(Logged("log only"));
}

TEST(ActivityList, ClearsWhenItGrowsPastItsLimits) {
  ActivityList list;
  // At kClearAfterAddAbove lines the selection is the last line; one more add clears both the list
  // and the selection.
  for (std::size_t i = 0; i < ActivityList::kClearAfterAddAbove; ++i) list.AddActivityLine("line");
  EXPECT_EQ(list.Lines().size(), ActivityList::kClearAfterAddAbove);
  EXPECT_EQ(list.Selected(), ActivityList::kClearAfterAddAbove - 1);

  list.AddActivityLine("one too many");
  EXPECT_TRUE(list.Lines().empty());
  EXPECT_FALSE(list.Selected());

  // A list filled past the first limit by other means is cleared before the next line goes in.
  for (std::size_t i = 0; i <= ActivityList::kClearBeforeAddAbove; ++i) list.AppendWithoutRules("other");
  // AppendWithoutRules skips the limits, so this add sees a list past kClearBeforeAddAbove and
  // clears it first. The list then holds only the new line, and that line is selected.
  list.AddActivityLine("fresh");
  EXPECT_EQ(list.Lines(), std::vector<std::string>{"fresh"});
  EXPECT_EQ(list.Selected(), 0u);
}

// The window adds lines in batches: it asks how many fit before a clear and must get the same list as adding
// them one by one.
TEST(ActivityList, TellsHowManyLinesFitBeforeTheNextClear) {
  struct Case {
    std::size_t clear_before;
    std::size_t clear_after;
  };
  // The limit pairs are the defaults, small ones, reversed ones and equal ones, so
  // LinesBeforeClear must follow whichever limit applies first.
  for (const Case c : {Case{32000, 20000}, Case{5, 3}, Case{3, 5}, Case{4, 4}}) {
    ActivityList list(c.clear_before, c.clear_after);
    for (int step = 0; step < 40; ++step) {
      // Exactly room adds each grow the list by one, and the add after them must clear, leaving at
      // most that line.
      const std::size_t room = list.LinesBeforeClear();
      for (std::size_t i = 0; i < room; ++i) {
        const std::size_t before = list.Lines().size();
        list.AddActivityLine("line");
        ASSERT_EQ(list.Lines().size(), before + 1)
            << c.clear_before << "/" << c.clear_after << " step " << step;
      }
      const std::size_t before = list.Lines().size();
      list.AddActivityLine("clearing");
      EXPECT_LE(list.Lines().size(), 1u) << c.clear_before << "/" << c.clear_after << " after " << before;
      // On every seventh step the list is pushed past the before-clear limit, where no line fits
      // without a clear.
      if (step % 7 == 3) {
        for (std::size_t i = 0; i <= c.clear_before; ++i) list.AppendWithoutRules("other");
        EXPECT_EQ(list.LinesBeforeClear(), 0u);
      }
      // With the default limits only one step runs.
      if (c.clear_before == 32000) break;
    }
  }
}

}  // namespace
}  // namespace k27305
