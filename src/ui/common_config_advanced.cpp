/*
 * Builds the advanced settings dialog as tabs of scrollable form pages whose fields are registered
 * on the base dialog's SettingsForm. The upload page's plant picker is no form field, so LoadMore,
 * SettingKeys and StoreMore load, list and store its name and id. CheckMore adds checks that span
 * fields: the fixed date range, and the configuration password when protection is switched off.
 * Entered gives the value a field would save, falling back to the saved setting; LoadPlants uses
 * it to list plants before anything is saved.
 */
#include "ui/common_config_advanced.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>
#include <limits>

#include "config/app_config.h"
#include "config/secrets.h"
#include "csv/upload_settings.h"
#include "odbc/column_values.h"
#include "ui/common_config_ai_mapping.h"
#include "ui/common_config_units.h"
#include "ui/config_password_dialog.h"
#include "ui/help_topics.h"
#include "ui/qt_config_password_prompt.h"
#include "ui/qt_text.h"
#include "ui/setting_rules.h"
#include "ui/upload_plant_picker.h"
#include "util/text.h"

namespace k27305 {
namespace {

// Keys the dialog reads or compares itself, beyond handing them to the form.
constexpr char kProtectKey[] = "OPTIONS\\PASSWORD_PROTECT_CONFIG";
constexpr char kFixStartKey[] = "OPTIONS\\NOIU\\ASKFORDATES\\FIX_STARTDATE";
constexpr char kFixEndKey[] = "OPTIONS\\NOIU\\ASKFORDATES\\FIX_ENDDATE";
// The plant keys belong to no form field; their values are written from the plant picker.
constexpr char kPlantKey[] = "CSV\\CSV_EXP_PLANT";
constexpr char kPlantIdKey[] = "CSV\\CSV_EXP_PLANT_ID";
// Upper bound of the cache setpoint fields: the largest 32-bit signed value, held as int64.
constexpr std::int64_t kLargestSetpoint = std::numeric_limits<std::int32_t>::max();

// Takes its text by value and returns it with ASCII letters upper-cased. It is passed to the
// facility field, so northwtp would become NORTHWTP.
std::string Upper(std::string text) { return UpperAscii(text); }

}  // namespace

// tabs_ is created in the initializer list, so every Build call below can add its page to it.
CommonConfigAdvanced::CommonConfigAdvanced(QWidget* parent)
    : SettingsDialog(
          parent, "CommonConfigAdvanced", tr("Advanced Configuration"), kHelpAdvancedSettings,
          {.save = true, .apply_tip = {}, .save_tip = {}, .help_tip = tr("What each option does (F1)")}),
      tabs_(new QTabWidget(this)) {
  tabs_->setObjectName("tabs");
  tabs_->setUsesScrollButtons(true);
  // Pages are built in tab order, and each registers its fields on the shared form.
  BuildLoggingPage();
  BuildImportPage();
  BuildDatesPage();
  BuildCsvPage();
  BuildUploadPage();
  BuildServicePage();
  BuildMonitoringPage();
  BuildCompatibilityPage();
  // The tab widget fills the base dialog's content area.
  Content()->addWidget(tabs_);
  resize(720, 500);
  // Loaded only after every page exists, since the fields it fills are made by the Build calls
  // above.
  LoadSettings();
}

// Returns the page's form layout for the caller's rows; its parentWidget is the page, which the
// scroll area holds. A non-empty note becomes a wrapped, full-width first row.
QFormLayout* CommonConfigAdvanced::AddPage(const QString& title, const QString& note) {
  auto* page = new QWidget;
  auto* rows = new QFormLayout(page);
  rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  if (!note.isEmpty()) {
    auto* label = new QLabel(note, page);
    label->setWordWrap(true);
    rows->addRow(label);
  }
  auto* scroll = new QScrollArea(tabs_);
  scroll->setWidget(page);
  // Resizable, so the page follows the tab's size and scrolls only when it is taller.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  tabs_->addTab(scroll, title);
  return rows;
}

QPushButton* CommonConfigAdvanced::AddButton(QFormLayout* rows, const char* name, const QString& caption,
                                             const QString& tooltip) {
  auto* button = new QPushButton(caption, rows->parentWidget());
  button->setObjectName(name);
  button->setToolTip(tooltip);
  // Not auto-default, so pressing Enter in a field of the dialog does not trigger this button.
  button->setAutoDefault(false);
  // At its own width, not stretched over the row.
  auto* row = new QHBoxLayout;
  row->addWidget(button);
  row->addStretch();
  // An empty label puts the button row in the field column.
  rows->addRow(QString(), row);
  return button;
}

void CommonConfigAdvanced::BuildLoggingPage() {
  QFormLayout* rows = AddPage(tr("Logging and protection"));
  SettingsForm& form = Form();
  // Number takes the allowed range last, here 0 to 9.
  form.Number(
      rows, "OPTIONS\\LOG_VERBOSITY", tr("Log &level:"),
      tr("How much the log and the activity list tell: 0 the essential lines, 1 progress, 2 diagnostics, "
         "up to 9, a full trace. No password is written at any level."),
      0, 9);
  form.Number(rows, "OPTIONS\\KEEP_LOGS_FOR", tr("&Keep logs for (days):"),
              tr("Log files older than this are removed."), 7, 1000);
  form.YesNo(
      rows, "OPTIONS\\ENCRYPT_PROTECT_CONFIG", tr("&Encrypt the configuration file"),
      tr("Stores the settings part of the configuration file enciphered from the next save on. Passwords "
         "are protected in any case."),
      true);
  // Switching this from YES to another value is caught in CheckMore, which then asks for the
  // password.
  form.YesNo(rows, kProtectKey, tr("Ask for the configuration &password before every save"),
             tr("Every save asks for the configuration password; cancelling the question cancels the save. "
                "Switching this off needs the password."));
  QPushButton* change = AddButton(rows, "btnChangePassword", tr("Change configuration pass&word..."),
                                  tr("Enter the current configuration password, then the new one twice"));
  // The password change runs in its own dialog at once, apart from this dialog's save.
  connect(change, &QPushButton::clicked, this, &CommonConfigAdvanced::ChangeConfigPassword);
  form.YesNo(
      rows, "OPTIONS\\PASSWORD_PROTECT_INTERACTIVE_IMPORT",
      tr("Imports from the window need a Corvane Tessary s&uper user"),
      tr("Every import started from the window first asks for a super user's name and password, checked by "
         "the database. The service is not affected."));
}

void CommonConfigAdvanced::BuildImportPage() {
  QFormLayout* rows = AddPage(tr("Import"));
  SettingsForm& form = Form();
  form.YesNo(rows, "OPTIONS\\DONT_OVERWRITE_TESSARY",
             tr("&Don't overwrite values already in Corvane Tessary"),
             tr("A value is written only where Corvane Tessary has none yet for that variable and time."));
  form.YesNo(rows, "OPTIONS\\SKIP_UNCHANGED_VALUES", tr("S&kip values already stored unchanged"),
             tr("A value whose stored number, text and status are already what the import would write is "
                "counted but not written again, so it gains no audit row. Off: every value is rewritten."));
  // Attempts allow 0 to 999, and the waits between them 1 to 59 seconds.
  form.Number(rows, "SOURCE\\RECOVERY\\ATTEMPTS", tr("Source a&ttempts:"),
              tr("How often a facility's read from Nimbra is tried before the facility is skipped."), 0, 999);
  form.Number(rows, "SOURCE\\RECOVERY\\SECONDS", tr("Source &wait (s):"),
              tr("Seconds between two attempts to read from Nimbra."), 1, 59);
  form.Number(rows, "TARGET\\RECOVERY\\ATTEMPTS", tr("Ta&rget attempts:"),
              tr("How often a write into Corvane Tessary is tried before the import ends."), 0, 999);
  form.Number(rows, "TARGET\\RECOVERY\\SECONDS", tr("Target wa&it (s):"),
              tr("Seconds between two attempts to write into Corvane Tessary."), 1, 59);
  form.TrueFalse(
      rows, "OPTIONS\\PERFORMANCE\\THROTTLE", tr("Thr&ottle source polls"),
      tr("Kept for compatibility: this version reads Nimbra once per facility and does not wait."));
  form.Number(rows, "OPTIONS\\PERFORMANCE\\POLL_WAIT", tr("Poll wait (&ms):"),
              tr("The wait of the throttle, in milliseconds; no effect in this version."), 1, 9999);
  form.TrueFalse(
      rows, "TARGET\\IGNORECASEDURINGMATCH\\ENABLED", tr("I&gnore case when matching"),
      tr("A variable's source location and test match Nimbra's names whatever their upper and lower "
         "case."));
  // Both sub-dialogs open modally over this one through the slots at the end of the file.
  QPushButton* units = AddButton(rows, "btnUnits", tr("U&nit Conversion..."),
                                 tr("The table of unit conversions applied before a number is written"));
  connect(units, &QPushButton::clicked, this, &CommonConfigAdvanced::OpenUnitConversion);
  QPushButton* mapping =
      AddButton(rows, "btnAiMapping", tr("Additional-In&formation Mapping..."),
                tr("Which fields of a result go into which additional-information columns"));
  connect(mapping, &QPushButton::clicked, this, &CommonConfigAdvanced::OpenAiMapping);
}

void CommonConfigAdvanced::BuildDatesPage() {
  QFormLayout* rows = AddPage(tr("Dates"));
  SettingsForm& form = Form();
  form.TrueFalse(
      rows, "OPTIONS\\NOIU\\ASKFORDATES\\HIDE_UI", tr("Use the &fixed dates instead of asking"),
      tr("Imports started from the window take the two dates below instead of showing the date-range "
         "picker. The service is not affected."));
  // The two dates are checked against each other in CheckMore, not by either field alone.
  form.Date(rows, kFixStartKey, tr("Fixed sta&rt date:"), tr("Start of the fixed range."));
  form.Date(rows, kFixEndKey, tr("Fixed &end date:"), tr("End of the fixed range; not before its start."));
  // The facility text goes through IdentifierProblem and, through Upper, is stored in upper case.
  form.Text(rows, "OPTIONS\\NOIU\\LIMITFACILITY", tr("&Limit to facility:"),
            tr("Every import, the service's included, only considers this facility (its identifier, e.g. "
               "NORTHWTP). Empty: all facilities."),
            IdentifierProblem, false, Upper);
  form.TrueFalse(rows, "CORVANETESSARY\\G2_INDIRECT_TYPE",
                 tr("The collector's clock runs in another time &zone"),
                 tr("Imports from the window offer the date range in a chosen time zone and import in the "
                    "collector's time."));
}

void CommonConfigAdvanced::BuildCsvPage() {
  QFormLayout* rows =
      AddPage(tr("CSV"), tr("The CSV settings are read when the program starts: save, then start "
                            "the program (and the service) again."));
  SettingsForm& form = Form();
  form.YesNo(rows, "CSV\\CSV_OUTPUT", tr("Write imports to a CSV &file instead of Corvane Tessary"),
             tr("Imports write their values to the CSV file below instead of the value tables."));
  form.Path(rows, "CSV\\CSV_OUT_PATH", tr("Output f&older:"),
            tr("Folder of the output file; a closing '/' is added."), PathField::Pick::kFolder, {},
            WithClosingSlash);
  form.Text(
      rows, "CSV\\CSV_OUT_FILENAME", tr("Output file &name:"),
      tr("Name of the output file; {yyyy}, {mm}, {dd}, {hh}, {nn} (and their one-letter forms) are replaced "
         "by the time the file is opened."),
      FileNameProblem);
  form.YesNo(rows, "CSV\\CSV_OUT_OVERWRITE", tr("O&verwrite the file at the start of each import"),
             tr("Yes: a file of the same name is started afresh. No: lines are added to it."));
  form.YesNo(rows, "CSV\\CSV_OUT_SCADA_STAT", tr("SCADA status column"),
             tr("Kept for compatibility; the file always has the five columns StartTime, StopTime, "
                "SampleLocation, Analyte and Value."));
  form.YesNo(rows, "CSV\\CSV_INPUT", tr("Read the variables from a CSV file (CSV &input)"),
             tr("The variables come from the file below and no Corvane Tessary database is used."));
  form.Path(rows, "CSV\\CSV_IN_PATH", tr("Input fol&der:"),
            tr("Folder of the variable file; a closing '/' is added."), PathField::Pick::kFolder, {},
            WithClosingSlash);
  form.Text(rows, "CSV\\CSV_IN_FILENAME", tr("Input file na&me:"), tr("Name of the variable file."),
            FileNameProblem);
}

void CommonConfigAdvanced::BuildUploadPage() {
  QFormLayout* rows =
      AddPage(tr("CSV upload"), tr("After each successful import with CSV output the file can be "
                                   "sent to the spreadsheet import of a plant in Nimbra."));
  SettingsForm& form = Form();
  form.YesNo(rows, "CSV\\CSV_EXPORT", tr("&Upload the file after each import"),
             tr("After each successful import with CSV output the file is uploaded to the plant below."));
  form.Text(
      rows, "CSV\\CSV_EXP_URL", tr("Upload a&ddress:"),
      tr("Any address of your Nimbra tenant (e.g. the Nimbra address); the upload goes to its api- service."),
      NimbraAddressProblem);
  form.Text(rows, "CSV\\CSV_EXP_USER", tr("Upload &user:"),
            tr("The Nimbra account used for the upload and for listing the plants."));
  // A secret field; LoadPlants reads its entry back through SecretSettingValue.
  form.Secret(rows, "CSV\\CSV_EXP_PWD", tr("Upload pass&word:"), tr("The password of the upload account."));
  form.Text(rows, "CSV\\CSV_EXP_PROXY", tr("Upload pro&xy:"),
            tr("The proxy for the upload and the plant list, e.g. proxy.example.local:8080. Empty: a direct "
               "connection."),
            ProxyProblem);
  // The picker is no form field: LoadMore shows its plant name and id and StoreMore writes them.
  // Its load request goes to LoadPlants.
  plants_ = new UploadPlantPicker(rows->parentWidget());
  rows->addRow(tr("&Plant:"), plants_);
  connect(plants_, &UploadPlantPicker::LoadRequested, this, &CommonConfigAdvanced::LoadPlants);
}

void CommonConfigAdvanced::BuildServicePage() {
  QFormLayout* rows = AddPage(tr("Service"));
  SettingsForm& form = Form();
  form.Text(rows, "OPTIONS\\INSTANCE_SERVICE_NAME", tr("Service &name:"),
            tr("The systemd service that the status and activity views watch, e.g. k27305."), UnitNameProblem,
            true);
  form.Number(
      rows, "OPTIONS\\REFRESH_STATUS_SECONDS", tr("Status &refresh (s):"),
      tr("How often the status view asks for the service's state, 0 to 99 seconds (0 is taken as 1)."), 0,
      99);
  form.Number(rows, "OPTIONS\\REFRESH_LOG_SECONDS", tr("Log re&fresh (s):"),
              tr("How often the activity view reads the service's log; 0 stops the refresh."), 0, 99);
  form.Number(rows, "OPTIONS\\REFRESH_LOGSIZE", tr("Log &tail (bytes):"),
              tr("How much of the end of the service's log the activity view shows."), 1024, 99999);
  form.Text(rows, "OPTIONS\\SUPPORT\\RELEASE_NOTES_URL", tr("Release n&otes page:"),
            tr("The page that Support > Release Notes on the Web opens."), WebAddressProblem, true);
  form.Text(rows, "OPTIONS\\SUPPORT\\UPDATES_URL", tr("U&pdates page:"),
            tr("The page that Support > Check for Updates opens."), WebAddressProblem, true);
}

void CommonConfigAdvanced::BuildMonitoringPage() {
  QFormLayout* rows = AddPage(tr("Monitoring"), tr("How k27305 status judges the imports, for monitoring "
                                                   "systems, and the service's metrics file."));
  SettingsForm& form = Form();
  form.Number(
      rows, "OPTIONS\\MONITORING\\WARNING_PERIODS", tr("&Warning after (periods):"),
      tr("A facility without a successful real import for this many schedule periods (a day, an hour or "
         "N minutes) is a warning."),
      1, 1000);
  form.Number(rows, "OPTIONS\\MONITORING\\CRITICAL_PERIODS", tr("C&ritical after (periods):"),
              tr("A facility without a successful real import for this many schedule periods is critical."),
              1, 1000);
  // Each choice pairs the shown text with the stored value, e.g. Warning stores WARNING.
  form.Choice(rows, "OPTIONS\\MONITORING\\FAILED_RUN", tr("A &failed last run is:"),
              tr("The state of a facility whose last run ended with an error."),
              {{tr("Critical"), "CRITICAL"}, {tr("Warning"), "WARNING"}});
  form.YesNo(rows, "OPTIONS\\MONITORING\\SERVICE_EXPECTED", tr("The service must be r&unning"),
             tr("On: a stopped service is critical. Off, for installations that import from the command line "
                "only: the service's state is shown but not judged."));
  form.Text(
      rows, "OPTIONS\\MONITORING\\METRICS_FILE", tr("&Metrics file:"),
      tr("Where the service writes a Prometheus text-format file after each run, for the node exporter's "
         "textfile collector; a relative path is taken from the program folder. Empty: none."));
}

void CommonConfigAdvanced::BuildCompatibilityPage() {
  QFormLayout* rows =
      AddPage(tr("Compatibility"),
              tr("Settings kept so that configurations of earlier versions keep their values. This "
                 "version does not use them."));
  SettingsForm& form = Form();
  // One tooltip shared by every field of this page.
  const QString kept = tr("Kept for compatibility; no effect in this version.");
  form.YesNo(rows, "OPTIONS\\UPDATE_QUILLET", tr("Update bench (old switch)"), kept);
  form.TrueFalse(rows, "OPTIONS\\PERFORMANCE\\MSG_BEFORE", tr("Message before an import"), kept);
  form.TrueFalse(rows, "OPTIONS\\PERFORMANCE\\MSG_AFTER", tr("Message after an import"), kept);
  form.TrueFalse(rows, "TARGET\\COMMENTWRITER\\ENABLED", tr("Comment writer"), kept);
  form.YesNo(rows, "CORVANETESSARY\\STOREONSTOPDATE", tr("Store on stop date"), kept);
  form.TrueFalse(rows, "SOURCE\\STATICCOMMONIMPORT", tr("Static common import"), kept);
  form.TrueFalse(rows, "SOURCE\\CACHE\\ENABLED", tr("Source cache"), kept);
  form.TrueFalse(rows, "SOURCE\\CACHE\\LIMIT_BY_DATAPOINTS", tr("Limit the cache by data points"), kept);
  // Setpoints run from 0 to kLargestSetpoint.
  form.Number(rows, "SOURCE\\CACHE\\LIMIT_BY_DATAPOINTS_SETPOINT", tr("Data points:"), kept, 0,
              kLargestSetpoint);
  form.TrueFalse(rows, "SOURCE\\CACHE\\LIMIT_BY_DAYS", tr("Limit the cache by days"), kept);
  form.Number(rows, "SOURCE\\CACHE\\LIMIT_BY_DAYS_SETPOINT", tr("Days:"), kept, 0, kLargestSetpoint);
  form.TrueFalse(rows, "SOURCE\\CACHE\\LIMIT_BY_BYTES", tr("Limit the cache by bytes"), kept);
  form.Number(rows, "SOURCE\\CACHE\\LIMIT_BY_BYTES_SETPOINT", tr("Bytes:"), kept, 0, kLargestSetpoint);
}

// The form's keys plus the two plant keys, which have no field of their own.
std::vector<std::string> CommonConfigAdvanced::SettingKeys() const {
  std::vector<std::string> keys = Form().Keys();
  keys.push_back(kPlantKey);
  keys.push_back(kPlantIdKey);
  return keys;
}

void CommonConfigAdvanced::LoadMore() {
  // The picker shows the saved plant name and id, not form entries.
  plants_->Show(AppConfig().item(kPlantKey), AppConfig().item(kPlantIdKey));
}

// An entry of kind kStore is the value the save would write. Any other kind falls back to the
// saved setting, so checks and the plant list see what would be in force after the save.
std::string CommonConfigAdvanced::Entered(std::string_view key) const {
  const FieldEntry entry = Form().Field(key)->Entry();
  return entry.kind == FieldEntry::Kind::kStore ? entry.value : AppConfig().item(key);
}

bool CommonConfigAdvanced::CheckMore() {
  // Parsed from entered or saved text; if either date does not parse, the range is not checked.
  const std::optional<DateTime> start = ParseDateText(Entered(kFixStartKey));
  const std::optional<DateTime> end = ParseDateText(Entered(kFixEndKey));
  if (start && end && *end < *start) {
    SettingField* field = Form().Field(kFixEndKey);
    // Refused on the end field, whose caption and editor the refusal points at.
    RefuseEntry(field->Caption(), kFixEndKey, "the fixed range may not end before it starts",
                field->Editor());
    return false;
  }
  // Only switching protection from YES to another value needs the password; switching it on or
  // leaving it alone needs nothing here.
  if (AppConfig().item(kProtectKey) == "YES" && Entered(kProtectKey) != "YES") return ConfirmProtectionOff();
  return true;
}

// A confirmed password lets the save go on. Otherwise the protection field is shown and focused,
// and the save is refused.
bool CommonConfigAdvanced::ConfirmProtectionOff() {
  QtConfigPasswordPrompt prompt(this);
  if (k27305::ConfirmConfigPassword(AppConfig(), prompt)) return true;
  RevealAndFocus(Form().Field(kProtectKey)->Editor());
  return false;
}

bool CommonConfigAdvanced::StoreMore() {
  // Always succeeds: the picker's chosen name and id are written as they stand.
  AppConfig().item(kPlantKey, plants_->ChosenName());
  AppConfig().item(kPlantIdKey, plants_->ChosenId());
  return true;
}

void CommonConfigAdvanced::LoadPlants() {
  // The form's checks run first, and any refusal stops the load; the checked writes are not used
  // beyond that.
  const std::optional<SettingsForm::Writes> writes = Form().Check();
  if (!writes) return;
  UploadSettings settings;
  settings.url = Entered("CSV\\CSV_EXP_URL");
  settings.user = Entered("CSV\\CSV_EXP_USER");
  // The password entry is read through SecretSettingValue; if it gives no value, an empty password
  // is sent.
  settings.password = SecretSettingValue(Entered("CSV\\CSV_EXP_PWD")).value_or(std::string());
  settings.proxy = Entered("CSV\\CSV_EXP_PROXY");
  // Uses the entered values, so plants can be listed before the settings are saved.
  plants_->Load(settings, UploadTransport(settings));
}

void CommonConfigAdvanced::OpenUnitConversion() {
  // Each sub-dialog runs modally on the stack and is destroyed when it closes.
  CommonConfigUnits units(this);
  units.exec();
}

void CommonConfigAdvanced::OpenAiMapping() {
  CommonConfigAIMapping mapping(this);
  mapping.exec();
}

void CommonConfigAdvanced::ChangeConfigPassword() {
  ConfigPasswordDialog dialog(this);
  dialog.exec();
}

}  // namespace k27305
