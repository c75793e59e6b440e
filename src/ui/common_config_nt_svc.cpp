/*
 * A settings dialog that edits the unattended import schedule held in the application
 * configuration. The constructor builds three groups of widgets, lists the five numeric fields in
 * numbers_ with their keys and range rules, wires every field and schedule choice to
 * UpdateNextRun, and loads the stored values last. LoadMore copies the configuration into the
 * widgets. Apply writes them back, sending each numeric field through ApplyNumber, which either
 * brings the entry into range or restores the stored text. UpdateNextRun reads numbers_ by
 * position, so the order of its entries is part of the contract between the constructor and that
 * method.
 */
#include "ui/common_config_nt_svc.h"

#include <QButtonGroup>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "config/app_config.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/column_values.h"
#include "start/configuration_keys.h"
#include "ui/help_topics.h"
#include "ui/qt_text.h"
#include "ui/setting_rules.h"

namespace k27305 {
namespace {

constexpr char kSchedule[] = "OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\";
constexpr char kShiftKey[] = "OPTIONS\\AUTOMATED_IMPORT\\STARTDATE_SHIFT_MINUTE";
constexpr char kDefaultLastRunKey[] = "OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN";
constexpr char kCalcKey[] = "OPTIONS\\AUTOMATED_IMPORT\\SUBMIT_CALC_REQUEST";
constexpr char kModeKey[] = "OPTIONS\\AUTOMATED_IMPORT\\REAL_OPERATION_MODE";
// How often the next-run line follows the clock while the dialog stays open.
constexpr int kNextRunRefreshMs = 30000;

// Joins the schedule prefix and a name, e.g. "DAILY_HOUR" gives
// "OPTIONS\\AUTOMATED_IMPORT\\SCHEDULE\\DAILY_HOUR".
std::string ScheduleKey(const char* name) { return std::string(kSchedule) + name; }

// Builds a range rule for NumberRule; with ClampedTo(0, 23), 30 becomes 23 and -5 becomes 0.
std::function<std::int64_t(std::int64_t)> ClampedTo(std::int64_t low, std::int64_t high) {
  return [low, high](std::int64_t value) { return std::clamp(value, low, high); };
}

QLineEdit* NumberEdit(QWidget* parent, const char* name, const QString& tooltip) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setToolTip(tooltip);
  edit->setMaximumWidth(70);
  return edit;
}

QRadioButton* Option(QWidget* parent, const char* name, const QString& caption, const QString& tooltip) {
  auto* option = new QRadioButton(caption, parent);
  option->setObjectName(name);
  option->setToolTip(tooltip);
  return option;
}

// LoadMore tests the calculation and mode keys only against "YES", so any other stored text
// selects the second option of that pair.
void SetYesNo(const std::string& key, bool yes) { AppConfig().item(key, yes ? "YES" : "NO"); }

}  // namespace

CommonConfigNTSvc::CommonConfigNTSvc(QWidget* parent, const Clock& clock)
    : SettingsDialog(parent, "CommonConfigNTSvc", tr("Automated Import Configuration"), kHelpScheduleSettings,
                     {.save = true,
                      .apply_tip = tr("Check the fields and take the schedule over without saving it"),
                      .save_tip = tr("Apply, then save the configuration; a running service picks up the "
                                     "saved schedule within a minute (Enter)"),
                      .help_tip = tr("How the unattended schedule works (F1)")}),
      clock_(clock) {
  // The Build* helpers create the edits, so they must run before numbers_ is filled with their
  // pointers.
  Content()->addWidget(BuildSchedule());
  Content()->addWidget(BuildWindow());
  Content()->addWidget(BuildChoices());
  Content()->addStretch();

  // UpdateNextRun reads entries 0 to 3 as daily hour, daily minute, hourly minute and minutes
  // between imports, so this order must stay. The shift at entry 4 only feeds Apply and
  // SettingKeys. An out-of-range shift such as 100000 is stored as 86400.
  numbers_ = {
      {day_time_hour_, ScheduleKey("DAILY_HOUR"), ClampedTo(0, 23)},
      {day_time_minutes_, ScheduleKey("DAILY_MINUTE"), ClampedTo(0, 59)},
      {hour_time_minutes_, ScheduleKey("HOURLY_MINUTE"), ClampedTo(0, 59)},
      {minutely_minutes_, ScheduleKey("MINUTELY_MINUTE"), MinutelyMinutesRule},
      {txt_time_shift_, kShiftKey, ClampedTo(-86400, 86400)},
  };
  // Every numeric edit refreshes the next-run line as it is typed, including when LoadMore or
  // ApplyNumber sets its text.
  for (const NumberRule& number : numbers_)
    connect(number.edit, &QLineEdit::textChanged, this, &CommonConfigNTSvc::UpdateNextRun);
  // toggled fires for the button turning off as well as the one turning on, so a change of choice
  // runs this handler twice. The second run sees the final state.
  for (QRadioButton* option : {opt_daily_, opt_hourly_, opt_minutely_}) {
    connect(option, &QRadioButton::toggled, this, [this] {
      EnableChosenSchedule();
      UpdateNextRun();
    });
  }
  // Each choice is followed by its own fields, so that Tab after choosing leads into them.
  QWidget* previous = opt_daily_;
  // Chains the tab order from opt_daily_ through each choice's fields, then into the window and
  // choice groups.
  for (QWidget* next : std::initializer_list<QWidget*>{
           day_time_hour_, day_time_minutes_, opt_hourly_, hour_time_minutes_, opt_minutely_, minutely_minutes_,
           dt_start_, txt_time_shift_, opt_calc_all_, opt_calc_none_, mode_real_, mode_test_}) {
    setTabOrder(previous, next);
    previous = next;
  }
  // The timer is parented to the dialog and dies with it. Each tick recounts the next run from the
  // current clock time, so the line does not go stale while the dialog stays open.
  auto* refresh = new QTimer(this);
  connect(refresh, &QTimer::timeout, this, &CommonConfigNTSvc::UpdateNextRun);
  refresh->start(kNextRunRefreshMs);

  setMinimumWidth(520);
  // Loading comes last, once every widget and numbers_ exist.
  LoadSettings();
}

// Grid rows 0 to 2 pair each schedule choice with its fields. Row 3 holds the next-run line across
// both columns.
QWidget* CommonConfigNTSvc::BuildSchedule() {
  auto* group = new QGroupBox(tr("When the service imports"), this);
  opt_daily_ = Option(group, "optDaily", tr("&Daily at"), tr("Import once a day at the time given"));
  opt_hourly_ =
      Option(group, "optHourly", tr("Hou&rly at minute"), tr("Import every hour at the minute given"));
  opt_minutely_ = Option(group, "optMinutely", tr("Every &N minutes"),
                         tr("Import when the service starts, then N minutes after the start of the previous "
                            "import"));
  day_time_hour_ = NumberEdit(group, "dayTimeHour", tr("Hour of the daily import, 0 to 23"));
  day_time_minutes_ = NumberEdit(group, "dayTimeMinutes", tr("Minute of the daily import, 0 to 59"));
  hour_time_minutes_ = NumberEdit(group, "HourTimeMinutes", tr("Minute past each hour, 0 to 59"));
  minutely_minutes_ =
      NumberEdit(group, "MinutelyMinutes",
                 tr("Minutes between imports, 0 to 1440 (0: every minute); a negative number counts as 10"));
  lbl_next_run_ = new QLabel(group);
  lbl_next_run_->setObjectName("lblNextRun");
  lbl_next_run_->setToolTip(tr("The next import this schedule gives, counted from now"));
  QFont bold = lbl_next_run_->font();
  bold.setBold(true);
  lbl_next_run_->setFont(bold);

  auto* grid = new QGridLayout(group);
  grid->addWidget(opt_daily_, 0, 0);
  auto* daily = new QHBoxLayout;
  daily->addWidget(day_time_hour_);
  daily->addWidget(new QLabel(":", group));
  daily->addWidget(day_time_minutes_);
  daily->addWidget(new QLabel(tr("(hour 0-23 : minute 0-59)"), group));
  daily->addStretch();
  grid->addLayout(daily, 0, 1);
  grid->addWidget(opt_hourly_, 1, 0);
  auto* hourly = new QHBoxLayout;
  hourly->addWidget(hour_time_minutes_);
  hourly->addWidget(new QLabel(tr("(0-59)"), group));
  hourly->addStretch();
  grid->addLayout(hourly, 1, 1);
  grid->addWidget(opt_minutely_, 2, 0);
  auto* minutely = new QHBoxLayout;
  minutely->addWidget(minutely_minutes_);
  minutely->addWidget(new QLabel(tr("(0-1440; 0: every minute)"), group));
  minutely->addStretch();
  grid->addLayout(minutely, 2, 1);
  grid->addWidget(lbl_next_run_, 3, 0, 1, 2);
  // Column 1 takes the spare width, so the option captions keep their natural size.
  grid->setColumnStretch(1, 1);

  // Radio buttons in one group box are exclusive already; the button group keeps them so when hidden.
  auto* choice = new QButtonGroup(group);
  for (QRadioButton* option : {opt_daily_, opt_hourly_, opt_minutely_}) choice->addButton(option);
  return group;
}

// The default last-run date and the start shift of each facility's window.
QWidget* CommonConfigNTSvc::BuildWindow() {
  auto* group = new QGroupBox(tr("Import window of each facility"), this);
  dt_start_ = new QDateTimeEdit(group);
  dt_start_->setObjectName("dtStart");
  // With the UTC time spec, Qt shows the value without applying a local time-zone offset.
  dt_start_->setTimeSpec(Qt::UTC);
  dt_start_->setDisplayFormat("yyyy-MM-dd HH:mm:ss");
  dt_start_->setCalendarPopup(true);
  // The earliest date the edit accepts is the start of 1970.
  dt_start_->setMinimumDateTime(ToWallClock(DateTime::FromParts(1970, 1, 1)));
  dt_start_->setToolTip(tr("Where the import of a facility without a stored last-run date starts "
                           "(year-month-day hours:minutes:seconds)\nSetting: %1")
                            .arg(kDefaultLastRunKey));
  txt_time_shift_ = NumberEdit(group, "txtTimeShift",
                               tr("Minutes added to the start of each facility's window, -86400 to 86400; a "
                                  "negative number reads further back\nSetting: %1")
                                   .arg(kShiftKey));
  auto* form = new QFormLayout(group);
  form->addRow(tr("Default &last-run date:"), dt_start_);
  form->addRow(tr("Start shi&ft (minutes):"), txt_time_shift_);
  return group;
}

// Calculation choice and mode sit in separate group boxes. Radio buttons are exclusive per parent,
// so each pair forms its own exclusive set.
QWidget* CommonConfigNTSvc::BuildChoices() {
  auto* row = new QWidget(this);
  auto* calc = new QGroupBox(tr("After importing a facility"), row);
  opt_calc_all_ =
      Option(calc, "optCalcAll", tr("Submit a calc&ulation request"),
             tr("Ask Corvane Tessary to recalculate the imported period\nSetting: %1").arg(kCalcKey));
  opt_calc_none_ =
      Option(calc, "optCalcNone", tr("No calculation re&quest"),
             tr("Leave the calculations to Corvane Tessary's own schedule\nSetting: %1").arg(kCalcKey));
  auto* calc_layout = new QVBoxLayout(calc);
  calc_layout->addWidget(opt_calc_all_);
  calc_layout->addWidget(opt_calc_none_);

  auto* mode = new QGroupBox(tr("Mode"), row);
  mode_real_ = Option(mode, "modeReal", tr("R&eal: write into Corvane Tessary"),
                      tr("Unattended imports write their values\nSetting: %1").arg(kModeKey));
  mode_test_ = Option(
      mode, "modeTest", tr("&Test: decide and log, write nothing"),
      tr("Unattended imports take every decision and log it, but write nothing\nSetting: %1").arg(kModeKey));
  auto* mode_layout = new QVBoxLayout(mode);
  mode_layout->addWidget(mode_real_);
  mode_layout->addWidget(mode_test_);

  auto* layout = new QHBoxLayout(row);
  // Zero margins keep this row aligned with the group boxes above it.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(calc);
  layout->addWidget(mode);
  return row;
}

// The schedule choice comes from ReadScheduleSettings. The numeric fields receive the raw stored
// text, unclamped, and clamping happens only on Apply.
void CommonConfigNTSvc::LoadMore() {
  const QENConfiguration& config = AppConfig();
  // The choice the service follows: hourly before every N minutes, daily when neither is on.
  const ScheduleSettings schedule = ReadScheduleSettings(config);
  (schedule.hourly ? opt_hourly_ : schedule.minutely ? opt_minutely_ : opt_daily_)->setChecked(true);
  // Each setText fires textChanged and so UpdateNextRun. The explicit call below covers the choice
  // buttons.
  for (const NumberRule& number : numbers_) number.edit->setText(ToQString(config.item(number.key)));
  (config.item(kCalcKey) == "YES" ? opt_calc_all_ : opt_calc_none_)->setChecked(true);
  (config.item(kModeKey) == "YES" ? mode_real_ : mode_test_)->setChecked(true);
  EnableChosenSchedule();
  UpdateNextRun();
  // The date is read after the other fields, so a bad date still leaves every other field loaded.
  const std::string stored = config.item(kDefaultLastRunKey);
  const std::optional<DateTime> date = ParseDateText(stored);
  // A date that cannot be read is replaced by the key's own default: yesterday at midnight.
  dt_start_->setDateTime(ToWallClock(date.value_or(clock_.Now().DateOnly().AddDays(-1))));
  // The edit already shows the fallback date when this throws, so an Apply after the error stores
  // that fallback.
  if (!date)
    throw std::runtime_error("the setting " + std::string(kDefaultLastRunKey) + " does not hold a date");
}

// Writes all three schedule flags, so exactly one reads "YES", the one whose button is checked.
bool CommonConfigNTSvc::Apply() {
  // An exception part-way leaves the keys written before it in the configuration; only the return
  // value reports the failure.
  try {
    SetYesNo(ScheduleKey("DAILY"), opt_daily_->isChecked());
    SetYesNo(ScheduleKey("HOURLY"), opt_hourly_->isChecked());
    SetYesNo(ScheduleKey("MINUTELY"), opt_minutely_->isChecked());
    // A non-numeric entry does not stop Apply. ApplyNumber reports it, keeps the stored value, and
    // Apply still returns true.
    for (const NumberRule& number : numbers_) ApplyNumber(number);
    // Converts the edit's value back from wall-clock form and stores it as text in
    // kConfigDatePattern.
    AppConfig().item(kDefaultLastRunKey, FromWallClock(dt_start_->dateTime()).Format(kConfigDatePattern));
    SetYesNo(kCalcKey, opt_calc_all_->isChecked());
    SetYesNo(kModeKey, mode_real_->isChecked());
  } catch (const std::exception& error) {
    LogActivity(std::string("Apply failed in CommonConfigNTSvc: ") + error.what(), 1);
    Warn("Unable to apply settings");
    return false;
  }
  // ApplyNumber may have rewritten field texts to clamped values, so the next-run line is
  // recounted before Applied is emitted.
  UpdateNextRun();
  emit Applied();
  return true;
}

// Six fixed keys plus the five numeric keys from numbers_, eleven in all.
std::vector<std::string> CommonConfigNTSvc::SettingKeys() const {
  std::vector<std::string> keys = {ScheduleKey("DAILY"),
                                   ScheduleKey("HOURLY"),
                                   ScheduleKey("MINUTELY"),
                                   kDefaultLastRunKey,
                                   kCalcKey,
                                   kModeKey};
  for (const NumberRule& number : numbers_) keys.push_back(number.key);
  return keys;
}

// WholeNumberOf rejects text that is not a whole number. In that case a box names the key, the
// field gets the stored text back, and the configuration stays unchanged.
void CommonConfigNTSvc::ApplyNumber(const NumberRule& number) {
  const std::optional<std::int64_t> entered = WholeNumberOf(ToStdString(number.edit->text()));
  if (!entered) {
    AppMsgBox().QenMsgBox("Invalid value provided for '" + number.key + "'. Will use previous value.",
                          kMbOk | kMbIconExclamation, std::string("Validation failed"));
    number.edit->setText(ToQString(AppConfig().item(number.key)));
    return;
  }
  // The rule's result is both stored and written back to the field, e.g. 75 entered as the daily
  // minute becomes 59 in both places.
  const std::string value = std::to_string(number.rule(*entered));
  AppConfig().item(number.key, value);
  number.edit->setText(ToQString(value));
}

// Mirrors ApplyNumber without writing anything. An unreadable entry falls back to the stored
// value, and an unreadable stored value gives 0.
std::int64_t CommonConfigNTSvc::EffectiveNumber(const NumberRule& number) const {
  if (const std::optional<std::int64_t> entered = WholeNumberOf(ToStdString(number.edit->text())))
    return number.rule(*entered);
  return WholeNumberOf(AppConfig().item(number.key)).value_or(0);
}

// Returns early while numbers_ is empty, because the indexing below needs all its entries.
void CommonConfigNTSvc::UpdateNextRun() {
  if (numbers_.empty()) return;
  // Only hourly and minutely are set. Daily is what remains when neither is checked, matching the
  // order LoadMore uses.
  ScheduleSettings schedule;
  schedule.hourly = opt_hourly_->isChecked();
  schedule.minutely = opt_minutely_->isChecked();
  // The int casts are lossless for the hour and minute fields, whose rules clamp to 0 to 23 and 0
  // to 59.
  schedule.daily_hour = static_cast<int>(EffectiveNumber(numbers_[0]));
  schedule.daily_minute = static_cast<int>(EffectiveNumber(numbers_[1]));
  schedule.hourly_minute = static_cast<int>(EffectiveNumber(numbers_[2]));
  schedule.minutely_minutes = static_cast<int>(EffectiveNumber(numbers_[3]));
  const QDateTime next = ToWallClock(NextScheduledRun(schedule, clock_.Now()));
  // The English locale keeps the weekday abbreviation English whatever the system locale is.
  lbl_next_run_->setText(tr("Next import: %1 (%2)")
                             .arg(QLocale(QLocale::English).toString(next, "ddd yyyy-MM-dd HH:mm"),
                                  ToQString(ScheduleDescription(schedule))));
}

// Only the checked choice's fields can be edited. Apply still stores the disabled ones through
// ApplyNumber.
void CommonConfigNTSvc::EnableChosenSchedule() {
  day_time_hour_->setEnabled(opt_daily_->isChecked());
  day_time_minutes_->setEnabled(opt_daily_->isChecked());
  hour_time_minutes_->setEnabled(opt_hourly_->isChecked());
  minutely_minutes_->setEnabled(opt_minutely_->isChecked());
}

}  // namespace k27305
