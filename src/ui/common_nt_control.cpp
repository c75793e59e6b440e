/*
 * Builds the dialog that shows and controls the installed service through a WindowSvcWatcher. It
 * holds a large sunken state label that the watcher paints, a detail line, a hidden refusal line,
 * six keyed buttons and a status bar. The four action buttons start disabled and are switched on
 * only once OnInitialised reports the service found. RunAction disables them for each request and
 * OnActionFinished enables them again, so this window sends one request at a time. The two free
 * functions turn a status, or a refused result, into the text the window shows.
 */
#include "ui/common_nt_control.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "config/app_config.h"
#include "log/qen_msg_box_handler.h"
#include "ui/app_icons.h"
#include "ui/dialog_buttons.h"
#include "ui/help_topics.h"
#include "ui/help_window.h"
#include "ui/qt_text.h"
#include "ui/window_svc_watcher.h"

namespace k27305 {
namespace {

// Serves as the window title through tr and, untranslated, as the caption of the refusal message
// box.
constexpr char kCaption[] = "NT Service Status and Control";
// The buttons EnableActions switches; "help" and "close" stay enabled throughout.
constexpr const char* kActionKeys[] = {"add", "stop", "pause", "continue"};

// Builds the state label that InitServiceControl hands to the watcher. Its font is the default
// scaled by 1.4, so 9 pt becomes 12.6 pt.
QLabel* StateLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName("UIsvcLabel");
  label->setAlignment(Qt::AlignCenter);
  label->setMinimumSize(220, 44);
  label->setFrameShape(QFrame::Panel);
  label->setFrameShadow(QFrame::Sunken);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.4);
  label->setFont(font);
  label->setToolTip(QObject::tr("The state of the service as systemd reports it"));
  return label;
}

}  // namespace

// Starts from the refusal reason and adds the service's state only when the status read succeeded
// and has text. For example, reason "Access denied." with state "active" gives "Access denied. The
// service is active.".
std::string RefusalText(const ServiceActionResult& result) {
  std::string text = result.reason;
  if (!result.status.IsError() && !result.status.text.empty()) {
    text += " The service is " + result.status.text + ".";
  }
  return text;
}

// For an error status the reason is used, with the text as fallback when the reason is empty.
// Otherwise the detail gets the unit as a prefix: unit "x.service" and detail "running" give
// "x.service: running", and an empty unit leaves just the detail.
std::string StatusDetailText(const ServiceStatus& status) {
  if (status.IsError()) return status.reason.empty() ? status.text : status.reason;
  return status.unit.empty() ? status.detail : status.unit + ": " + status.detail;
}

CommonNTControl::CommonNTControl(QWidget* parent, std::shared_ptr<ServiceManager> manager)
    : QDialog(parent),
      watcher_(new WindowSvcWatcher(this, std::move(manager))),
      ui_svc_label_(StateLabel(this)),
      detail_(new QLabel(this)),
      refusal_(new QLabel(this)),
      status_bar1_(new QStatusBar(this)) {
  setObjectName("CommonNTControl");
  setWindowTitle(tr(kCaption));
  setWindowIcon(AppIcon("htessary"));

  // The label shows the trimmed name, while the watcher receives the text as configured.
  const QString service_name = ToQString(AppConfig().item("OPTIONS\\INSTANCE_SERVICE_NAME"));
  auto* service = new QLabel(service_name.trimmed(), this);
  service->setObjectName("lblService");
  service->setTextInteractionFlags(Qt::TextSelectableByMouse);
  detail_->setObjectName("lblDetail");
  detail_->setWordWrap(true);
  detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  detail_->setText(tr("Asking systemd ..."));
  auto* note =
      new QLabel(tr("You must be allowed to manage system services (root, sudo or a polkit rule for "
                    "the service's unit) in order to start or stop services. Reading the state needs "
                    "no rights."),
                 this);
  note->setObjectName("lblNote");
  note->setWordWrap(true);
  refusal_->setObjectName("lblRefusal");
  refusal_->setWordWrap(true);
  refusal_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The refusal line is red and stays hidden until a request is refused.
  refusal_->setStyleSheet("QLabel { color: #a00000; }");
  refusal_->hide();

  auto* form = new QFormLayout;
  form->addRow(tr("Service:"), service);
  form->addRow(tr("State:"), ui_svc_label_);
  form->addRow(tr("systemd:"), detail_);

  QDialogButtonBox* buttons = KeyButtonRow(
      this,
      {{"add", tr("&Start"), QDialogButtonBox::ActionRole, tr("Ask systemd to start the service")},
       {"stop", tr("S&top"), QDialogButtonBox::ActionRole,
        tr("Ask systemd to stop the service; a running import finishes its current write")},
       {"pause", tr("&Pause"), QDialogButtonBox::ActionRole,
        tr("Freeze the service's processes, where systemd can (cgroup v2)")},
       {"continue", tr("C&ontinue"), QDialogButtonBox::ActionRole, tr("Thaw a paused service")},
       {"help", tr("&Help"), QDialogButtonBox::HelpRole, tr("Service states and rights (F1)")},
       {"close", tr("&Close"), QDialogButtonBox::RejectRole,
        tr("Close the window; the service keeps running")}},
      [this](const QString& key) { DispatchKey(key); });

  status_bar1_->setObjectName("StatusBar1");
  status_bar1_->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(note);
  layout->addWidget(refusal_);
  layout->addStretch();
  layout->addWidget(buttons);
  layout->addWidget(status_bar1_);
  setMinimumWidth(560);

  // Connected before Init, so an answer emitted during the init calls is still handled.
  connect(watcher_, &WindowSvcWatcher::ServiceControlInitialised, this, &CommonNTControl::OnInitialised);
  connect(watcher_, &WindowSvcWatcher::StatusUpdated, this, &CommonNTControl::OnStatusUpdated);
  connect(watcher_, &WindowSvcWatcher::ActionFinished, this, &CommonNTControl::OnActionFinished);
  // Actions stay off until the first status query succeeds, when OnInitialised enables them.
  EnableActions(false);
  watcher_->Init();
  watcher_->InitServiceControl(service_name, ui_svc_label_);
}

void CommonNTControl::EnableActions(bool enabled) {
  for (const char* key : kActionKeys) {
    if (auto* button = findChild<QPushButton*>(key)) button->setEnabled(enabled);
  }
}

void CommonNTControl::OnInitialised(bool succeeded, const QString& error_message) {
  // service_found_ gates RunAction, so after a failed initialisation no request is ever sent.
  service_found_ = succeeded;
  detail_->setText(ToQString(StatusDetailText(watcher_->LastStatus())));
  if (!succeeded) {
    std::string message = ServiceControlInitFailedMessage(ToStdString(error_message));
    if (!watcher_->LastStatus().reason.empty()) message += "\r\n" + watcher_->LastStatus().reason;
    AppMsgBox().QenMsgBox(message, kMbOk | kMbIconExclamation);
    emit Initialised(false);
    return;
  }
  // The interval is read once and used both for the status bar wording and for the timer, so the
  // two agree.
  const int seconds = StatusRefreshSeconds(AppConfig().item("OPTIONS\\REFRESH_STATUS_SECONDS"));
  const ServiceStatus& status = watcher_->LastStatus();
  QString watched = ToQString(watcher_->NTserviceNAME());
  if (!status.unit.empty()) watched += " (" + ToQString(status.unit) + ")";
  // %n is filled from seconds before %1 takes the watched name. For example, 5 seconds and unit
  // x.service give "Watching <name> (x.service); the state is checked every 5 second(s).".
  auto* name =
      new QLabel(tr("Watching %1; the state is checked every %n second(s).", nullptr, seconds).arg(watched),
                 status_bar1_);
  name->setObjectName("lblServiceName");
  status_bar1_->addPermanentWidget(name, 1);
  EnableActions(true);
  watcher_->EnableStatusAutoRefresh(seconds);
  emit Initialised(true);
}

void CommonNTControl::OnStatusUpdated() {
  detail_->setText(ToQString(StatusDetailText(watcher_->LastStatus())));
}

void CommonNTControl::RunAction(void (WindowSvcWatcher::*action)(), const QString& doing) {
  // Ignored before the service is found or while the watcher still runs another request, so a
  // quick second click sends nothing.
  if (!service_found_ || watcher_->ActionRunning()) return;
  EnableActions(false);
  // Any earlier refusal is hidden first, so the red line only ever describes the latest answer.
  refusal_->hide();
  status_bar1_->showMessage(doing);
  (watcher_->*action)();
}

void CommonNTControl::OnActionFinished(const ServiceActionResult& result) {
  // The buttons come back on for every answer, accepted or refused.
  EnableActions(true);
  status_bar1_->clearMessage();
  if (result.Done()) {
    // The acceptance note clears itself after 5000 ms.
    status_bar1_->showMessage(tr("Request accepted by systemd."), 5000);
  } else {
    const std::string text = RefusalText(result);
    refusal_->setText(ToQString(text));
    refusal_->show();
    // A refusal is shown both on the red line, which stays, and in a message box captioned with
    // kCaption.
    AppMsgBox().QenMsgBox(text, kMbOk | kMbIconExclamation, std::string(kCaption));
  }
  emit ActionFinished(result);
}

// Unknown keys do nothing; "close" rejects the dialog and sends no request.
void CommonNTControl::DispatchKey(const QString& key) {
  if (key == "add") {
    RunAction(&WindowSvcWatcher::StartNTservice, tr("Asking systemd to start the service ..."));
  } else if (key == "stop") {
    RunAction(&WindowSvcWatcher::StopNTservice, tr("Asking systemd to stop the service ..."));
  } else if (key == "pause") {
    RunAction(&WindowSvcWatcher::PauseNTservice, tr("Asking systemd to pause the service ..."));
  } else if (key == "continue") {
    RunAction(&WindowSvcWatcher::ContinueNTservice, tr("Asking systemd to continue the service ..."));
  } else if (key == "help") {
    ShowHelpTopic(this, kHelpServiceControl);
  } else if (key == "close") {
    reject();
  }
}

}  // namespace k27305
