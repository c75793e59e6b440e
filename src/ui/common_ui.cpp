/*
 * Main window that shows the activity log in a list and drives import runs, definition upload, the
 * connection test and the other dialogs from its menus and toolbar. Activity lines reach the list
 * through forwarder_, which the constructor installs as the activity sink and the destructor
 * removes only if it is still installed. run_ reports start, progress and end by signals, and
 * RunStarted, RunFinished and UpdateCommandStates keep the progress widgets and the enabled
 * commands in step with it. Closing during an import asks first, requests a stop and closes once
 * RunFinished sees close_after_run_.
 */
#include "ui/common_ui.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "config/app_config.h"
#include "import/common_rivn_navigator.h"
#include "import/import_driver.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/odbc_connection.h"
#include "target/root_connect.h"
#include "ui/activity_forwarder.h"
#include "ui/activity_list_model.h"
#include "ui/app_icons.h"
#include "ui/background_task.h"
#include "ui/common_config_collector.h"
#include "ui/common_help_about.h"
#include "ui/common_last_run_viewer.h"
#include "ui/common_nt_activity.h"
#include "ui/common_nt_control.h"
#include "ui/common_test_source.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/qt_config_password_prompt.h"
#include "ui/qt_text.h"
#include "ui/window_definition_upload.h"
#include "ui/window_import_run.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

// Added by Load when ConfiguredInterfaceId() is 0 or less.
constexpr char kNoCollectorWarning[] =
    "WARNING : No designation has been made for this collector instance. Use 'Configuration\\Collector "
    "Configuration' to set it.";
constexpr char kConfigurationHelpHint[] =
    "Go to 'Help\\Chapters\\Step-by-step Configuration Instructions' for configuration help";

// The menu items that need the Corvane Tessary database; a run whose variables come from a CSV file has none.
constexpr const char* kDatabaseItems[] = {"mnuFileImportVariables",   "mnuCorvaneSettings",  "mnuCollector",
                                          "mnuTestCorvaneTessaryCnn", "mnuTestSelectedVars", "mnuUploadDef"};
// The commands that start an import or change what a running import reads.
constexpr const char* kIdleOnlyItems[] = {"mnuFileImportAll",
                                          "mnuFileImportVariables",
                                          "mnuTestImportAll",
                                          "mnuTestSelectedVars",
                                          "wizard",
                                          "selectvar",
                                          "mnuCorvaneSettings",
                                          "mnuCollector",
                                          "mnuSourceSettings",
                                          "mnuNtConfig",
                                          "mnuCorvaneOptions",
                                          "mnuSaveConfig",
                                          "mnuTestSource",
                                          "mnuTestCorvaneTessaryCnn",
                                          "mnuUploadDef"};

// Uses the named console font when it is installed, otherwise the system's fixed font, so log
// lines keep their columns.
QFont ActivityFont() {
  QFont font("Lucida Console");
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  if (!QFontDatabase::hasFamily(font.family())) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return font;
}

bool IsWebAddress(const QUrl& url) {
  return url.isValid() && (url.scheme() == "https" || url.scheme() == "http") && !url.host().isEmpty();
}

}  // namespace

CommonUI::CommonUI(QWidget* parent, const Clock& clock, StopRequest& stop)
    : QMainWindow(parent),
      model_(new ActivityListModel(this)),
      forwarder_(new ActivityForwarder(*model_, this)),
      lst_activity_log_(new QListView(this)),
      run_(new WindowImportRun(this, stop, clock)),
      upload_(new WindowDefinitionUpload(this)) {
  setObjectName("CommonUI");
  setWindowTitle("Corvane Tessary Interface");
  lst_activity_log_->setObjectName("lstActivityLog");
  lst_activity_log_->setModel(model_);
  lst_activity_log_->setFont(ActivityFont());
  lst_activity_log_->setUniformItemSizes(true);
  lst_activity_log_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lst_activity_log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  lst_activity_log_->setToolTip(tr("What the interface is doing; click a line to show it in the status bar"));
  // The list fills the window between the toolbar and the status bar.
  setCentralWidget(lst_activity_log_);
  // Menus and toolbar must exist before Load, which finds their actions by name.
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();

  // Each batch of new lines moves the selection to the last line.
  connect(forwarder_, &ActivityForwarder::LinesAdded, this, &CommonUI::ShowLastLine);
  const auto show_line = [this](const QModelIndex& index) {
    status_panel_->setText(index.data().toString());
  };
  connect(lst_activity_log_, &QListView::clicked, this, show_line);
  connect(lst_activity_log_, &QListView::activated, this, show_line);
  connect(upload_, &WindowDefinitionUpload::Started, this, &CommonUI::UpdateCommandStates);
  connect(upload_, &WindowDefinitionUpload::Finished, this, &CommonUI::UpdateCommandStates);
  connect(run_, &WindowImportRun::Started, this, &CommonUI::RunStarted);
  connect(run_, &WindowImportRun::Finished, this, &CommonUI::RunFinished);
  connect(run_, &WindowImportRun::FacilityProgress, this,
          [this](int number, int count, const QString& facility) {
            progress_text_->setText(tr("Facility %1 of %2: %3").arg(number).arg(count).arg(facility));
            // A facility start switches to a busy bar until record counts arrive.
            progress_bar_->setRange(0, 0);
          });
  connect(run_, &WindowImportRun::RecordProgress, this, [this](int walked, int read) {
    // For example, walked 30 and read 120 show "30 of 120"; read 0 gives a range of 0 to 1 with
    // value 1, so the bar shows full rather than busy.
    progress_bar_->setRange(0, std::max(read, 1));
    progress_bar_->setValue(read == 0 ? 1 : walked);
    progress_bar_->setFormat(tr("%1 of %2 records").arg(walked).arg(read));
  });

  // Installed before Load, so its "Configuration loaded" line lands in the list.
  SetActivitySink(forwarder_);
  resize(980, 640);
  Load();
}

CommonUI::~CommonUI() {
  // Waits for the run to end before the members it reports to are destroyed.
  if (run_->Running()) {
    run_->RequestStop();
    run_->WaitForEnd();
  }
  // Clears the sink only if nothing else replaced it meanwhile.
  if (CurrentActivitySink() == forwarder_) SetActivitySink(nullptr);
}

void CommonUI::Load() {
  setWindowIcon(AppIcon("htessary"));
  model_->Clear();
  LogActivity("Configuration loaded from " + AppConfig().path(), 0);
  // The warning lines are added to the model directly rather than through LogActivity.
  if (ConfiguredInterfaceId() <= 0) model_->AddLines({kNoCollectorWarning, kConfigurationHelpHint});
  ShowLastLine();
  const bool csv_input = AppFlags().CsvInputMode;
  for (QAction* action : my_tool_bar_->actions()) {
    // Only the "selectvar" label depends on CSV input mode.
    if (action->objectName() == "selectvar") {
      action->setText(csv_input ? tr("Import For Vars CSV") : tr("Import For Vars"));
    }
  }
  UpdateCommandStates();
}

void CommonUI::AddActivityLine(std::string_view line) { forwarder_->AddActivityLine(line); }

bool CommonUI::ImportRunning() const { return run_->Running(); }

void CommonUI::Enable(const char* name, bool enabled) {
  if (auto* action = findChild<QAction*>(name)) action->setEnabled(enabled);
}

void CommonUI::UpdateCommandStates() {
  const bool running = run_->Running();
  // Order matters: idle-only items first, then CSV mode disables the database items even when
  // idle, then a running connection test or upload disables its own item.
  for (const char* name : kIdleOnlyItems) Enable(name, !running);
  if (AppFlags().CsvInputMode) {
    for (const char* name : kDatabaseItems) Enable(name, false);
  }
  if (connection_test_running_) Enable("mnuTestCorvaneTessaryCnn", false);
  if (upload_->Running()) Enable("mnuUploadDef", false);
  // Stop is offered only while a run is going and no stop has been asked for yet.
  const bool can_stop = running && !run_->StopRequested();
  Enable("mnuFileStop", can_stop);
  Enable("stop", can_stop);
}

void CommonUI::ShowLastLine() {
  const std::optional<int> row = model_->SelectedRow();
  // No row, for example an empty list, leaves the view alone.
  if (!row) return;
  const QModelIndex index = model_->index(*row);
  lst_activity_log_->setCurrentIndex(index);
  lst_activity_log_->scrollTo(index);
}

void CommonUI::DispatchToolbarKey(const QString& key) {
  if (key == "wizard") {
    ImportAll(false);
  } else if (key == "selectvar") {
    ImportSelected(false);
  } else if (key == "stop") {
    RequestStop();
  } else if (key == "setup") {
    OpenActivityLogView();
  } else if (key == "help") {
    ShowHelpTopic(this, kHelpContents);
  } else if (key == "htessary") {
    ShowAbout();
  } else if (key == "exit") {
    close();
  }
}

void CommonUI::ImportAll(bool test_mode) { run_->Start(WindowImportRun::Variables::kAll, test_mode); }

void CommonUI::ImportSelected(bool test_mode) {
  run_->Start(WindowImportRun::Variables::kSelected, test_mode);
}

void CommonUI::RequestStop() {
  // A repeated request does nothing.
  if (!run_->Running() || run_->StopRequested()) return;
  // Said before the worker can see the request, so that the log tells the events in order.
  LogActivity("Stop requested by user; the import ends after its current write.", 0);
  run_->RequestStop();
  progress_text_->setText(tr("Stopping the import ..."));
  UpdateCommandStates();
}

void CommonUI::RunStarted() {
  status_panel_->clear();
  progress_text_->setText(tr("Preparing the import ..."));
  progress_bar_->setRange(0, 0);
  progress_bar_->setFormat(QString());
  progress_text_->show();
  progress_bar_->show();
  UpdateCommandStates();
}

void CommonUI::RunFinished(bool succeeded) {
  progress_text_->hide();
  progress_bar_->hide();
  UpdateCommandStates();
  emit ImportFinished(succeeded);
  // Deferred until after this slot returns; the new close passes through closeEvent, which accepts
  // it only once run_ no longer reports running.
  if (close_after_run_) QTimer::singleShot(0, this, &QWidget::close);
}

void CommonUI::closeEvent(QCloseEvent* event) {
  if (!run_->Running()) {
    event->accept();
    return;
  }
  event->ignore();
  // While already waiting to close, a second close neither prompts nor stops again.
  if (close_after_run_) return;
  const int answer = AppMsgBox().QenMsgBox(
      "An import is running. Stop it and close the program?\r\nThe facility being imported keeps its "
      "last-run "
      "date, so the next import starts there again.",
      kMbYesNo | kMbIconQuestion | kMbDefButton2, std::string("Import Running"));
  // Any answer other than Yes keeps the window open and the import running.
  if (answer != kIdYes) return;
  close_after_run_ = true;
  RequestStop();
  progress_text_->setText(tr("Stopping the import before closing ..."));
}

void CommonUI::SaveAllConfiguration() { SaveConfigurationWithMessage(this); }

void CommonUI::TestConnection() {
  if (connection_test_running_) return;
  connection_test_running_ = true;
  UpdateCommandStates();
  statusBar()->showMessage(tr("Testing the connection to Corvane Tessary ..."));
  RunInBackground(
      this,
      [] {
        // The connection is opened and closed off the window thread; only the result returns.
        OdbcConnection root;
        const RootConnectResult result = ConnectToRoot(root);
        root.Close();
        return result;
      },
      [this](const RootConnectResult& result) {
        // Cleared before UpdateCommandStates so the test item is enabled again.
        connection_test_running_ = false;
        statusBar()->clearMessage();
        UpdateCommandStates();
        ShowRootConnectFailure(result);
        emit ConnectionTestFinished(result.Connected());
      });
}

void CommonUI::ShowAbout() {
  CommonHelpAbout about(this);
  about.exec();
}

void CommonUI::OpenCollectorConfiguration() {
  CommonConfigCollector collector(this);
  collector.exec();
}

void CommonUI::OpenSupportPage(std::string_view url_key, const QString& title, const QString& notice) {
  const std::string address = AppConfig().item(url_key);
  const QUrl url(ToQString(address));
  // A setting that is not a web address gets a message naming the setting and its value.
  if (!IsWebAddress(url)) {
    AppMsgBox().QenMsgBox("The setting " + std::string(url_key) +
                              " does not hold a web address (http or https): '" + address + "'",
                          kMbOk | kMbIconExclamation, title.toStdString());
    return;
  }
  const std::string prompt =
      notice.toStdString() + "\r\n\r\n" + address + "\r\n\r\nOpen the page in your web browser?";
  // The page opens only after the user confirms with OK.
  if (AppMsgBox().QenMsgBox(prompt, kMbOkCancel | kMbIconInformation, title.toStdString()) != kIdOk) return;
  if (!QDesktopServices::openUrl(url)) {
    AppMsgBox().QenMsgBox("Unable to open " + address + " in a web browser", kMbOk | kMbIconExclamation,
                          title.toStdString());
  }
}

void CommonUI::OpenReleaseNotes() {
  OpenSupportPage(
      "OPTIONS\\SUPPORT\\RELEASE_NOTES_URL", tr("Release Notes"),
      tr("The release notes of every version of this interface are on the Corvane support site."));
}

void CommonUI::OpenUpdates() {
  OpenSupportPage(
      "OPTIONS\\SUPPORT\\UPDATES_URL", tr("Updates"),
      tr("Newer versions of this interface, and how to install them, are on the Corvane support site."));
}

void CommonUI::OpenActivityLogView() {
  // The activity view stays open beside the main window; asking again brings it to the front.
  auto* view = findChild<CommonNTActivity*>(QString(), Qt::FindDirectChildrenOnly);
  // A hidden view is left alone and a new one is made; WA_DeleteOnClose frees each view when it
  // closes.
  if (view == nullptr || !view->isVisible()) {
    view = new CommonNTActivity(this);
    view->setAttribute(Qt::WA_DeleteOnClose);
  }
  view->show();
  view->raise();
  view->activateWindow();
}

void CommonUI::OpenServiceControl() {
  CommonNTControl control(this);
  control.exec();
}

void CommonUI::OpenLastRunDates() {
  CommonLastRunViewer viewer(this);
  viewer.exec();
}

void CommonUI::OpenSourceReadTest() {
  // The map is reloaded from the current configuration each time the test window opens.
  AppNavigator().LoadMap(AppConfig());
  CommonTestSource form(this);
  form.exec();
}

// Started and Finished from upload_ refresh the commands, so the upload item is disabled while it
// runs.
void CommonUI::UploadDefinition() { upload_->Start(); }

}  // namespace k27305
