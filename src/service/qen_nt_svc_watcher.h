#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/log_tail.h"
#include "service/service_manager.h"

namespace k27305 {

// The logic of `QENntSvcWatcher` without its window timers: the window owns two timers, sets them
// up from StatusTimer() and LogTimer() after the Enable... calls, and on each tick calls OnStatusTimer()
// (then paints Label()) or OnLogTimer() (then puts the text into its log box when one is given).
class QENntSvcWatcher {
 public:
  // `manager` is not owned and must outlive the watcher. `marker_file_path` empty means the marker file of
  // the program's log (AppLog().MarkerFilePath()).
  explicit QENntSvcWatcher(ServiceManager& manager, std::string marker_file_path = {});

  // Marks the watcher initialised (the owner window and its timers are the window's own business).
  bool Init();
  bool Initialised() const { return initialised_; }

  // Trims the name and queries the status once. False with ErrorMessage "General Init must be performed
  // before calling InitServiceControl()", "Empty service name provided", "Unable to connect to service
  // manager" or "Service not found (" + name + ")"; LastStatus().reason then says what systemd answered.
  // Otherwise the name is kept, the label updated, and true.
  bool InitServiceControl(std::string_view LocalNTserviceName, std::string& ErrorMessage);
  // Requires Init; stops automatic log refresh, empties the log text and refreshes once.
  bool InitLogView(std::string& ErrorMessage);

  const std::string& NTserviceNAME() const { return service_name_; }

  // The status update: queries the service and applies the label rules (an empty status text keeps the
  // colour).
  const StatusLabel& UpdateStatus();
  // The label as it stands: caption and the colour last set (none before any colour was set).
  const StatusLabel& Label() const { return label_; }
  // What the last query found, with systemd's detail and, on errors, the reason.
  const ServiceStatus& LastStatus() const { return last_status_; }

  // The log view's refresh: the new text of the log box (the tail of the file the marker names, newest line
  // first, CR LF after each line), the empty text when there is no marker file or it names no file, or none
  // when the named file cannot be read (the box then stays as it was). Also kept as LogText().
  std::optional<std::string> RefreshLog();
  const std::string& LogText() const { return log_text_; }
  // The log file the marker file named at the last refresh.
  const std::string& LastLogFilePath() const { return last_log_file_path_; }
  const std::string& MarkerFilePath() const { return marker_file_path_; }

  struct TimerSetting {
    bool enabled = false;
    int interval_ms = 0;
  };
  // Both need Init; the status timer also a service name. The log timer runs only with an interval of at
  // least 1.
  void EnableStatusAutoRefresh(int IntervalINseconds);
  void EnableLogAutoRefresh(int IntervalINseconds, std::int64_t bufferSizeBytes);
  TimerSetting StatusTimer() const { return status_timer_; }
  TimerSetting LogTimer() const { return log_timer_; }
  std::int64_t TailBytes() const { return tail_bytes_; }

  // Timer ticks: the status update when a service name is set (true when it ran); the log refresh when
  // initialised (none when it did not run or left the box as it was).
  bool OnStatusTimer();
  std::optional<std::string> OnLogTimer();

  // Start, stop, pause, continue the service, then update the status. Without Init or a service name they do
  // nothing and answer kFailed. The result's reason says why a request was refused (rights, not supported).
  ServiceActionResult StartNTservice();
  ServiceActionResult StopNTservice();
  ServiceActionResult PauseNTservice();
  ServiceActionResult ContinueNTservice();

 private:
  using Action = ServiceActionResult (ServiceManager::*)(std::string_view);
  ServiceActionResult Run(Action action);
  void ApplyStatus(const ServiceStatus& status);

  ServiceManager& manager_;
  std::string marker_file_path_;
  bool initialised_ = false;
  std::string service_name_;
  ServiceStatus last_status_;
  StatusLabel label_;
  std::string log_text_;
  std::string last_log_file_path_;
  std::int64_t tail_bytes_ = 1024;
  TimerSetting status_timer_;
  TimerSetting log_timer_;
};

// Settings of the service-control and activity views.
// "OPTIONS\REFRESH_STATUS_SECONDS": a number clamped to 1..99; anything else 99.
int StatusRefreshSeconds(std::string_view text);
// "OPTIONS\REFRESH_LOG_SECONDS": a number clamped to 0..99; anything else 0. 0 means no automatic refresh.
int LogRefreshSeconds(std::string_view text);
// "OPTIONS\REFRESH_LOGSIZE": a number clamped to 1024..99999 (the dialog's range); anything else 4096.
std::int64_t LogTailBytes(std::string_view text);

// The message boxes of the two windows.
std::string ServiceControlInitFailedMessage(
    std::string_view error_message);                                   // "Failed to Initialize Service ..."
std::string LogViewInitFailedMessage(std::string_view error_message);  // "Failed to Initialize Log View ..."
// The caption of the activity window: "NT Service Activity View for '" + name + "'".
std::string ActivityViewCaption(std::string_view service_name);

}  // namespace k27305
