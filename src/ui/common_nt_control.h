#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "service/service_manager.h"

class QLabel;
class QPushButton;
class QStatusBar;

namespace k27305 {

class WindowSvcWatcher;

// Shows the state of the installed service ("OPTIONS\INSTANCE_SERVICE_NAME") on a coloured label, refreshed
// every "OPTIONS\REFRESH_STATUS_SECONDS", and starts, stops, pauses and continues it. Buttons by key: "add"
// starts, "stop" stops, "pause" and "continue" freeze and thaw the service where systemd can, "help",
// "close". When systemd refuses a request the window says why and the label keeps showing the real state.
class CommonNTControl : public QDialog {
  Q_OBJECT

 public:
  // `manager` empty: systemd through systemctl.
  explicit CommonNTControl(QWidget* parent = nullptr, std::shared_ptr<ServiceManager> manager = {});

  void DispatchKey(const QString& key);

  QLabel* UIsvcLabel() const { return ui_svc_label_; }
  // systemd's words for the state, or why it could not be read.
  QLabel* Detail() const { return detail_; }
  // Why the last request was refused; hidden while there is nothing to say.
  QLabel* Refusal() const { return refusal_; }
  QStatusBar* StatusBar1() const { return status_bar1_; }
  WindowSvcWatcher* Watcher() const { return watcher_; }

 signals:
  // The first status query has been answered.
  void Initialised(bool succeeded);
  // A start, stop, pause or continue has been answered.
  void ActionFinished(const ServiceActionResult& result);

 private:
  void OnInitialised(bool succeeded, const QString& error_message);
  void OnStatusUpdated();
  void OnActionFinished(const ServiceActionResult& result);
  void RunAction(void (WindowSvcWatcher::*action)(), const QString& doing);
  void EnableActions(bool enabled);

  WindowSvcWatcher* watcher_;
  QLabel* ui_svc_label_;
  QLabel* detail_;
  QLabel* refusal_;
  QStatusBar* status_bar1_;
  bool service_found_ = false;
};

// What the service control window says when systemd refused a request: the reason and the state the
// service is really in.
std::string RefusalText(const ServiceActionResult& result);
// systemd's account of a status: the unit and its words for the state, or why no state could be read.
std::string StatusDetailText(const ServiceStatus& status);

}  // namespace k27305
