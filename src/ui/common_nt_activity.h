#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "service/service_manager.h"

class QLabel;
class QPlainTextEdit;
class QToolBar;

namespace k27305 {

class WindowSvcWatcher;

// Follows the log of the installed service beside the main window (modeless): the end of the log file named
// by the service's marker file, newest line first, reloaded every "OPTIONS\REFRESH_LOG_SECONDS" (the last
// "OPTIONS\REFRESH_LOGSIZE" bytes). The status bar shows the service and its state. Toolbar keys: "refresh"
// reloads now, "order" opens the whole log file in the desktop's program for it, "help", "close".
class CommonNTActivity : public QMainWindow {
  Q_OBJECT

 public:
  // `manager` empty: systemd through systemctl. `marker_file_path` empty: the marker file of the program's
  // log.
  explicit CommonNTActivity(QWidget* parent = nullptr, std::shared_ptr<ServiceManager> manager = {},
                            std::string marker_file_path = {});

  void DispatchKey(const QString& key);

  QPlainTextEdit* UI_logview() const { return ui_logview_; }
  // The service's state, painted like the control window's label.
  QLabel* HiddenStatus() const { return hidden_status_; }
  QToolBar* Toolbar1() const { return toolbar1_; }
  WindowSvcWatcher* Watcher() const { return watcher_; }

 signals:
  // The first status query has been answered.
  void ServiceControlInitialised(bool succeeded);
  // The log view shows the log for the first time.
  void LogViewInitialised(bool succeeded);

 private:
  void BuildToolBar();
  void OnServiceControlInitialised(bool succeeded, const QString& error_message);
  void OnLogViewInitialised(bool succeeded, const QString& error_message);
  void OpenLogFile();

  WindowSvcWatcher* watcher_;
  QPlainTextEdit* ui_logview_;
  QLabel* hidden_status_;
  QLabel* service_name_;
  QToolBar* toolbar1_ = nullptr;
};

}  // namespace k27305
