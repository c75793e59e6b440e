/*
 * Tests how ImportDriver::ChooseDateRange picks the import window in three modes: the service,
 * interactive runs that ask the date picker, and interactive runs whose HIDE_UI setting takes
 * fixed dates from the configuration. A second test checks that an indirect collector gets a UTC
 * question. Each case sets process flags and options, then runs the driver with a
 * ScriptedInteraction and a ManualClock fixed at `now`. It then checks the return value, the
 * number of date questions, the window stored in the gatherer's last-run record and one log line
 * written after a mark. SetUp rebuilds configuration and log in a temporary folder for every test,
 * and TearDown resets the process flags and closes the log.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "import/common_last_run.h"
#include "import/import_driver.h"
#include "target/common_var_gatherer.h"
#include "util/clock.h"
#include "util/process_flags.h"

namespace k27305::testing {
namespace {

class DateRange : public ::testing::Test {
 protected:
  void SetUp() override { SetUpProgram(folder_.Path()); }
  void TearDown() override { TearDownProgram(); }

 private:
  TempFolder folder_{"k27305-dates"};
};

// The time parts default to zero, so At(2026, 3, 1) is midnight of that day.
DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return DateTime::FromParts(year, month, day, hour, minute, second);
}

TEST_F(DateRange, EachModeTakesItsWindow) {
  // The service cases expect the window to end exactly at this clock time, so ManualClock must be
  // given the same value.
  const DateTime now = At(2026, 3, 10, 10, 20, 30);
  const ImportDateRange picked{At(2026, 3, 2, 6, 0), At(2026, 3, 3, 18, 30)};
  struct Case {
    std::string name;
    bool service;
    std::string hide_ui;
    std::string default_last_run;
    std::string fix_start;
    std::optional<ImportDateRange> answer;  // of the date picker
    std::optional<ImportDateRange> window;  // none: the run does not go on
    int questions;
    std::string line;  // logged
  };
  // Option dates are written month-day-year, as "02-28-2026" shows. In the HIDE_UI TRUE case,
  // FIX_STARTDATE 03-05-2026 07:08:09 becomes the start and FIX_ENDDATE from the loop becomes the
  // end, giving 5 March 07:08:09 to 6 March 00:00. The reversed case swaps the picked bounds so
  // the start (03/03 18:30) lies after the end (03/02 06:00), and the driver refuses it.
  const std::vector<Case> cases = {
      {"service: default last run to now", true, "FALSE", "03-01-2026 00:00:00", "", picked,
       ImportDateRange{At(2026, 3, 1), now}, 0, ""},
      {"service ignores HIDE_UI", true, "TRUE", "02-28-2026 12:00:00", "01-01-2020 00:00:00", picked,
       ImportDateRange{At(2026, 2, 28, 12), now}, 0, ""},
      {"service with a default that is no date", true, "FALSE", "yesterday", "", picked, std::nullopt, 0,
       "The setting OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN does not hold a date: 'yesterday'"},
      {"interactive asks", false, "FALSE", "03-01-2026 00:00:00", "", picked, picked, 1,
       "Date Range selected : from 03/02/2026 06:00:00 to 03/03/2026 18:30:00"},
      {"HIDE_UI in lower case still asks", false, "true", "03-01-2026 00:00:00", "", picked, picked, 1,
       "Waiting for user to select import date range ..."},
      {"HIDE_UI TRUE takes the fixed dates", false, "TRUE", "03-01-2026 00:00:00", "03-05-2026 07:08:09", picked,
       ImportDateRange{At(2026, 3, 5, 7, 8, 9), At(2026, 3, 6)}, 0, ""},
      {"fixed start that is no date", false, "TRUE", "03-01-2026 00:00:00", "5th of March", picked, std::nullopt,
       0, "The setting OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE does not hold a date: '5th of March'"},
      {"picker cancelled", false, "FALSE", "03-01-2026 00:00:00", "", std::nullopt, std::nullopt, 1,
       "Import cancelled by user."},
      {"picked window ends before it starts", false, "FALSE", "03-01-2026 00:00:00", "",
       ImportDateRange{picked.end, picked.start}, std::nullopt, 1,
       "The import date range is empty: it starts at 03/03/2026 18:30:00 and ends at 03/02/2026 06:00:00."},
  };
  // All cases share one fixture, so every flag and option is set again on each pass. The mark
  // limits the log check to lines written by this case.
  for (const Case& c : cases) {
    const std::size_t mark = LogMark();
    AppFlags().IsNTService = c.service;
    SetOption("OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI", c.hide_ui);
    SetOption("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", c.default_last_run);
    SetOption("OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE", c.fix_start);
    // The same end date is set for every case; only the HIDE_UI TRUE case expects it as the window
    // end.
    SetOption("OPTIONS\\NOIU\\ASKFORDATES\\FIX_ENDDATE", "03-06-2026 00:00:00");
    ScriptedInteraction interaction;
    // An empty answer stands for the user cancelling the picker.
    interaction.range = c.answer;
    ManualClock clock(now);
    ImportDriver driver(interaction, clock);
    CommonVarGatherer gatherer;

    // The driver returns true exactly when a window is expected; on failure its stop reason is
    // printed with the case name.
    EXPECT_EQ(driver.ChooseDateRange(gatherer), c.window.has_value()) << c.name << ": " << driver.LastStop().reason;
    EXPECT_EQ(interaction.date_questions, c.questions) << c.name;
    if (c.window) {
      ASSERT_NE(gatherer.LastRun(), nullptr) << c.name;
      EXPECT_EQ(gatherer.LastRun()->DefaultStart(), c.window->start) << c.name;
      EXPECT_EQ(gatherer.LastRun()->DefaultEnd(), c.window->end) << c.name;
    } else {
      // Every refused or cancelled case must leave a non-empty reason.
      EXPECT_FALSE(driver.LastStop().reason.empty()) << c.name;
    }
    // An empty expected line means this case checks no log message.
    if (!c.line.empty()) {
      EXPECT_TRUE(Logged(c.line, mark)) << c.name;
    }
  }
}

// A collector whose clock differs from this computer's gets the UTC picker with its time-zone details.
TEST_F(DateRange, AnIndirectCollectorIsAskedInUtc) {
  // SetUpProgram sets this key to "FALSE"; here it is set to "True" to make the collector
  // indirect.
  SetOption("CORVANETESSARY\\G2_INDIRECT_TYPE", "True");
  ScriptedInteraction interaction;
  interaction.range = ImportDateRange{At(2026, 3, 2), At(2026, 3, 3)};
  ImportDriver driver(interaction);
  CommonVarGatherer gatherer;
  EXPECT_TRUE(driver.ChooseDateRange(gatherer));
  // The picker must have been asked for the UTC flag of its question to be checked.
  ASSERT_TRUE(interaction.last_date_question.has_value());
  EXPECT_TRUE(interaction.last_date_question->utc);
}

}  // namespace
}  // namespace k27305::testing
