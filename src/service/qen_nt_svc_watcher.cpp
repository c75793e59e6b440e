/*
 * Drives a service-control and log view without owning its timers. InitServiceControl fixes the
 * service name after one status query, and the Start/Stop/Pause/Continue requests go through Run
 * to the ServiceManager. Every status answer passes through ApplyStatus into the label. RefreshLog
 * follows the marker file to the current log and keeps its tail as text. Init must come first,
 * since most calls return early or fail without it; the service calls also need a name.
 */
#include "service/qen_nt_svc_watcher.h"

#include <algorithm>
#include <cmath>

#include "log/app_log.h"
#include "util/number_text.h"
#include "util/text.h"

namespace k27305 {
namespace {

std::optional<double> Number(std::string_view text) {
  const std::optional<double> value = ParseDouble(text);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::int64_t Clamped(double value, std::int64_t low, std::int64_t high) {
  // The value is bounded before llround so the rounding stays in range, then clamped to the
  // limits; for example 2.5 becomes 3.
  return std::clamp<std::int64_t>(std::llround(std::clamp(value, -1e12, 1e12)), low, high);
}

ServiceActionResult NotReady(std::string reason) {
  ServiceActionResult result;
  result.outcome = ServiceActionOutcome::kFailed;
  result.reason = std::move(reason);
  return result;
}

}  // namespace

QENntSvcWatcher::QENntSvcWatcher(ServiceManager& manager, std::string marker_file_path)
    : manager_(manager),
      marker_file_path_(marker_file_path.empty() ? AppLog().MarkerFilePath() : std::move(marker_file_path)) {}

bool QENntSvcWatcher::Init() {
  initialised_ = true;
  return true;
}

bool QENntSvcWatcher::InitServiceControl(std::string_view LocalNTserviceName, std::string& ErrorMessage) {
  if (!initialised_) {
    ErrorMessage = "General Init must be performed before calling InitServiceControl()";
    return false;
  }
  const std::string name = Trimmed(LocalNTserviceName);
  if (name.empty()) {
    ErrorMessage = "Empty service name provided";
    return false;
  }
  const ServiceStatus status = manager_.QueryStatus(name);
  // Stored before the checks below, so LastStatus shows the query's answer even when
  // initialisation fails.
  last_status_ = status;
  // These failures are recognised by comparing the status text with fixed texts.
  if (status.text == kNoServiceManagerText) {
    ErrorMessage = "Unable to connect to service manager";
    return false;
  }
  if (status.text == kServiceNotFoundText) {
    ErrorMessage = "Service not found (" + name + ")";
    return false;
  }
  service_name_ = name;
  ApplyStatus(status);
  ErrorMessage.clear();
  return true;
}

bool QENntSvcWatcher::InitLogView(std::string& ErrorMessage) {
  if (!initialised_) {
    ErrorMessage = "General Init must be performed before calling InitServiceControl()";
    return false;
  }
  log_timer_.enabled = false;
  log_text_.clear();
  RefreshLog();
  ErrorMessage.clear();
  return true;
}

void QENntSvcWatcher::ApplyStatus(const ServiceStatus& status) {
  last_status_ = status;
  const StatusLabel label = StatusLabelFor(status.text);
  label_.caption = label.caption;
  // A label without a colour leaves the previous background in place.
  if (label.background) label_.background = label.background;
}

const StatusLabel& QENntSvcWatcher::UpdateStatus() {
  ApplyStatus(manager_.QueryStatus(service_name_));
  return label_;
}

std::optional<std::string> QENntSvcWatcher::RefreshLog() {
  const std::optional<std::string> log_file = ReadMarkerFile(marker_file_path_);
  // A missing marker is not an error: the text is emptied, and that empty text is returned.
  if (!log_file) {
    last_log_file_path_.clear();
    log_text_.clear();
    return log_text_;
  }
  last_log_file_path_ = *log_file;
  const std::optional<LogTail> tail = ReadLogTail(*log_file, tail_bytes_);
  // On an unreadable log the previous text stays, although the stored file path has already
  // changed.
  if (!tail) return std::nullopt;
  log_text_ = tail->Text();
  return log_text_;
}

void QENntSvcWatcher::EnableStatusAutoRefresh(int IntervalINseconds) {
  if (!initialised_ || service_name_.empty()) return;
  // Seconds become milliseconds; a negative interval gives 0 and so a disabled timer.
  status_timer_.interval_ms = std::max(0, IntervalINseconds) * 1000;
  status_timer_.enabled = status_timer_.interval_ms >= 1;
}

void QENntSvcWatcher::EnableLogAutoRefresh(int IntervalINseconds, std::int64_t bufferSizeBytes) {
  if (!initialised_) return;
  // The tail size is taken even when the interval disables the timer, so a later manual refresh
  // uses it.
  tail_bytes_ = std::max<std::int64_t>(0, bufferSizeBytes);
  log_timer_.interval_ms = std::max(0, IntervalINseconds) * 1000;
  log_timer_.enabled = log_timer_.interval_ms >= 1;
}

bool QENntSvcWatcher::OnStatusTimer() {
  if (service_name_.empty()) return false;
  UpdateStatus();
  return true;
}

std::optional<std::string> QENntSvcWatcher::OnLogTimer() {
  if (!initialised_) return std::nullopt;
  return RefreshLog();
}

ServiceActionResult QENntSvcWatcher::Run(Action action) {
  if (!initialised_ || service_name_.empty()) {
    return NotReady("Service control is not initialised (no service name)");
  }
  // Calls the chosen ServiceManager member on the stored name; the returned status is applied
  // whatever the outcome.
  ServiceActionResult result = (manager_.*action)(service_name_);
  ApplyStatus(result.status);
  return result;
}

ServiceActionResult QENntSvcWatcher::StartNTservice() { return Run(&ServiceManager::StartService); }
ServiceActionResult QENntSvcWatcher::StopNTservice() { return Run(&ServiceManager::StopService); }
ServiceActionResult QENntSvcWatcher::PauseNTservice() { return Run(&ServiceManager::PauseService); }
ServiceActionResult QENntSvcWatcher::ContinueNTservice() { return Run(&ServiceManager::ContinueService); }

int StatusRefreshSeconds(std::string_view text) {
  const std::optional<double> value = Number(text);
  // Example: "0.4" rounds to 0 and is raised to 1; text that is not a finite number gives 99.
  return value ? static_cast<int>(Clamped(*value, 1, 99)) : 99;
}

int LogRefreshSeconds(std::string_view text) {
  const std::optional<double> value = Number(text);
  return value ? static_cast<int>(Clamped(*value, 0, 99)) : 0;
}

std::int64_t LogTailBytes(std::string_view text) {
  const std::optional<double> value = Number(text);
  // Example: "500" is raised to 1024; text that is not a finite number gives 4096.
  return value ? Clamped(*value, 1024, 99999) : 4096;
}

std::string ServiceControlInitFailedMessage(std::string_view error_message) {
  return "Failed to Initialize Service Control for the following reason : \r\n" + std::string(error_message);
}

std::string LogViewInitFailedMessage(std::string_view error_message) {
  return "Failed to Initialize Log View for the following reason : \r\n" + std::string(error_message);
}

std::string ActivityViewCaption(std::string_view service_name) {
  return "NT Service Activity View for '" + std::string(service_name) + "'";
}

}  // namespace k27305
