#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "service/schedule.h"
#include "ui/settings_dialog.h"
#include "util/clock.h"

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace k27305 {

// The schedule of the unattended service: daily, hourly or every N minutes, the start shift and default
// last-run date of each facility's window, calculation requests and real or test mode. A line shows the next
// import the schedule gives, following the fields as they are edited.
class CommonConfigNTSvc : public SettingsDialog {
  Q_OBJECT

 public:
  explicit CommonConfigNTSvc(QWidget* parent = nullptr, const Clock& clock = DefaultClock());

  // Stores every field by its rule: a non-numeric entry says "Invalid value provided for '<key>'. Will use
  // previous value." and gets the stored value back; numbers are brought into their range.
  bool Apply() override;
  std::vector<std::string> SettingKeys() const override;

  QRadioButton* optDaily() const { return opt_daily_; }
  QRadioButton* optHourly() const { return opt_hourly_; }
  QRadioButton* optMinutely() const { return opt_minutely_; }
  QLineEdit* dayTimeHour() const { return day_time_hour_; }
  QLineEdit* dayTimeMinutes() const { return day_time_minutes_; }
  QLineEdit* HourTimeMinutes() const { return hour_time_minutes_; }
  QLineEdit* MinutelyMinutes() const { return minutely_minutes_; }
  QLineEdit* txtTimeShift() const { return txt_time_shift_; }
  QDateTimeEdit* dtStart() const { return dt_start_; }
  QRadioButton* optCalcAll() const { return opt_calc_all_; }
  QRadioButton* optCalcNone() const { return opt_calc_none_; }
  QRadioButton* modeReal() const { return mode_real_; }
  QRadioButton* modeTest() const { return mode_test_; }
  QLabel* lblNextRun() const { return lbl_next_run_; }

 protected:
  void LoadMore() override;

 private:
  // A numeric field, its key and the rule that brings a number into range.
  struct NumberRule {
    QLineEdit* edit;
    std::string key;
    std::function<std::int64_t(std::int64_t)> rule;
  };

  QWidget* BuildSchedule();
  QWidget* BuildWindow();
  QWidget* BuildChoices();
  void ApplyNumber(const NumberRule& number);
  // The number the field would store: its entry by its rule, else the stored value.
  std::int64_t EffectiveNumber(const NumberRule& number) const;
  void UpdateNextRun();
  void EnableChosenSchedule();

  const Clock& clock_;
  QRadioButton* opt_daily_;
  QRadioButton* opt_hourly_;
  QRadioButton* opt_minutely_;
  QLineEdit* day_time_hour_;
  QLineEdit* day_time_minutes_;
  QLineEdit* hour_time_minutes_;
  QLineEdit* minutely_minutes_;
  QLineEdit* txt_time_shift_;
  QDateTimeEdit* dt_start_;
  QRadioButton* opt_calc_all_;
  QRadioButton* opt_calc_none_;
  QRadioButton* mode_real_;
  QRadioButton* mode_test_;
  QLabel* lbl_next_run_;
  std::vector<NumberRule> numbers_;
};

}  // namespace k27305
