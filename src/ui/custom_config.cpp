/*
 * Builds the source settings dialog from two panels: three tabbed form pages whose fields are
 * registered with the inherited settings form by configuration key, and a test panel below them.
 * Test checks the entries, lays them over the stored configuration and hands copies of the values,
 * with a shared stop request, to RunInBackground, whose completion callback calls FinishTest.
 * running_ is the state that Test, CancelTest, FinishTest and the destructor share: it is set from
 * the start of a test until FinishTest. The parameter table shows a case-insensitive filter proxy
 * over the parameter model, driven by the Find field.
 */
#include "ui/custom_config.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>
#include <map>

#include "config/app_config.h"
#include "config/qen_configuration.h"
#include "source/custom_source.h"
#include "source/transport_settings.h"
#include "start/configuration_keys.h"
#include "ui/background_task.h"
#include "ui/compact_rows.h"
#include "ui/help_topics.h"
#include "ui/qt_text.h"
#include "ui/setting_rules.h"

namespace k27305 {
namespace {

// Adds a tab holding a new page widget and returns the page's form layout, so callers add rows
// straight to that tab; AllNonFixedFieldsGrow lets the fields widen with the dialog.
QFormLayout* Page(QTabWidget* tabs, const QString& title) {
  auto* page = new QWidget(tabs);
  auto* rows = new QFormLayout(page);
  rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  tabs->addTab(page, title);
  return rows;
}

}  // namespace

// Every widget is created in the initializer list with the dialog as parent. The settings tabs go
// above the test panel, and the panel's stretch of 1 gives it the extra height.
CustomConfig::CustomConfig(QWidget* parent)
    : SettingsDialog(parent, "CustomConfig", tr("Source Configuration"), kHelpSourceSettings,
                     {.save = true,
                      .apply_tip = {},
                      .save_tip = {},
                      .help_tip = tr("What the source settings mean (F1)")}),
      btn_test_(new QPushButton(tr("&Test"), this)),
      btn_cancel_(new QPushButton(tr("Cancel Test"), this)),
      test_progress_(new QProgressBar(this)),
      test_status_(new QLabel(this)),
      txt_find_(new QLineEdit(this)),
      tbl_parameters_(new QTableView(this)),
      parameters_(new QStandardItemModel(0, 2, this)),
      filtered_(new QSortFilterProxyModel(this)) {
  Content()->addWidget(BuildSettings());
  Content()->addWidget(BuildTest(), 1);
  resize(760, 620);
  // Runs after BuildSettings has registered every field with Form().
  LoadSettings();
}

CustomConfig::~CustomConfig() {
  // The worker holds its own shared_ptr to the StopRequest, so the request stays valid after
  // running_ is destroyed with the dialog; Request asks a running test to stop.
  if (running_) running_->Request();
}

QWidget* CustomConfig::BuildSettings() {
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName("tabs");
  SettingsForm& form = Form();

  QFormLayout* account = Page(tabs, tr("Account and network"));
  form.Text(
      account, "K27305\\NIMBRA_URL", tr("Nimbra a&ddress:"),
      tr("The web address of your Nimbra tenant, e.g. https://yourutility-eu.nimbra.example; its host name "
         "holds a '-'."),
      NimbraAddressProblem, true);
  form.Text(
      account, "K27305\\NIMBRA_USERNAME", tr("User &name:"),
      tr("The Nimbra account the interface signs in with; it needs read access to every plant imported."), {},
      true);
  form.Secret(account, "K27305\\NIMBRA_PWD", tr("&Password:"), tr("The password of that account."));
  form.TrueFalse(
      account, "K27305\\IDENTITY_SERVER_4", tr("Sign in through the current &identity service"),
      tr("On: the current identity service (api-); off: the older one (vavo-), for tenants that have "
         "not moved yet."));
  form.Text(
      account, "K27305\\PROXY_SERVER", tr("Pro&xy:"),
      tr("The proxy for every request to Nimbra, e.g. proxy.example.local:8080 or "
         "http://proxy.example.local:8080. Empty: a direct connection (proxy settings of the environment "
         "are not used)."),
      ProxyProblem);
  form.Path(
      account, "K27305\\CA_BUNDLE", tr("CA &bundle:"),
      tr("A PEM file of certificate authorities to trust, for networks that inspect HTTPS with their own "
         "certificate. Empty: the system's certificate store. Certificates are always checked."),
      PathField::Pick::kFile, ReadableFileProblem);
  form.Text(account, "K27305\\CONNECT_TO", tr("Connect t&o:"),
            tr("Sends the requests for a host to another host or port: HOST:PORT:CONNECT-HOST:CONNECT-PORT, "
               "several separated by ';'. Only on instruction from Nimbra support."),
            ConnectToProblem);
  // The answer limit is a number field bounded by kMinMaxAnswerBytes and kMaxMaxAnswerBytes.
  form.Number(account, std::string(kMaxAnswerBytesKey), tr("Largest ans&wer (bytes):"),
              tr("A larger answer from Nimbra ends its request with an error naming it, instead of filling "
                 "the memory. The default, 1073741824 (1 GiB), suits any tenant."),
              kMinMaxAnswerBytes, kMaxMaxAnswerBytes);

  QFormLayout* users = Page(tabs, tr("Users and bench sheets"));
  // Each choice pairs a shown caption with the value stored under the key, FIRSTLAST or USERNAME.
  form.Choice(users, "K27305\\AUDITUSER", tr("Audit &user form:"),
              tr("How the Nimbra user who last changed a value is named in the Tessary audit columns."),
              {{tr("First and last name (e.g. Maria Lopez)"), "FIRSTLAST"},
               {tr("User name (e.g. mlopez)"), "USERNAME"}},
              1);
  form.TrueFalse(
      users, "K27305\\QUILLET", tr("Update the laboratory bench &module"),
      tr("On: every value written also marks the matching bench sample as received and its test as "
         "complete. Off: the bench module is not touched."));
  form.Text(users, "K27305\\QL-NIMBRA-UNF", tr("P&eople field:"),
            tr("The column of the bench module's people table that holds each person's Nimbra name, e.g. "
               "QL_PEOPLEUD1."),
            IdentifierProblem, true);

  QFormLayout* client = Page(tabs, tr("Nimbra client"));
  // The note is parented to the page widget that owns the form layout, because the layout itself
  // cannot own widgets.
  auto* note =
      new QLabel(tr("The OAuth client with which the interface identifies itself to Nimbra. Change it "
                    "only when Nimbra support tells you to."),
                 client->parentWidget());
  note->setWordWrap(true);
  client->addRow(note);
  form.Text(client, "K27305\\CLIENT_ID", tr("C&lient id:"), tr("The OAuth client id."), {}, true);
  form.Secret(client, "K27305\\CLIENT_SECRET", tr("Client sec&ret:"), tr("The OAuth client secret."));
  form.Text(client, "K27305\\SCOPE", tr("Sc&ope:"), tr("The OAuth scope asked for at sign-in."), {}, true);
  return tabs;
}

QWidget* CustomConfig::BuildTest() {
  auto* panel = new QWidget(this);
  btn_test_->setObjectName("btnTest");
  // With auto-default off, Enter pressed in a field does not start or cancel a test.
  btn_test_->setAutoDefault(false);
  btn_test_->setToolTip(
      tr("Sign in with the values shown (they need not be applied) and list the parameters "
         "the platform translates"));
  btn_cancel_->setObjectName("btnCancelTest");
  btn_cancel_->setAutoDefault(false);
  btn_cancel_->setToolTip(tr("Give up the running test"));
  // Cancel is enabled only while a test runs; Test and FinishTest switch it.
  btn_cancel_->setEnabled(false);
  test_progress_->setObjectName("TestProgress");
  // A range of 0 to 0 turns the bar into a busy indicator, because the test reports no amount of
  // progress.
  test_progress_->setRange(0, 0);
  test_progress_->setMaximumWidth(140);
  test_progress_->hide();
  test_status_->setObjectName("TestStatus");
  test_status_->setWordWrap(true);
  test_status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  test_status_->setText(
      tr("Test signs in and lists the Nimbra parameters: the names a variable's source test "
         "can hold."));

  txt_find_->setObjectName("txtFind");
  txt_find_->setPlaceholderText(tr("Search"));
  txt_find_->setClearButtonEnabled(true);
  txt_find_->setToolTip(tr("Show only the parameters whose name or key holds this text"));
  parameters_->setHorizontalHeaderLabels({tr("Parameter (source test)"), tr("Translation key")});
  filtered_->setSourceModel(parameters_);
  filtered_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  // Column -1 matches the filter text against every column, so both the parameter name and its key
  // are searched.
  filtered_->setFilterKeyColumn(-1);
  // setFilterFixedString takes the typed text literally, not as a pattern.
  connect(txt_find_, &QLineEdit::textChanged, filtered_, &QSortFilterProxyModel::setFilterFixedString);
  tbl_parameters_->setObjectName("tblParameters");
  // The view shows the proxy, so rows written to parameters_ by ShowParameters are filtered as
  // they arrive.
  tbl_parameters_->setModel(filtered_);
  tbl_parameters_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tbl_parameters_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tbl_parameters_->setAlternatingRowColors(true);
  CompactRows(tbl_parameters_);
  tbl_parameters_->verticalHeader()->hide();
  tbl_parameters_->horizontalHeader()->setStretchLastSection(true);
  tbl_parameters_->setToolTip(tr("The parameters of your tenant, after a successful test"));
  tbl_parameters_->setMinimumHeight(160);

  connect(btn_test_, &QPushButton::clicked, this, &CustomConfig::Test);
  connect(btn_cancel_, &QPushButton::clicked, this, &CustomConfig::CancelTest);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btn_test_);
  buttons->addWidget(btn_cancel_);
  buttons->addWidget(test_progress_);
  buttons->addWidget(test_status_, 1);
  auto* find = new QHBoxLayout;
  auto* find_label = new QLabel(tr("&Find:"), panel);
  find_label->setBuddy(txt_find_);
  find->addWidget(find_label);
  find->addWidget(txt_find_, 1);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(buttons);
  layout->addLayout(find);
  layout->addWidget(tbl_parameters_, 1);
  return panel;
}

// Returns nothing as soon as Form().Check refuses an entry. Otherwise it defines the full set of
// source keys on a fresh configuration and, for each key, takes the dialog's entry when the form
// wrote one, else the stored AppConfig value. A source key without a field in the dialog keeps its
// stored value, and written keys that are not source keys are dropped. When the writes repeat a
// key, the map keeps the first.
std::optional<CustomConfig::SourceValues> CustomConfig::EnteredValues() const {
  const std::optional<SettingsForm::Writes> writes = Form().Check();
  if (!writes) return std::nullopt;
  std::map<std::string, std::string> entered(writes->begin(), writes->end());
  QENConfiguration keys;
  DefineSourceKeys(keys);
  SourceValues values;
  for (const std::string& key : keys.Keys()) {
    const auto found = entered.find(key);
    values.emplace_back(key, found != entered.end() ? found->second : AppConfig().item(key));
  }
  return values;
}

void CustomConfig::Test() {
  // A second click while a test runs does nothing.
  if (running_) return;
  const std::optional<SourceValues> values = EnteredValues();
  // A refused entry returns before any state changes, so the buttons stay as they are.
  if (!values) return;
  running_ = std::make_shared<StopRequest>();
  btn_test_->setEnabled(false);
  btn_cancel_->setEnabled(true);
  test_progress_->show();
  ShowStatus(tr("Signing in to Nimbra and reading the translations ..."), false);
  // The worker captures a copy of the values and a copy of the shared stop request, and RunTest is
  // static, so the worker touches no member of the dialog.
  RunInBackground(
      this, [values = *values, stop = running_] { return RunTest(values, *stop); },
      [this](const TestResult& result) { FinishTest(result); });
}

void CustomConfig::CancelTest() {
  // Only requests the stop: running_ stays set and Test stays disabled until FinishTest runs,
  // because the worker may still be reading. Disabling Cancel keeps the request from being
  // repeated.
  if (!running_) return;
  running_->Request();
  btn_cancel_->setEnabled(false);
  ShowStatus(tr("Cancelling the test ..."), false);
}

// Builds a fresh configuration from the values, so a test never changes the stored settings. Any
// std::exception from building or testing the source becomes the report, and succeeded stays
// false.
CustomConfig::TestResult CustomConfig::RunTest(const SourceValues& values, const StopRequest& stop) {
  TestResult result;
  try {
    QENConfiguration settings;
    DefineSourceKeys(settings);
    for (const auto& [key, value] : values) settings.item(key, value);
    CustomSource source(settings);
    source.StopReadOn(stop);
    result.succeeded = source.TestConnection(result.report, result.parameters);
  } catch (const std::exception& error) {
    result.report = std::string("The source settings cannot be used: ") + error.what();
  }
  // Read after the attempt, so a stop requested while TestConnection ran is reported as cancelled
  // even when the attempt finished.
  result.cancelled = stop.Requested();
  return result;
}

void CustomConfig::FinishTest(const TestResult& result) {
  // Clearing running_ first makes Testing() false, so a new test may start.
  running_.reset();
  btn_test_->setEnabled(true);
  btn_cancel_->setEnabled(false);
  test_progress_->hide();
  // A cancelled test discards its report and parameters, and the table keeps the previous list.
  if (result.cancelled) {
    ShowStatus(tr("The test was cancelled."), false);
  } else {
    ShowStatus(ToQString(result.report), !result.succeeded);
    // The table is replaced even when the test failed, with whatever parameters the failed attempt
    // returned.
    ShowParameters(result.parameters);
  }
  // The signal carries true only for a test that succeeded and was not cancelled.
  emit TestFinished(result.succeeded && !result.cancelled);
}

void CustomConfig::ShowParameters(const std::vector<ParameterTranslation>& parameters) {
  // Clears the old rows before appending, so the table holds only the latest result. Only the name
  // column is sized to its contents, because the key column stretches.
  parameters_->removeRows(0, parameters_->rowCount());
  for (const ParameterTranslation& parameter : parameters) {
    parameters_->appendRow(
        {new QStandardItem(ToQString(parameter.name)), new QStandardItem(ToQString(parameter.key))});
  }
  tbl_parameters_->resizeColumnToContents(0);
}

void CustomConfig::ShowStatus(const QString& text, bool failed) {
  // A failed status turns red; an empty style sheet restores the default colour.
  test_status_->setStyleSheet(failed ? "color: #b00020" : "");
  test_status_->setText(text);
}

}  // namespace k27305
