/*
 * Builds a modeless main window that follows the installed service's log: a read-only fixed-font
 * text view in the centre, a toolbar of four keyed actions, and a status bar with the service name
 * and its state. All reading is done by a WindowSvcWatcher created in the constructor. The
 * constructor connects the watcher's two initialisation signals before calling Init,
 * InitServiceControl and InitLogView. The handlers switch on periodic status and log refresh only
 * after a success, and each re-emits the outcome as a boolean signal.
 */
#include "ui/common_nt_activity.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "config/app_config.h"
#include "log/qen_msg_box_handler.h"
#include "ui/app_icons.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/qt_text.h"
#include "ui/window_svc_watcher.h"

namespace k27305 {

CommonNTActivity::CommonNTActivity(QWidget* parent, std::shared_ptr<ServiceManager> manager,
                                   std::string marker_file_path)
    : QMainWindow(parent),
      watcher_(new WindowSvcWatcher(this, std::move(manager), std::move(marker_file_path))),
      ui_logview_(new QPlainTextEdit(this)),
      hidden_status_(new QLabel(this)),
      service_name_(new QLabel(this)) {
  setObjectName("CommonNTActivity");
  // With this flag the window stays a separate top-level window even when it has a parent.
  setWindowFlag(Qt::Window);
  // The name is read as configured. The status bar label trims it, but InitServiceControl below
  // receives it untrimmed.
  const QString service_name = ToQString(AppConfig().item("OPTIONS\\INSTANCE_SERVICE_NAME"));
  setWindowTitle(ToQString(ActivityViewCaption(ToStdString(service_name))));
  setWindowIcon(AppIcon("htessary"));

  ui_logview_->setObjectName("UI_logview");
  ui_logview_->setReadOnly(true);
  ui_logview_->setLineWrapMode(QPlainTextEdit::NoWrap);
  ui_logview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  ui_logview_->setPlaceholderText(
      tr("The service has not named a log file yet: it has not run in this program folder."));
  ui_logview_->setToolTip(tr("The end of the service's current log, newest line first"));
  setCentralWidget(ui_logview_);
  BuildToolBar();

  hidden_status_->setObjectName("HiddenStatus");
  hidden_status_->setAlignment(Qt::AlignCenter);
  hidden_status_->setMinimumWidth(120);
  hidden_status_->setToolTip(tr("The state of the service as systemd reports it"));
  service_name_->setObjectName("lblServiceName");
  service_name_->setText(tr("Service: %1").arg(service_name.trimmed()));
  statusBar()->setObjectName("StatusBar1");
  statusBar()->addWidget(service_name_, 1);
  statusBar()->addPermanentWidget(hidden_status_);

  // Connected before the Init calls, so a result emitted while they run still reaches the
  // handlers.
  connect(watcher_, &WindowSvcWatcher::ServiceControlInitialised, this,
          &CommonNTActivity::OnServiceControlInitialised);
  connect(watcher_, &WindowSvcWatcher::LogViewInitialised, this, &CommonNTActivity::OnLogViewInitialised);
  resize(900, 560);
  watcher_->Init();
  watcher_->InitServiceControl(service_name, hidden_status_);
  watcher_->InitLogView(ui_logview_);
}

void CommonNTActivity::BuildToolBar() {
  toolbar1_ = addToolBar(tr("Commands"));
  toolbar1_->setObjectName("Toolbar1");
  toolbar1_->setMovable(false);
  toolbar1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  struct Button {
    const char* key;
    QString caption;
    QString tooltip;
  };
  // Each key is also the action's object name and the icon name passed to AppIcon. "order" opens
  // the log file.
  const Button buttons[] = {
      {"refresh", tr("&Refresh"), tr("Read the end of the log again now")},
      {"order", tr("&Open Log File"), tr("Open the whole log file in the desktop's program for text files")},
      {"help", tr("&Help"), tr("What the log shows (F1)")},
      {"close", tr("&Close"), tr("Close this window; the service keeps running (Esc)")},
  };
  for (const Button& button : buttons) {
    QAction* action = toolbar1_->addAction(AppIcon(button.key), button.caption);
    action->setObjectName(button.key);
    action->setToolTip(button.tooltip);
    // The key is captured by value for each action, so every lambda dispatches its own key.
    const QString key = button.key;
    connect(action, &QAction::triggered, this, [this, key] { DispatchKey(key); });
  }
  // These lookups find actions by the object names set in the loop. "help" and "close" must stay
  // in the array, or findChild returns null here.
  toolbar1_->findChild<QAction*>("help")->setShortcut(QKeySequence::HelpContents);
  // The close action carries Escape, so the key closes this main window.
  toolbar1_->findChild<QAction*>("close")->setShortcut(Qt::Key_Escape);
}

void CommonNTActivity::OnServiceControlInitialised(bool succeeded, const QString& error_message) {
  if (!succeeded) {
    // When the watcher has a reason for its last status, that reason is added on a new line after
    // the failure text.
    std::string message = ServiceControlInitFailedMessage(ToStdString(error_message));
    if (!watcher_->LastStatus().reason.empty()) message += "\r\n" + watcher_->LastStatus().reason;
    AppMsgBox().QenMsgBox(message, kMbOk | kMbIconExclamation);
  } else {
    // On success the label switches to the name the watcher reports for the service.
    service_name_->setText(tr("Service: %1").arg(ToQString(watcher_->NTserviceNAME())));
    // The state in the status bar follows the service, as in the control window.
    watcher_->EnableStatusAutoRefresh(
        StatusRefreshSeconds(AppConfig().item("OPTIONS\\REFRESH_STATUS_SECONDS")));
  }
  emit ServiceControlInitialised(succeeded);
}

void CommonNTActivity::OnLogViewInitialised(bool succeeded, const QString& error_message) {
  if (!succeeded) {
    AppMsgBox().QenMsgBox(LogViewInitFailedMessage(ToStdString(error_message)), kMbOk | kMbIconExclamation);
  } else {
    // The interval and tail size are read from configuration at each success. LogRefreshSeconds
    // and LogTailBytes turn the raw texts into numbers.
    watcher_->EnableLogAutoRefresh(LogRefreshSeconds(AppConfig().item("OPTIONS\\REFRESH_LOG_SECONDS")),
                                   LogTailBytes(AppConfig().item("OPTIONS\\REFRESH_LOGSIZE")));
    // The first view read the default tail; show the configured one without waiting for the timer.
    watcher_->RefreshLog();
  }
  emit LogViewInitialised(succeeded);
}

void CommonNTActivity::OpenLogFile() {
  // An empty path means the service has named no log file yet, the same case the view's
  // placeholder text describes.
  const std::string& path = watcher_->LastLogFilePath();
  if (path.empty()) {
    AppMsgBox().QenMsgBox("The service has not named a log file yet: it has not run in this program folder.",
                          kMbOk | kMbIconInformation);
    return;
  }
  // The path is made absolute before it becomes a file URL. A missing file and a refused open both
  // give the same message, which quotes the path as the watcher gave it.
  const QString file = QFileInfo(ToQString(path)).absoluteFilePath();
  if (!QFileInfo(file).isFile() || !QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
    AppMsgBox().QenMsgBox("Unable to open the log file " + path, kMbOk | kMbIconExclamation);
  }
}

// Unknown keys do nothing. "close" closes this window only.
void CommonNTActivity::DispatchKey(const QString& key) {
  if (key == "refresh") {
    watcher_->RefreshLog();
  } else if (key == "order") {
    OpenLogFile();
  } else if (key == "help") {
    ShowHelpTopic(this, kHelpActivityLog);
  } else if (key == "close") {
    close();
  }
}

}  // namespace k27305
