#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

// The states a service can be in (codes 1 to 7, as a Windows service control manager numbers them), plus
// kUnknown for a state that has no text (the label then keeps its colour) and kError when no state could be
// read.
enum class ServiceState {
  kUnknown = 0,
  kStopped = 1,
  kStartPending = 2,
  kStopPending = 3,
  kRunning = 4,
  kContinuePending = 5,
  kPausePending = 6,
  kPaused = 7,
  kError = 8,
};

// "Stopped", "Start Pending", "Stop Pending", "Running", "Continue Pending", "Pause Pending", "Paused"; empty
// for kUnknown and kError.
std::string_view ServiceStateText(ServiceState state);

// The three error texts of a status query: no service manager, no such service, no status.
inline constexpr std::string_view kNoServiceManagerText = "ERROR: Unable to connect to service manager!";
inline constexpr std::string_view kServiceNotFoundText = "ERROR: Service not found!";
inline constexpr std::string_view kNoStatusText = "ERROR: Unable to get status!";

// What a status query found.
struct ServiceStatus {
  ServiceState state = ServiceState::kError;
  // The status text: a state text, one of the three error texts, or empty for a state without a text.
  std::string text;
  // The unit the name resolved to (e.g. "k27305.service"); empty when none was found.
  std::string unit;
  // systemd's own words for the state, e.g. "active (running)" or "failed (exit-code)"; empty on errors.
  std::string detail;
  // Why the state could not be read, in one or more lines (systemctl's message); empty when it could.
  std::string reason;

  bool IsError() const { return state == ServiceState::kError; }
};

// The outcome of a start, stop, pause or continue request.
enum class ServiceActionOutcome {
  kDone,          // the request was accepted (its effect shows in the status)
  kNotSupported,  // this service manager cannot do it for this service (pause/continue without a freezer)
  kAccessDenied,  // the system refused: the user lacks the rights (polkit, not root)
  kNotFound,      // no such service
  kFailed,        // anything else: no service manager, a time-out, another refusal
};

struct ServiceActionResult {
  ServiceActionOutcome outcome = ServiceActionOutcome::kFailed;
  // One sentence for a person saying why it failed (empty when done), naming the remedy where there is one.
  std::string reason;
  // The status queried after the request: the real state whatever the outcome.
  ServiceStatus status;

  bool Done() const { return outcome == ServiceActionOutcome::kDone; }
};

// The service control manager of the machine (the `QENntSvcCM` of the views): every operation stands alone,
// names the service by its configured name, and returns within a bounded time.
class ServiceManager {
 public:
  virtual ~ServiceManager() = default;

  virtual ServiceStatus QueryStatus(std::string_view service) = 0;
  virtual ServiceActionResult StartService(std::string_view service) = 0;
  virtual ServiceActionResult StopService(std::string_view service) = 0;
  virtual ServiceActionResult PauseService(std::string_view service) = 0;
  virtual ServiceActionResult ContinueService(std::string_view service) = 0;
};

// A colour for the window, 0..255 each.
struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  constexpr bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kStatusGreen{0, 255, 0};
inline constexpr Rgb kStatusRed{255, 0, 0};

// What the status label shows for a status text: an "ERROR:" text gives "N/A" on
// red; "Running" green; the six other state texts red; any other text (the empty one) keeps the label's
// colour (no background).
struct StatusLabel {
  std::string caption;
  std::optional<Rgb> background;  // none: leave the colour as it is
};
StatusLabel StatusLabelFor(std::string_view status_text);

}  // namespace k27305
