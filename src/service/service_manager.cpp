/*
 * Maps service states to their display texts and picks the status label's caption and background
 * colour from a status text.
 */
#include "service/service_manager.h"

namespace k27305 {

std::string_view ServiceStateText(ServiceState state) {
  switch (state) {
    case ServiceState::kStopped:
      return "Stopped";
    case ServiceState::kStartPending:
      return "Start Pending";
    case ServiceState::kStopPending:
      return "Stop Pending";
    case ServiceState::kRunning:
      return "Running";
    case ServiceState::kContinuePending:
      return "Continue Pending";
    case ServiceState::kPausePending:
      return "Pause Pending";
    case ServiceState::kPaused:
      return "Paused";
    case ServiceState::kUnknown:
    case ServiceState::kError:
      break;
  }
  return {};
}

StatusLabel StatusLabelFor(std::string_view status_text) {
  // An ERROR: text anywhere in the string is checked first, so it becomes N/A on red before any
  // state text is compared.
  if (status_text.find("ERROR:") != std::string_view::npos) return {"N/A", kStatusRed};
  if (status_text == "Running") return {std::string(status_text), kStatusGreen};
  // The six non-running texts come from ServiceStateText itself, so both functions stay in step;
  // the empty text of kUnknown matches none of them and gets no background.
  for (const ServiceState state :
       {ServiceState::kStopped, ServiceState::kStartPending, ServiceState::kStopPending,
        ServiceState::kContinuePending, ServiceState::kPausePending, ServiceState::kPaused}) {
    if (status_text == ServiceStateText(state)) return {std::string(status_text), kStatusRed};
  }
  return {std::string(status_text), std::nullopt};
}

}  // namespace k27305
