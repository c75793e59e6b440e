// The schedule dialog: its clamping rules, the message for an entry that is no number, which schedule it
// shows, what it stores, and the line with the next import.

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "settings_dialog_fixture.h"
#include "ui/common_config_nt_svc.h"

namespace k27305::testing {
namespace {

// The trailing backslash lets ScheduleKey("DAILY_HOUR") give
// "OPTIONS\AUTOMATED_IMPORT\SCHEDULE\DAILY_HOUR".
constexpr char kSchedule[] = "OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\";

std::string ScheduleKey(const char* name) { return std::string(kSchedule) + name; }

// The dialog is given this clock, so the next-import line below is computed from a fixed Monday
// morning.
class ScheduleDialog : public SettingsDialogTest {
 protected:
  // Monday 13 April 2026, 10:20:30.
  ManualClock clock_{DateTime::FromParts(2026, 4, 13, 10, 20, 30)};
};

TEST_F(ScheduleDialog, NumbersAreBroughtIntoRangeAndTextKeepsThePreviousValue) {
  struct Case {
    // A pointer to the field's getter, so one loop can type into any of the line edits.
    QLineEdit* (CommonConfigNTSvc::*field)() const;
    std::string key;
    const char* input;
    const char* stored;  // nullptr: not a number, the previous value stays
  };
  // From the cases: daily hour ends up in 0..23, minutes in 0..59, "7.9" keeps its whole part 7, "
  // 15 " is trimmed, "1e3" reads as 1000, the minutely value tops out at 1440 while a negative
  // entry stores 10 and 0 stays 0, and the time shift stays within -86400..86400.
  const Case cases[] = {
      {&CommonConfigNTSvc::dayTimeHour, ScheduleKey("DAILY_HOUR"), "25", "23"},
      {&CommonConfigNTSvc::dayTimeHour, ScheduleKey("DAILY_HOUR"), "-1", "0"},
      {&CommonConfigNTSvc::dayTimeHour, ScheduleKey("DAILY_HOUR"), "7.9", "7"},
      {&CommonConfigNTSvc::dayTimeHour, ScheduleKey("DAILY_HOUR"), "seven", nullptr},
      {&CommonConfigNTSvc::dayTimeMinutes, ScheduleKey("DAILY_MINUTE"), "75", "59"},
      {&CommonConfigNTSvc::dayTimeMinutes, ScheduleKey("DAILY_MINUTE"), "", nullptr},
      {&CommonConfigNTSvc::HourTimeMinutes, ScheduleKey("HOURLY_MINUTE"), "60", "59"},
      {&CommonConfigNTSvc::HourTimeMinutes, ScheduleKey("HOURLY_MINUTE"), " 15 ", "15"},
      {&CommonConfigNTSvc::MinutelyMinutes, ScheduleKey("MINUTELY_MINUTE"), "-5", "10"},
      {&CommonConfigNTSvc::MinutelyMinutes, ScheduleKey("MINUTELY_MINUTE"), "0", "0"},
      {&CommonConfigNTSvc::MinutelyMinutes, ScheduleKey("MINUTELY_MINUTE"), "2000", "1440"},
      {&CommonConfigNTSvc::MinutelyMinutes, ScheduleKey("MINUTELY_MINUTE"), "1e3", "1000"},
      {&CommonConfigNTSvc::txtTimeShift, "OPTIONS\\AUTOMATED_IMPORT\\STARTDATE_SHIFT_MINUTE", "-100000",
       "-86400"},
      {&CommonConfigNTSvc::txtTimeShift, "OPTIONS\\AUTOMATED_IMPORT\\STARTDATE_SHIFT_MINUTE", "90000",
       "86400"},
      {&CommonConfigNTSvc::txtTimeShift, "OPTIONS\\AUTOMATED_IMPORT\\STARTDATE_SHIFT_MINUTE", "-120", "-120"},
      {&CommonConfigNTSvc::txtTimeShift, "OPTIONS\\AUTOMATED_IMPORT\\STARTDATE_SHIFT_MINUTE", "2h", nullptr},
  };
  for (const Case& c : cases) {
    // Every case starts from a stored "5", so a refused entry shows by leaving that 5 in place.
    AppConfig().item(c.key, "5");
    ScriptedBoxes boxes;
    // A fresh dialog per case loads the stored "5" into the field before the entry replaces it.
    CommonConfigNTSvc dialog(nullptr, clock_);
    QLineEdit* field = (dialog.*c.field)();
    field->setText(c.input);
    // "check" applies the fields to the configuration without showing a success box.
    dialog.DispatchKey("check");
    const std::string label = c.key + " = '" + c.input + "'";
    if (c.stored != nullptr) {
      EXPECT_EQ(AppConfig().item(c.key), c.stored) << label;
      // The field is rewritten with the stored value, so a clamped 25 shows as 23 afterwards.
      EXPECT_EQ(field->text().toStdString(), c.stored) << label;
      EXPECT_TRUE(boxes.Boxes().empty()) << label;
    } else {
      EXPECT_EQ(AppConfig().item(c.key), "5") << label;
      // A refused entry puts the previous value back into the field and raises one "Validation
      // failed" box naming the key.
      EXPECT_EQ(field->text().toStdString(), "5") << label;
      ASSERT_EQ(boxes.Boxes().size(), 1u) << label;
      EXPECT_EQ(boxes.Boxes()[0].prompt,
                "Invalid value provided for '" + c.key + "'. Will use previous value.");
      EXPECT_EQ(boxes.Boxes()[0].title, "Validation failed");
    }
  }
}

// Each field that is no number has its own message; the other fields are still stored.
TEST_F(ScheduleDialog, EveryBadFieldIsNamedAndTheGoodOnesAreStored) {
  ScriptedBoxes boxes;
  CommonConfigNTSvc dialog(nullptr, clock_);
  // Hourly is chosen, so the daily hour field is disabled, yet its bad entry is still checked and
  // reported.
  dialog.optHourly()->setChecked(true);
  dialog.dayTimeHour()->setText("x");
  dialog.HourTimeMinutes()->setText("45");
  dialog.txtTimeShift()->setText("y");
  dialog.DispatchKey("check");
  const std::vector<RecordedBox> shown = boxes.Boxes();
  // One box per bad field, in the order daily hour then time shift.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].prompt,
            "Invalid value provided for '" + ScheduleKey("DAILY_HOUR") + "'. Will use previous value.");
  EXPECT_EQ(shown[1].prompt,
            "Invalid value provided for 'OPTIONS\\AUTOMATED_IMPORT\\STARTDATE_SHIFT_MINUTE'. Will use "
            "previous value.");
  // The good entries are stored alongside the refused ones.
  EXPECT_EQ(AppConfig().item(ScheduleKey("HOURLY_MINUTE")), "45");
  EXPECT_EQ(AppConfig().item(ScheduleKey("HOURLY")), "YES");
}

TEST_F(ScheduleDialog, ShowsTheScheduleTheServiceFollows) {
  struct Case {
    const char* daily;
    const char* hourly;
    const char* minutely;
    const char* shown;
  };
  // Hourly wins whenever it is YES, minutely is shown only when it alone is YES, all NO falls back
  // to daily, and lowercase "yes" does not count as YES, so the last case shows daily.
  const Case cases[] = {
      {"YES", "NO", "NO", "optDaily"},    {"NO", "YES", "NO", "optHourly"},
      {"NO", "NO", "YES", "optMinutely"}, {"YES", "YES", "NO", "optHourly"},
      {"YES", "YES", "YES", "optHourly"}, {"NO", "NO", "NO", "optDaily"},
      {"yes", "NO", "yes", "optDaily"},
  };
  for (const Case& c : cases) {
    AppConfig().item(ScheduleKey("DAILY"), c.daily);
    AppConfig().item(ScheduleKey("HOURLY"), c.hourly);
    AppConfig().item(ScheduleKey("MINUTELY"), c.minutely);
    CommonConfigNTSvc dialog(nullptr, clock_);
    // The radio buttons are found by object name, which matches the names in the table.
    const QRadioButton* chosen = dialog.findChild<QRadioButton*>(c.shown);
    EXPECT_TRUE(chosen->isChecked()) << c.daily << c.hourly << c.minutely << " should show " << c.shown;
  }
}

TEST_F(ScheduleDialog, StoresTheChoicesAndTheDefaultLastRunDate) {
  ScriptedBoxes boxes;
  CommonConfigNTSvc dialog(nullptr, clock_);
  dialog.optMinutely()->setChecked(true);
  dialog.optCalcNone()->setChecked(true);
  dialog.modeTest()->setChecked(true);
  // 31 March 2026 06:45 is stored month first as "03-31-2026 06:45:00".
  dialog.dtStart()->setDateTime(ToWallClock(DateTime::FromParts(2026, 3, 31, 6, 45, 0)));
  dialog.DispatchKey("check");
  // Each schedule is stored as YES or NO, and only the chosen one is YES.
  EXPECT_EQ(AppConfig().item(ScheduleKey("DAILY")), "NO");
  EXPECT_EQ(AppConfig().item(ScheduleKey("HOURLY")), "NO");
  EXPECT_EQ(AppConfig().item(ScheduleKey("MINUTELY")), "YES");
  EXPECT_EQ(AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST"), "NO");
  EXPECT_EQ(AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\REAL_OPERATION_MODE"), "NO");
  EXPECT_EQ(AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN"), "03-31-2026 06:45:00");

  dialog.optDaily()->setChecked(true);
  dialog.optCalcAll()->setChecked(true);
  dialog.modeReal()->setChecked(true);
  // "save" applies and also writes the configuration file, with one "Saved successfully" box.
  dialog.DispatchKey("save");
  EXPECT_EQ(AppConfig().item(ScheduleKey("DAILY")), "YES");
  EXPECT_EQ(AppConfig().item(ScheduleKey("MINUTELY")), "NO");
  EXPECT_EQ(AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST"), "YES");
  EXPECT_EQ(AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\REAL_OPERATION_MODE"), "YES");
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].prompt, "Saved successfully");
  // The written file holds the schedule as an XML element named after the last key segment.
  EXPECT_NE(ReadWholeFile(AppConfig().path()).find("<DAILY>YES</DAILY>"), std::string::npos);
}

TEST_F(ScheduleDialog, NextImportLineFollowsTheFieldsBeforeTheyAreApplied) {
  AppConfig().item(ScheduleKey("DAILY"), "YES");
  AppConfig().item(ScheduleKey("HOURLY"), "NO");
  AppConfig().item(ScheduleKey("MINUTELY"), "NO");
  AppConfig().item(ScheduleKey("DAILY_HOUR"), "0");
  AppConfig().item(ScheduleKey("DAILY_MINUTE"), "1");
  AppConfig().item(ScheduleKey("HOURLY_MINUTE"), "15");
  AppConfig().item(ScheduleKey("MINUTELY_MINUTE"), "10");
  CommonConfigNTSvc dialog(nullptr, clock_);
  const auto line = [&] { return dialog.lblNextRun()->text().toStdString(); };
  // At Monday 10:20:30, daily 00:01 has already passed today, so the next import is Tuesday 00:01.
  EXPECT_EQ(line(), "Next import: Tue 2026-04-14 00:01 (daily at 00:01)");
  dialog.dayTimeHour()->setText("23");
  dialog.dayTimeMinutes()->setText("75");
  // The line follows the fields as typed: minute 75 is clamped to 59, and 23:59 is still ahead
  // today.
  EXPECT_EQ(line(), "Next import: Mon 2026-04-13 23:59 (daily at 23:59)");
  dialog.dayTimeHour()->setText("late");
  // With the hour unreadable the line uses hour 00, also the stored hour; 00:59 has passed, so it
  // moves to Tuesday.
  EXPECT_EQ(line(), "Next import: Tue 2026-04-14 00:59 (daily at 00:59)");
  dialog.optHourly()->setChecked(true);
  // Minute 15 of 10:xx has passed at 10:20, so the next hourly run is 11:15.
  EXPECT_EQ(line(), "Next import: Mon 2026-04-13 11:15 (hourly at minute 15)");
  dialog.optMinutely()->setChecked(true);
  // Every 10 minutes from 10:20:30 gives 10:30.
  EXPECT_EQ(line(), "Next import: Mon 2026-04-13 10:30 (every 10 minutes)");
  dialog.MinutelyMinutes()->setText("-4");
  // A negative minutely entry is read as 10 minutes, as in the clamping table, so the line stays
  // unchanged.
  EXPECT_EQ(line(), "Next import: Mon 2026-04-13 10:30 (every 10 minutes)");
  // Choosing a radio button only updates the line: the stored MINUTELY stays NO until the dialog
  // is applied.
  EXPECT_EQ(AppConfig().item(ScheduleKey("MINUTELY")), "NO");
}

TEST_F(ScheduleDialog, OnlyTheChosenSchedulesFieldsCanBeEdited) {
  CommonConfigNTSvc dialog(nullptr, clock_);
  dialog.optHourly()->setChecked(true);
  EXPECT_FALSE(dialog.dayTimeHour()->isEnabled());
  EXPECT_TRUE(dialog.HourTimeMinutes()->isEnabled());
  EXPECT_FALSE(dialog.MinutelyMinutes()->isEnabled());
  // The time shift stays editable whatever schedule is chosen.
  EXPECT_TRUE(dialog.txtTimeShift()->isEnabled());
}

TEST_F(ScheduleDialog, AStoredDefaultLastRunThatIsNoDateIsReported) {
  AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN", "yesterday");
  ScriptedBoxes boxes;
  // The box is raised while the dialog is built, so ScriptedBoxes must exist before it.
  CommonConfigNTSvc dialog(nullptr, clock_);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].prompt, "Failed to refresh UI from CONFIG");
  // The start editor falls back to midnight of the day before the clock's date, 12 April 2026.
  EXPECT_EQ(FromWallClock(dialog.dtStart()->dateTime()), DateTime::FromParts(2026, 4, 12));
}

}  // namespace
}  // namespace k27305::testing
