/*
 * Sets how the interface reaches its database through ODBC. The keyed fields are managed by
 * SettingsForm, while the password is not a setting: StoreMore writes it to a password file in the
 * program folder. The installed drivers are listed in the background and offered as suggestions
 * once they arrive, announced by DriversListed. Test builds RootConnectionSettings from the values
 * shown, even unapplied ones, and connects on a background thread. FinishTest then shows the
 * result and emits TestFinished.
 */
#include "ui/common_config_connection.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <map>

#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_drivers.h"
#include "target/database_password.h"
#include "target/tessary_connection.h"
#include "ui/background_task.h"
#include "ui/help_topics.h"
#include "ui/qt_text.h"
#include "ui/setting_rules.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

constexpr char kDbTypeKey[] = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_DBTYPE";
constexpr char kProviderKey[] = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER";
constexpr char kDataSourceKey[] = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_DATASOURCE";
constexpr char kCustomizationsKey[] = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_CUSTOMIZATIONS";
constexpr char kTimeoutKey[] = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_TIMEOUT";
constexpr char kCommandTimeoutKey[] = "CORVANETESSARY\\CORVANETESSARY_CONNECTION_COMMAND_TIMEOUT";

}  // namespace

// The file that StoreMore writes. FindDatabasePasswordFile may return a different file that takes
// precedence over this one.
std::string ProgramPasswordFile() {
  return (std::filesystem::path(AppFlags().ProgramFolder) / kDatabasePasswordFileName).string();
}

// ListDrivers only starts the background listing, so the driver suggestions arrive after
// LoadSettings has already filled the fields.
CommonConfigConnection::CommonConfigConnection(QWidget* parent)
    : SettingsDialog(parent, "CommonConfigConnection", tr("Connection to Corvane Tessary"),
                     kHelpConnectionSettings,
                     {.save = true,
                      .apply_tip = {},
                      .save_tip = {},
                      .help_tip = tr("How to fill in the connection (F1)")}),
      txt_password_(new QLineEdit(this)),
      password_file_(new QLabel(this)),
      btn_test_(new QPushButton(tr("&Test"), this)),
      test_status_(new QLabel(this)),
      test_progress_(new QProgressBar(this)) {
  auto* intro = new QLabel(tr("How the interface reaches the Corvane Tessary database through ODBC: the root "
                              "database QENROOT and each facility's database are reached with these settings "
                              "and one password."),
                           this);
  intro->setWordWrap(true);
  auto* fields = new QWidget(this);
  auto* rows = new QFormLayout(fields);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  SettingsForm& form = Form();
  // The stored values are "2" and "1"; EnteredSettings turns them into db_type with stoi.
  form.Choice(
      rows, kDbTypeKey, tr("Database t&ype:"),
      tr("The kind of database server that holds Corvane Tessary; the SQL and the connections follow it."),
      {{tr("SQL Server"), "2"}, {tr("Oracle"), "1"}});
  // The reference to the list field is kept in driver_ so that ListDrivers can add suggestions
  // later.
  driver_ = &form.List(rows, kProviderKey, tr("&Driver:"),
                       tr("The ODBC driver: one of the drivers installed on this computer, or the name of an "
                          "alias in odbcinst.ini."),
                       {}, true);
  form.Text(
      rows, kDataSourceKey, tr("Data so&urce:"),
      tr("SQL Server: the server (dbhost, dbhost,1433 or dbhost\\INSTANCE). Oracle: the net service name "
         "or an Easy Connect text (dbhost:1521/TESSARY)."),
      {}, true);
  // OdbcCustomizationProblem checks the text of this field.
  form.Text(rows, kCustomizationsKey, tr("Customi&sations:"),
            tr("Extra ODBC settings for every connection as Keyword=value pairs separated by ';', e.g. "
               "Encrypt=yes;TrustServerCertificate=no. Leave empty when not needed."),
            OdbcCustomizationProblem);
  form.Number(
      rows, kTimeoutKey, tr("Connection time&out (s):"),
      tr("Seconds to wait for the server to accept a connection; 0 waits as long as the driver does."), 0,
      3600);
  form.Number(rows, kCommandTimeoutKey, tr("Co&mmand timeout (s):"),
              tr("Seconds to wait for one database command; 0 waits as long as the driver does."), 0, 86400);
  // The password row is not part of the form, so the password is never among the form's keys or
  // writes.
  rows->addRow(tr("&Password:"), BuildPasswordRow());
  password_file_->setObjectName("PasswordFile");
  password_file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  rows->addRow(QString(), password_file_);

  test_status_->setObjectName("TestStatus");
  test_status_->setWordWrap(true);
  test_status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Content()->addWidget(intro);
  Content()->addWidget(fields);
  Content()->addWidget(test_status_);
  Content()->addStretch();

  setMinimumWidth(600);
  ListDrivers();
  LoadSettings();
}

// The progress bar's 0..0 range makes it a busy indicator. Turning off autoDefault keeps Enter
// from starting a test. The focus proxy sends the row's focus to the password field.
QWidget* CommonConfigConnection::BuildPasswordRow() {
  auto* row = new QWidget(this);
  txt_password_->setObjectName("txtPassword");
  txt_password_->setEchoMode(QLineEdit::Password);
  txt_password_->setToolTip(tr(
      "The password of the Corvane Tessary database users (SQL Server: the login REDOZA; Oracle: QENROOT and "
      "the facility schemas). It is written protected to the password file hnsp.axv of the program folder "
      "and never shown; leave empty to keep the stored one."));
  btn_test_->setObjectName("btnTest");
  btn_test_->setAutoDefault(false);
  btn_test_->setToolTip(tr("Open a connection to QENROOT with the values shown (they need not be applied)"));
  connect(btn_test_, &QPushButton::clicked, this, &CommonConfigConnection::Test);
  test_progress_->setObjectName("TestProgress");
  test_progress_->setRange(0, 0);
  test_progress_->setMaximumWidth(120);
  test_progress_->hide();
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(txt_password_, 1);
  layout->addWidget(btn_test_);
  layout->addWidget(test_progress_);
  row->setFocusProxy(txt_password_);
  return row;
}

// The names are suggested even when listing failed; the error is then appended to the driver
// tooltip instead of replacing it.
void CommonConfigConnection::ListDrivers() {
  RunInBackground(
      this, [] { return ListOdbcDrivers(); },
      [this](const OdbcDriverList& list) {
        driver_->Suggest(list.Names());
        if (!list.error.empty()) {
          driver_->Combo()->setToolTip(
              driver_->Combo()->toolTip() + "\n" +
              tr("The installed drivers cannot be listed: %1").arg(ToQString(list.error)));
        }
        emit DriversListed();
      });
}

// The typed password is cleared on each load, so StoreMore writes one only when it was typed after
// the latest load. The placeholder and the label show whether a password file was found.
void CommonConfigConnection::LoadMore() {
  txt_password_->clear();
  const std::optional<std::string> file = FindDatabasePasswordFile(AppFlags().ProgramFolder);
  txt_password_->setPlaceholderText(file ? tr("stored (hidden); type a new one to replace it")
                                         : tr("none stored: type the password"));
  password_file_->setText(file ? tr("Password file: %1").arg(ToQString(*file))
                               : tr("No password file yet: the built-in default password is used until you "
                                    "enter one."));
}

// An empty field keeps the stored password. When the write fails, the store is refused, with the
// file name as the key. After a successful write the search is repeated, and if a different file
// would be used, the user is warned that the new password is not in effect.
bool CommonConfigConnection::StoreMore() {
  const QString typed = txt_password_->text();
  if (typed.isEmpty()) return true;
  const std::string path = ProgramPasswordFile();
  try {
    WriteDatabasePasswordFile(path, ToStdString(typed));
  } catch (const std::exception& error) {
    RefuseEntry(tr("Password"), kDatabasePasswordFileName, error.what(), txt_password_);
    return false;
  }
  LogActivity("The Corvane Tessary database password was stored in " + path, 0);
  const std::optional<std::string> in_use = FindDatabasePasswordFile(AppFlags().ProgramFolder);
  if (in_use && *in_use != path) {
    Warn("The password was stored in " + path + ", but " + *in_use +
         " in the folder above takes precedence. Remove that file to use the new password.");
  }
  return true;
}

// Uses the form's own check of the fields, so invalid entries give no settings and no test runs.
// For example, a type value of "2" becomes db_type 2.
std::optional<RootConnectionSettings> CommonConfigConnection::EnteredSettings() const {
  const std::optional<SettingsForm::Writes> writes = Form().Check();
  if (!writes) return std::nullopt;
  const std::map<std::string, std::string> entered(writes->begin(), writes->end());
  RootConnectionSettings settings;
  settings.db_type = static_cast<std::int16_t>(std::stoi(entered.at(kDbTypeKey)));
  settings.provider = entered.at(kProviderKey);
  settings.data_source = entered.at(kDataSourceKey);
  settings.customization = entered.at(kCustomizationsKey);
  settings.timeout_seconds = std::stoi(entered.at(kTimeoutKey));
  settings.command_timeout_seconds = std::stoi(entered.at(kCommandTimeoutKey));
  return settings;
}

void CommonConfigConnection::Test() {
  // testing_ stops a second test from starting while one is running.
  if (testing_) return;
  const std::optional<RootConnectionSettings> settings = EnteredSettings();
  if (!settings) return;
  const QString typed = txt_password_->text();
  // An empty field tests with the stored password, not with an empty one.
  std::string password = typed.isEmpty() ? DatabasePassword() : ToStdString(typed);
  testing_ = true;
  btn_test_->setEnabled(false);
  test_progress_->show();
  ShowStatus(ToQString(ConnectingMessage(settings->data_source)), false);
  RunInBackground(
      this,
      [settings = *settings, password = std::move(password)] {
        OdbcConnection root;
        const RootConnectResult result = ConnectToRoot(root, settings, password);
        root.Close();
        return result;
      },
      [this](const RootConnectResult& result) { FinishTest(result); });
}

// Restores the Test button and hides the progress bar before reporting. The result is announced
// through TestFinished whether or not the connection succeeded.
void CommonConfigConnection::FinishTest(const RootConnectResult& result) {
  testing_ = false;
  btn_test_->setEnabled(true);
  test_progress_->hide();
  if (result.Connected()) {
    ShowStatus(ToQString(kConnectedMessage), false);
  } else {
    ShowStatus(result.failure == RootConnectResult::Failure::kSettings
                   ? tr("The connection settings cannot be used.")
                   : tr("The connection failed: %1").arg(ToQString(result.error_text)),
               true);
    ShowRootConnectFailure(result);
  }
  emit TestFinished(result.Connected());
}

void CommonConfigConnection::ShowStatus(const QString& text, bool failed) {
  // A failure is shown in red; an empty style sheet restores the default colour.
  test_status_->setStyleSheet(failed ? "color: #b00020" : "");
  test_status_->setText(text);
}

}  // namespace k27305
