/*
 * Shows, in a resizable dialog, the stored last-run and lock dates per facility for this
 * interface's collector, read from Corvane Tessary. Refresh runs a connect-and-read job through
 * RunInBackground, and its LoadResult goes to FinishLoad. FinishLoad fills the table model, sets
 * the status line, re-enables Refresh and emits LoadFinished. While a read runs, loading_ and the
 * disabled Refresh button keep a second one from starting. The constructor starts the first read
 * itself.
 */
#include "ui/common_last_run_viewer.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>
#include <vector>

#include "config/app_config.h"
#include "import/facility_last_runs.h"
#include "import/import_driver.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/odbc_connection.h"
#include "target/root_connect.h"
#include "ui/app_icons.h"
#include "ui/background_task.h"
#include "ui/dialog_buttons.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/last_run_table_model.h"
#include "ui/qt_text.h"

namespace k27305 {

// Carries what the background job learned back to FinishLoad. rows and read_error count only when
// connected reports a connection.
struct CommonLastRunViewer::LoadResult {
  RootConnectResult connected;
  std::int32_t interface_id = 0;
  std::vector<FacilityLastRun> rows;
  std::string read_error;  // not empty when the dates could not be read
};

CommonLastRunViewer::CommonLastRunViewer(QWidget* parent)
    : QDialog(parent),
      rows_(new LastRunTableModel(this)),
      lv_last_run_(new QTableView(this)),
      status_(new QLabel(this)) {
  setObjectName("CommonLastRunViewer");
  setWindowTitle(tr("Last Run Dates"));
  setWindowIcon(AppIcon("htessary"));
  setSizeGripEnabled(true);

  // The default last-run date is read from configuration when the dialog is built, so the intro
  // names the value in force at opening.
  auto* intro = new QLabel(
      tr("Where the unattended imports of this interface's collector continue in each facility, and the "
         "facility's lock date, before which nothing is written into it. Only the service stores these "
         "dates; a facility without one starts at the default last-run date (%1).")
          .arg(ToQString(AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN"))),
      this);
  intro->setObjectName("lblIntro");
  intro->setWordWrap(true);

  lv_last_run_->setObjectName("lvLastRun");
  lv_last_run_->setModel(rows_);
  lv_last_run_->setSelectionBehavior(QAbstractItemView::SelectRows);
  lv_last_run_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lv_last_run_->setAlternatingRowColors(true);
  lv_last_run_->setWordWrap(false);
  // Program folders are long paths: their ends tell them apart.
  lv_last_run_->setTextElideMode(Qt::ElideMiddle);
  lv_last_run_->verticalHeader()->hide();
  lv_last_run_->horizontalHeader()->setStretchLastSection(true);
  status_->setObjectName("status");
  status_->setWordWrap(true);

  QDialogButtonBox* buttons = KeyButtonRow(
      this,
      {{"refresh", tr("&Refresh"), QDialogButtonBox::ActionRole,
        tr("Read the dates again from Corvane Tessary")},
       {"help", tr("&Help"), QDialogButtonBox::HelpRole, tr("How the dates move (F1)")},
       {"close", tr("&Close"), QDialogButtonBox::RejectRole, tr("Close the window (Esc)"), true}},
      [this](const QString& key) { DispatchKey(key); });
  // Found by object name. Refresh and FinishLoad use refresh_ without a null check, so this lookup
  // must find the button.
  refresh_ = buttons->findChild<QPushButton*>("refresh");

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(lv_last_run_, 1);
  layout->addLayout(bottom);
  resize(900, 360);
  // refresh_ must already be set here, because Refresh disables it at once.
  Refresh();
}

void CommonLastRunViewer::Refresh() {
  // A request made while a read is under way is ignored, so only one job and one FinishLoad are
  // pending from this dialog at a time.
  if (loading_) return;
  loading_ = true;
  refresh_->setEnabled(false);
  status_->setText(tr("Reading the dates from Corvane Tessary ..."));
  RunInBackground(
      this,
      [] {
        LoadResult result;
        result.interface_id = ConfiguredInterfaceId();
        OdbcConnection root;
        result.connected = ConnectToRoot(root);
        // After a failed connection the result goes back with no rows. FinishLoad checks connected
        // first, so rows and read_error are not looked at then.
        if (!result.connected.Connected()) return result;
        // A read exception becomes read_error text, so the job still returns a result and the
        // dialog leaves the loading state.
        try {
          result.rows = ReadFacilityLastRuns(root, result.interface_id);
        } catch (const std::exception& error) {
          result.read_error = error.what();
        }
        root.Close();
        return result;
      },
      [this](const LoadResult& result) { FinishLoad(result); });
}

void CommonLastRunViewer::FinishLoad(const LoadResult& result) {
  // loading_ is cleared and Refresh re-enabled before any outcome is handled, so a failed read can
  // be retried.
  loading_ = false;
  refresh_->setEnabled(true);
  if (!result.connected.Connected()) {
    ShowRootConnectFailure(result.connected);
    status_->setText(tr("Corvane Tessary cannot be reached; the dates cannot be read."));
    emit LoadFinished(false);
    return;
  }
  // Read errors are logged and shown in a message box. The table keeps its previous rows because
  // SetRows is not reached.
  if (!result.read_error.empty()) {
    LogActivity("Reading the last-run dates failed in CommonLastRunViewer: " + result.read_error, 0);
    AppMsgBox().QenMsgBox("Unable to read the last-run dates:\r\n" + result.read_error,
                          kMbOk | kMbIconExclamation);
    status_->setText(tr("The dates cannot be read."));
    emit LoadFinished(false);
    return;
  }
  rows_->SetRows(result.rows);
  lv_last_run_->resizeColumnsToContents();
  // An interface id of 0 means no collector is designated. Otherwise %n takes the row count and
  // then %1 the id. For example, 3 rows and id 12 give "3 facility(s), collector 12.".
  status_->setText(result.interface_id == 0
                       ? tr("No collector is designated for this interface, so no date is stored.")
                       : tr("%n facility(s), collector %1.", nullptr, static_cast<int>(result.rows.size()))
                             .arg(result.interface_id));
  emit LoadFinished(true);
}

// Unknown keys do nothing.
void CommonLastRunViewer::DispatchKey(const QString& key) {
  if (key == "refresh") {
    Refresh();
  } else if (key == "help") {
    ShowHelpTopic(this, kHelpLastRun);
  } else if (key == "close") {
    reject();
  }
}

}  // namespace k27305
