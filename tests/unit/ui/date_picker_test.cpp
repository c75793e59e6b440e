// The date-range windows: relative ranges into the editors, keys, and the zones of the UTC twin.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "support/qt_test_support.h"
#include "support/scoped_zone.h"
#include "ui/common_ui_date_picker.h"
#include "ui/common_ui_date_picker_utc.h"
#include "ui/qt_text.h"

namespace k27305::testing {
namespace {

// Hour, minute and second default to zero, so At(2026, 5, 1) is midnight on 1 May.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromParts(y, mo, d, h, mi, s);
}

// Formats to one readable string so each expectation compares a whole instant; the expectations
// read "nn" as minutes, e.g. "2026-05-15 14:37:00".
std::string Text(DateTime value) { return value.Format("yyyy-mm-dd hh:nn:ss"); }

// Each test builds its own application, a "UTC" zone and a manual clock at 2026-05-15 14:37:20, so
// every expected instant below follows from that reference.
class DatePickerTest : public ::testing::Test {
 protected:
  void SetUp() override { OffscreenApplication(); }
  ScopedZone zone_{"UTC"};
  ManualClock clock_{At(2026, 5, 15, 14, 37, 20)};
};

TEST_F(DatePickerTest, OpensWithYesterdayAndTodayAndFillsTheChosenRange) {
  // The picker is given the manual clock, so its "now" is whatever clock_ holds when a range is
  // computed.
  CommonUIDatePicker picker(nullptr, clock_);
  EXPECT_EQ(picker.cboRelDateSetting()->currentText().toStdString(), "YESTERDAY AND TODAY");
  EXPECT_EQ(picker.cboRelDateSetting()->count(), 36);
  // "Yesterday and today" starts at midnight of the day before the reference, 14 May 00:00.
  EXPECT_EQ(Text(picker.StartDate()), "2026-05-14 00:00:00");
  // The end is the reference time with its seconds dropped: 14:37:20 becomes 14:37:00.
  EXPECT_EQ(Text(picker.EndDate()), "2026-05-15 14:37:00");

  // The reference time is taken again when an entry is chosen.
  clock_.Set(At(2026, 5, 16, 9, 5));
  const int last_7_days = picker.cboRelDateSetting()->findText("LAST 7 DAYS");
  picker.cboRelDateSetting()->setCurrentIndex(last_7_days);
  // In Qt, setCurrentIndex alone does not emit activated, which stands for a user's choice, so the
  // test emits it to make the picker recompute.
  emit picker.cboRelDateSetting()->activated(last_7_days);
  // With the clock at 16 May 09:05, "last 7 days" runs from 9 May 00:00 to 16 May 00:00: it ends
  // at midnight of the reference day, not at the reference time.
  EXPECT_EQ(Text(picker.StartDate()), "2026-05-09 00:00:00");
  EXPECT_EQ(Text(picker.EndDate()), "2026-05-16 00:00:00");

  // A name with no matching entry leaves the range exactly as it was.
  picker.ChooseRelativeRange("NEXT WEEK");
  EXPECT_EQ(Text(picker.StartDate()), "2026-05-09 00:00:00");
  EXPECT_EQ(Text(picker.EndDate()), "2026-05-16 00:00:00");
}

TEST_F(DatePickerTest, KeysAcceptOrCancelAndAnEndBeforeTheStartIsRefused) {
  {
    CommonUIDatePicker picker(nullptr, clock_);
    // The cancel key rejects the dialog and marks it cancelled.
    picker.DispatchKey("cancel");
    EXPECT_TRUE(picker.Cancelled());
    EXPECT_EQ(picker.result(), QDialog::Rejected);
  }
  {
    CommonUIDatePicker picker(nullptr, clock_);
    // An end of 1 May 00:00 lies before the start of 14 May 00:00.
    picker.dtEnd()->setDateTime(ToWallClock(At(2026, 5, 1)));
    picker.findChild<QPushButton*>("wizard")->click();
    // The refused range keeps the dialog cancelled and shows the error label instead of accepting.
    EXPECT_TRUE(picker.Cancelled());
    const auto* error = picker.findChild<QLabel*>("error");
    EXPECT_FALSE(error->isHidden());
    EXPECT_NE(error->text().toStdString().find("To lies before From"), std::string::npos);

    // An end equal to the start, 14 May 00:00, is accepted, so only a strictly earlier end is
    // refused.
    picker.dtEnd()->setDateTime(ToWallClock(At(2026, 5, 14)));
    picker.findChild<QPushButton*>("wizard")->click();
    EXPECT_FALSE(picker.Cancelled());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(Text(picker.EndDate()), "2026-05-14 00:00:00");
  }
}

TEST_F(DatePickerTest, UtcTwinListsTheZonesAndHandsBackCollectorTime) {
  // 15 May: New York keeps daylight time, four hours behind UTC.
  CommonUIDatePickerUTC picker(nullptr, clock_);
  // The second argument is the collector's offset in minutes: -240 is four hours behind UTC.
  picker.Init(1, -240, 0, "Eastern Standard Time");
  QComboBox& zones = *picker.cboTimeZone();
  ASSERT_EQ(zones.count(), 4);
  EXPECT_EQ(zones.itemText(0).toStdString(), "UTC [Greenwich Mean Time]");
  EXPECT_EQ(zones.itemText(1).toStdString(), "Collector [Eastern Standard Time]");
  // Only the opening of the interface caption is checked; rfind at position 0 is a starts-with
  // test.
  EXPECT_EQ(zones.itemText(2).toStdString().rfind("Interface [", 0), 0u);
  EXPECT_EQ(zones.itemText(3).toStdString(), "Local");
  // The collector's zone is the one selected after Init.
  EXPECT_EQ(zones.currentIndex(), 1);

  // The computer's clock says 14:37 UTC: the collector's "today" ends at 10:37.
  picker.ChooseRelativeRange("TODAY");
  EXPECT_EQ(Text(FromWallClock(picker.dtStart()->dateTime())), "2026-05-15 00:00:00");
  // 14:37 UTC minus 240 minutes gives 10:37 collector time; "today" starts at the collector's
  // midnight.
  EXPECT_EQ(Text(FromWallClock(picker.dtEnd()->dateTime())), "2026-05-15 10:37:00");

  // Shown in UTC the same instants read four hours later; what is handed back stays collector time.
  picker.ShowInZone(0);
  // Switching the editors to UTC adds four hours to each shown instant: 00:00 becomes 04:00.
  EXPECT_EQ(Text(FromWallClock(picker.dtStart()->dateTime())), "2026-05-15 04:00:00");
  EXPECT_EQ(Text(FromWallClock(picker.dtEnd()->dateTime())), "2026-05-15 14:37:00");
  EXPECT_EQ(Text(picker.StartDate()), "2026-05-15 00:00:00");
  EXPECT_EQ(Text(picker.EndDate()), "2026-05-15 10:37:00");

  // A range chosen while UTC is shown is a UTC range, handed back in collector time.
  picker.ChooseRelativeRange("YESTERDAY");
  // In UTC "yesterday" is 14 May 00:00 to 15 May 00:00; four hours back gives 13 May 20:00 to 14
  // May 20:00 in collector time.
  EXPECT_EQ(Text(picker.StartDate()), "2026-05-13 20:00:00");
  EXPECT_EQ(Text(picker.EndDate()), "2026-05-14 20:00:00");
}

TEST_F(DatePickerTest, UtcTwinTakesTheReportedOffsetForAZoneNameItDoesNotKnow) {
  CommonUIDatePickerUTC picker(nullptr, clock_);
  // An empty zone name makes the caption use the zone number, and the offset of 330 minutes
  // (+05:30) drives the arithmetic.
  picker.Init(7, 330, 0, "");
  EXPECT_EQ(picker.cboTimeZone()->itemText(1).toStdString(), "Collector [time zone 7]");
  picker.ChooseRelativeRange("LAST HOUR");
  // 14:37 UTC is 20:07 at +05:30.
  EXPECT_EQ(Text(picker.StartDate()), "2026-05-15 19:00:00");
  EXPECT_EQ(Text(picker.EndDate()), "2026-05-15 20:00:00");
  picker.ShowInZone(0);
  // 19:00 at +05:30 is 13:30 UTC.
  EXPECT_EQ(Text(FromWallClock(picker.dtStart()->dateTime())), "2026-05-15 13:30:00");
  EXPECT_EQ(Text(picker.StartDate()), "2026-05-15 19:00:00");
}

}  // namespace
}  // namespace k27305::testing
