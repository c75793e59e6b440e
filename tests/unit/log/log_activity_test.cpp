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

class CaptureSink : public ActivitySink {
 public:
  void AddActivityLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// Points the process-wide log at a temporary folder and puts everything back afterwards.
class LogActivityTest : public ::testing::Test {
 protected:
  LogActivityTest() {
    AppLog().LogPath(folder_.Path());
    AppLog().BufferLength(1);
    AppLog().Verbosity(1);
    AppLog().Enabled(true);
    SetActivitySink(&sink_);
  }
  ~LogActivityTest() override {
    SetActivitySink(nullptr);
    AppFlags().IsNTService = false;
    AppLog().closeLog();
    AppLog().Enabled(false);
    AppLog().Verbosity(0);
  }

  bool Logged(const std::string& message) {
    return ReadAll(AppLog().CurrentFileName()).find(" : " + message + "\r\n") != std::string::npos;
  }

  TempFolder folder_;
  CaptureSink sink_;
};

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

TEST_F(LogActivityTest, ServiceShowsNothingButStillLogs) {
  AppFlags().IsNTService = true;
  LogActivity("service line");
  EXPECT_TRUE(sink_.lines.empty());
  EXPECT_TRUE(Logged("service line"));
}

TEST_F(LogActivityTest, WithoutSinkOnlyLogs) {
  SetActivitySink(nullptr);
  LogActivity("log only");
  EXPECT_TRUE(Logged("log only"));
}

TEST(ActivityList, ClearsWhenItGrowsPastItsLimits) {
  ActivityList list;
  for (std::size_t i = 0; i < ActivityList::kClearAfterAddAbove; ++i) list.AddActivityLine("line");
  EXPECT_EQ(list.Lines().size(), ActivityList::kClearAfterAddAbove);
  EXPECT_EQ(list.Selected(), ActivityList::kClearAfterAddAbove - 1);

  list.AddActivityLine("one too many");
  EXPECT_TRUE(list.Lines().empty());
  EXPECT_FALSE(list.Selected());

  // A list filled past the first limit by other means is cleared before the next line goes in.
  for (std::size_t i = 0; i <= ActivityList::kClearBeforeAddAbove; ++i) list.AppendWithoutRules("other");
  list.AddActivityLine("fresh");
  EXPECT_EQ(list.Lines(), std::vector<std::string>{"fresh"});
  EXPECT_EQ(list.Selected(), 0u);
}

}  // namespace
}  // namespace k27305
