/*
 * Chooses the collector of this product that the interface imports for. The combo box starts with
 * a placeholder entry at index 0, whose data is 0. StartLoad reads the collectors over its own
 * root connection in the background, and FinishLoad fills the combo box and versions_ side by
 * side, enabling Apply and Save only after a successful read. DispatchKey routes the button keys,
 * and Apply writes the chosen interface id and checks that collector's version. LaunchCollector
 * starts the program named by COLLECTOR_OPTIONS\COLLECTOR_ID, with its path built by
 * CollectorProgramPath.
 */
#include "ui/common_config_collector.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "config/app_config.h"
#include "import/import_driver.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "odbc/odbc_connection.h"
#include "target/connection_manager.h"
#include "target/root_connect.h"
#include "ui/app_icons.h"
#include "ui/background_task.h"
#include "ui/dialog_buttons.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/qt_config_password_prompt.h"
#include "ui/qt_text.h"
#include "util/process_flags.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr std::string_view kInterfaceIdKey = "CORVANETESSARY\\G2_SERVER_INTERFACE_ID";
constexpr std::string_view kCollectorIdKey = "COLLECTOR_OPTIONS\\COLLECTOR_ID";
// The text of the placeholder entry at index 0. Choosing it makes Apply store "0".
constexpr char kNotAssigned[] = "{{{    Not yet assigned    }}}";

// A modal message with an OK button and an exclamation icon.
void Warn(std::string_view prompt) { AppMsgBox().QenMsgBox(prompt, kMbOk | kMbIconExclamation); }

// The configured collector program id; empty when the key is not there.
std::string ConfiguredCollectorId() {
  return AppConfig().ItemExists(kCollectorIdKey) ? Trimmed(AppConfig().item(kCollectorIdKey)) : std::string();
}

}  // namespace

// Carries the whole outcome of the background read back to the window thread, so the worker
// touches no widget.
struct CommonConfigCollector::LoadResult {
  RootConnectResult connected;
  std::vector<ProductCollector> collectors;
  std::string read_error;  // not empty when the list could not be read
};

std::optional<std::string> CollectorProgramPath(const std::string& program_folder,
                                                const std::string& collector_id) {
  // For example, folder "/opt/app" and id "7" give "/opt/app/collector/q7"; an id that is not a
  // plain identifier gives no path.
  if (!IsPlainIdentifier(collector_id)) return std::nullopt;
  return program_folder + "/collector/q" + collector_id;
}

CommonConfigCollector::CommonConfigCollector(QWidget* parent)
    : QDialog(parent),
      db_collector_(new QComboBox(this)),
      status_(new QLabel(this)),
      frame1_(new QGroupBox(tr("Collector program"), this)),
      btn_launch_(new QPushButton(AppIcon("launch"), tr("&Launch Collector"), frame1_)) {
  setObjectName("CommonConfigCollector");
  setWindowTitle(tr("Collector Configuration"));
  setWindowIcon(AppIcon("htessary"));

  auto* intro =
      new QLabel(tr("Choose the Corvane Tessary collector this interface imports for. Its variables "
                    "are the ones linked to the collector in Corvane Tessary."),
                 this);
  intro->setWordWrap(true);
  db_collector_->setObjectName("dbCollector");
  db_collector_->addItem(kNotAssigned, 0);
  db_collector_->setCurrentIndex(0);
  db_collector_->setMinimumContentsLength(32);
  db_collector_->setToolTip(
      tr("The collectors of product %1 in Corvane Tessary, by name").arg(ToQString(kProductNumber)));
  status_->setObjectName("status");
  status_->setWordWrap(true);

  frame1_->setObjectName("Frame1");
  btn_launch_->setObjectName("btnLaunch");
  btn_launch_->setToolTip(tr("Start the collector program of this interface"));
  auto* frame_layout = new QHBoxLayout(frame1_);
  frame_layout->addWidget(btn_launch_);
  frame_layout->addStretch();
  // The launch frame is shown only when a collector program id is configured. This is decided
  // once, at construction.
  frame1_->setVisible(!ConfiguredCollectorId().empty());
  connect(btn_launch_, &QPushButton::clicked, this, &CommonConfigCollector::LaunchCollector);

  auto* form = new QFormLayout;
  form->addRow(tr("&Collector:"), db_collector_);

  QDialogButtonBox* buttons = KeyButtonRow(
      this,
      {{"check", tr("&Apply"), QDialogButtonBox::ActionRole,
        tr("Designate the chosen collector for this session without saving the configuration")},
       {"save", tr("&Save"), QDialogButtonBox::ActionRole,
        tr("Designate the chosen collector and save the configuration (Enter)"), true},
       {"help", tr("&Help"), QDialogButtonBox::HelpRole, tr("What a collector is (F1)")},
       {"close", tr("&Close"), QDialogButtonBox::RejectRole, tr("Close without applying (Esc)")}},
      [this](const QString& key) { DispatchKey(key); });
  // The buttons are found by object name; DispatchKey receives the same key strings.
  check_ = buttons->findChild<QPushButton*>("check");
  save_ = buttons->findChild<QPushButton*>("save");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(form);
  layout->addWidget(status_);
  layout->addWidget(frame1_);
  layout->addStretch();
  layout->addWidget(buttons);
  setMinimumWidth(480);
  // StartLoad comes last, because it disables check_ and save_, which must already exist.
  StartLoad();
}

void CommonConfigCollector::StartLoad() {
  // Both stay disabled until FinishLoad has a list that was read successfully.
  check_->setEnabled(false);
  save_->setEnabled(false);
  status_->setText(tr("Reading the collectors from Corvane Tessary ..."));
  RunInBackground(
      this,
      [] {
        LoadResult result;
        OdbcConnection root;
        result.connected = ConnectToRoot(root);
        if (!result.connected.Connected()) return result;
        try {
          result.collectors = ReadProductCollectors(root);
        } catch (const std::exception& error) {
          result.read_error = error.what();
        }
        root.Close();
        return result;
      },
      [this](const LoadResult& result) { FinishLoad(result); });
}

// Runs on the window thread. loaded_ is set for every outcome, including failures.
void CommonConfigCollector::FinishLoad(const LoadResult& result) {
  loaded_ = true;
  status_->clear();
  if (!result.connected.Connected()) {
    ShowRootConnectFailure(result.connected);
    status_->setText(result.connected.failure == RootConnectResult::Failure::kSettings
                         ? tr("The connection settings cannot be used; the collector cannot be changed.")
                         : tr("Corvane Tessary cannot be reached; the collector cannot be changed."));
  } else if (!result.read_error.empty()) {
    LogActivity("Reading the collectors failed in CommonConfigCollector: " + result.read_error, 0);
    Warn("Failed to refresh UI from CONFIG");
    status_->setText(tr("The collectors cannot be read; the collector cannot be changed."));
  } else {
    for (const ProductCollector& collector : result.collectors) {
      // The combo box entries and versions_ are appended together, so entry i (from 1 on) has
      // versions_[i - 1].
      db_collector_->addItem(ToQString(collector.name), collector.interface_id);
      versions_.push_back(collector.lu_version);
    }
    const int configured = db_collector_->findData(ConfiguredInterfaceId());
    // findData returns -1 when the configured id is not listed, and 0 when it matches the
    // placeholder; both cases select the placeholder.
    db_collector_->setCurrentIndex(configured > 0 ? configured : 0);
    if (result.collectors.empty())
      status_->setText(tr("Corvane Tessary holds no collector of this product."));
    // Without the list a choice would only overwrite the stored collector with none.
    check_->setEnabled(true);
    save_->setEnabled(true);
  }
  emit LoadFinished();
}

// Stores the chosen entry's data as decimal text. The version is checked only for a real entry:
// index 2 uses versions_[1], the second collector read. Any exception is logged and reported as
// failure.
bool CommonConfigCollector::Apply() {
  try {
    const int index = db_collector_->currentIndex();
    AppConfig().item(kInterfaceIdKey, std::to_string(db_collector_->currentData().toInt()));
    if (index > 0) CheckVersion(versions_[static_cast<std::size_t>(index - 1)]);
    return true;
  } catch (const std::exception& error) {
    LogActivity(std::string("Apply failed in CommonConfigCollector: ") + error.what(), 1);
    return false;
  }
}

// A key other than these four is ignored. Saving happens only after Apply succeeds.
void CommonConfigCollector::DispatchKey(const QString& key) {
  if (key == "check" || key == "save") {
    if (!Apply()) {
      Warn("Unable to apply settings");
      return;
    }
    LogActivity("This Collector is now designated as : " + ToStdString(db_collector_->currentText()), 0);
    if (key == "save") SaveConfigurationWithMessage(this);
  } else if (key == "help") {
    ShowHelpTopic(this, kHelpCollector);
  } else if (key == "close") {
    reject();
  }
}

// A rejected id still appears in the log, through the fallback path text. The program must be an
// executable file before it is started detached with the argument "VISIBLE". A failure only writes
// a line to the log.
void CommonConfigCollector::LaunchCollector() {
  LogActivity("Starting Collector", 1);
  const std::string id = ConfiguredCollectorId();
  const std::optional<std::string> path = CollectorProgramPath(AppFlags().ProgramFolder, id);
  const std::string shown = path.value_or(AppFlags().ProgramFolder + "/collector/q" + id);
  const QFileInfo program(ToQString(shown));
  if (!path || !program.isFile() || !program.isExecutable() ||
      !QProcess::startDetached(program.absoluteFilePath(), {"VISIBLE"})) {
    LogActivity("Unable to launch " + shown + ", program not available", 0);
  }
}

}  // namespace k27305
