#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "service/qen_nt_svc_watcher.h"

class QLabel;
class QPlainTextEdit;
class QTimer;

namespace k27305 {

// Paints a status label: its caption, and its background when the label rules give one.
void PaintStatusLabel(QLabel& label, const StatusLabel& status);

// The service watcher of a window: a QENntSvcWatcher with its two timers "SVCCOM_Status_Timer" and
// "SVCCOM_Log_Timer". A call to systemctl can take seconds, so every call of the watcher runs off the window
// thread and reports back by signal. Status calls (status queries, start, stop, pause, continue) run one
// after the other in the order asked, and so do log calls; a timer tick is left out while a call of its kind
// is still under way, so slow answers never pile up. A call that ends after the window is gone reports
// nothing.
class WindowSvcWatcher : public QObject {
  Q_OBJECT

 public:
  // `manager` empty: systemd through systemctl. `marker_file_path` empty: the marker file of the program's
  // log.
  explicit WindowSvcWatcher(QObject* parent, std::shared_ptr<ServiceManager> manager = {},
                            std::string marker_file_path = {});
  ~WindowSvcWatcher() override;

  bool Init();
  // Queries the service once; ServiceControlInitialised reports the outcome. The label shows the state from
  // then on ("N/A" on red when no state could be read).
  void InitServiceControl(const QString& LocalNTserviceName, QLabel* status_label);
  // Empties the box and shows the log once; LogViewInitialised reports the outcome.
  void InitLogView(QPlainTextEdit* outputTextBox);
  void EnableStatusAutoRefresh(int IntervalINseconds);
  void EnableLogAutoRefresh(int IntervalINseconds, std::int64_t bufferSizeBytes);

  void UpdateStatus();
  void RefreshLog();
  void StartNTservice();
  void StopNTservice();
  void PauseNTservice();
  void ContinueNTservice();

  // As the last finished call left them.
  const std::string& NTserviceNAME() const { return service_name_; }
  const std::string& LastLogFilePath() const { return last_log_file_path_; }
  const ServiceStatus& LastStatus() const { return last_status_; }
  bool ActionRunning() const { return action_running_; }

  QTimer* StatusTimer() const { return status_timer_; }
  QTimer* LogTimer() const { return log_timer_; }

 signals:
  void ServiceControlInitialised(bool succeeded, const QString& error_message);
  void LogViewInitialised(bool succeeded, const QString& error_message);
  // After every status query, the label painted.
  void StatusUpdated();
  // After every log refresh that read the log (the box then holds its text).
  void LogRefreshed();
  void ActionFinished(const ServiceActionResult& result);

 private:
  // The core watcher and its service manager, shared with the calls under way.
  struct Core;
  // Calls of one kind, run one at a time.
  struct Lane {
    std::deque<std::function<void()>> waiting;
    bool running = false;
    bool Idle() const { return !running && waiting.empty(); }
  };

  // What the window keeps of the watcher after a status call and after a log call.
  struct StatusView {
    std::string service_name;
    ServiceStatus status;
    StatusLabel label;
    QENntSvcWatcher::TimerSetting timer;
  };
  struct LogView {
    std::optional<std::string> text;  // none: the box stays as it is
    std::string path;
    QENntSvcWatcher::TimerSetting timer;
  };
  static StatusView ViewStatus(const QENntSvcWatcher& watcher);
  static LogView ViewLog(const QENntSvcWatcher& watcher, std::optional<std::string> text);

  // Runs `work` with the core watcher off the window thread, after the calls queued before it in `lane`;
  // then `done` with its result on the window thread.
  template <typename Work, typename Done>
  void Queue(Lane& lane, Work work, Done done);
  void RunNext(Lane& lane);
  void Act(ServiceActionResult (QENntSvcWatcher::*action)());
  void TakeStatus(const StatusView& view);
  void TakeLog(const LogView& view);

  std::shared_ptr<Core> core_;
  Lane status_lane_;
  Lane log_lane_;
  QTimer* status_timer_;
  QTimer* log_timer_;
  QPointer<QLabel> status_label_;
  QPointer<QPlainTextEdit> log_box_;
  bool action_running_ = false;
  std::string service_name_;
  std::string last_log_file_path_;
  ServiceStatus last_status_;
  StatusLabel label_;
};

}  // namespace k27305
