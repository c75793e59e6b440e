/*
 * Implements the service manager by running systemctl as a child process with a time limit and
 * reading its output. A status query checks the name, runs systemctl show for the unit and maps
 * the reported properties onto ServiceState. When the first form of the name is not found, it
 * tries the lowercase form. Each action first queries the unit and stops early on an error status
 * or on a unit that cannot be frozen. Otherwise it runs the verb, turns a refusal message into an
 * outcome and a reason, and queries again so the result carries the state after the request.
 */
#include "service/systemctl_service_manager.h"

#include <array>
#include <vector>

#include "util/child_process.h"
#include "util/text.h"

namespace k27305 {
namespace {

using Properties = std::map<std::string, std::string, std::less<>>;

constexpr std::string_view kServiceSuffix = ".service";
// Names longer than this are rejected before systemctl is run.
constexpr std::size_t kMaxServiceNameLength = 240;

bool Contains(std::string_view text, std::string_view part) {
  return FindNoCase(text, part) != std::string::npos;
}

bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) {
    if (Contains(text, part)) return true;
  }
  return false;
}

// What a refusal by systemctl means, read from its message (systemctl's exit codes do not tell these apart).
enum class Refusal { kAccessDenied, kNoManager, kNotFound, kNotSupported, kOther };

// The groups are tested in this order, so a message that matches several takes the first: "Failed
// to connect to bus: Permission denied" is access denied, not no manager.
Refusal Classify(std::string_view message) {
  if (ContainsAny(message, {"Access denied", "Interactive authentication required", "Permission denied",
                            "Operation not permitted", "not authorized", "authentication"})) {
    return Refusal::kAccessDenied;
  }
  if (ContainsAny(message, {"has not been booted with systemd", "Failed to connect to bus",
                            "Failed to get D-Bus connection", "Host is down"})) {
    return Refusal::kNoManager;
  }
  if (ContainsAny(message, {"not found", "not loaded", "No such unit"})) return Refusal::kNotFound;
  if (ContainsAny(message,
                  {"Unknown command verb", "Unknown operation", "not supported", "Unknown property"})) {
    return Refusal::kNotSupported;
  }
  return Refusal::kOther;
}

// systemctl's message in one line, without its "See system logs" hint.
std::string MessageLine(std::string_view message) {
  // Each line is trimmed, and empty lines and those starting with "See system logs" are dropped.
  // The remaining lines are joined with one space, so "Job failed." followed by a See system logs
  // line gives "Job failed."
  std::string line;
  std::size_t start = 0;
  while (start < message.size()) {
    std::size_t end = message.find('\n', start);
    if (end == std::string_view::npos) end = message.size();
    const std::string part = Trimmed(message.substr(start, end - start));
    start = end + 1;
    if (part.empty() || part.rfind("See system logs", 0) == 0) continue;
    if (!line.empty()) line += ' ';
    line += part;
  }
  return line;
}

std::string Seconds(std::chrono::milliseconds limit) {
  // Milliseconds are rounded up to whole seconds: 1500 gives "2 s" and 0 gives "0 s".
  return std::to_string((limit.count() + 999) / 1000) + " s";
}

std::string WhyRunFailed(const ChildProcessResult& run, std::string_view program,
                         std::chrono::milliseconds limit) {
  // The causes are tried in this order: not started, timed out, ended by a signal, then
  // systemctl's message from stderr or else from stdout, and last the bare exit code.
  if (!run.started) return run.start_error;
  if (run.timed_out) return "'" + std::string(program) + "' did not answer within " + Seconds(limit);
  std::string message = MessageLine(run.err);
  if (message.empty()) message = MessageLine(run.out);
  if (run.term_signal != 0)
    return "'" + std::string(program) + "' ended by signal " + std::to_string(run.term_signal);
  if (message.empty()) {
    return "'" + std::string(program) + "' failed with exit code " + std::to_string(run.exit_code);
  }
  return message;
}

ServiceStatus ErrorStatus(std::string_view text, std::string reason, std::string unit = {}) {
  ServiceStatus status;
  status.state = ServiceState::kError;
  status.text = std::string(text);
  status.reason = std::move(reason);
  status.unit = std::move(unit);
  return status;
}

// A missing key reads as empty, so an absent property and an empty one are treated alike.
std::string Value(const Properties& properties, std::string_view key) {
  const auto found = properties.find(key);
  return found == properties.end() ? std::string() : found->second;
}

}  // namespace

// The first character must be a letter, digit or underscore; later characters may also be :, ., @
// or -. After an optional .service suffix is cut, the name must not end in @ or ., so "k27305@"
// and "k27305@.service" are refused.
bool IsValidServiceName(std::string_view service) {
  if (service.empty() || service.size() > kMaxServiceNameLength) return false;
  const auto plain = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  };
  if (!plain(service.front())) return false;
  for (const char c : service) {
    if (!plain(c) && c != ':' && c != '.' && c != '@' && c != '-') return false;
  }
  std::string_view base = service;
  if (base.size() > kServiceSuffix.size() &&
      base.substr(base.size() - kServiceSuffix.size()) == kServiceSuffix) {
    base.remove_suffix(kServiceSuffix.size());
  }
  // base cannot be empty here, because the suffix is cut only from a name longer than the suffix.
  return base.back() != '@' && base.back() != '.';
}

std::optional<std::string> ServiceUnitName(std::string_view service) {
  if (!IsValidServiceName(service)) return std::nullopt;
  const bool has_suffix = service.size() > kServiceSuffix.size() &&
                          service.substr(service.size() - kServiceSuffix.size()) == kServiceSuffix;
  // k27305 becomes k27305.service; a name already ending in .service is kept as given.
  return has_suffix ? std::string(service) : std::string(service) + std::string(kServiceSuffix);
}

Properties ParseSystemctlShow(std::string_view output) {
  Properties properties;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view line = output.substr(start, end - start);
    start = end + 1;
    // A trailing carriage return is dropped. A line without '=', or with an empty key, is skipped.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    // The line splits at its first '=', so a value may itself contain '='. emplace keeps the first
    // of any duplicate keys.
    properties.emplace(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
  }
  return properties;
}

ServiceStatus StatusFromUnitProperties(const Properties& properties) {
  const std::string load = Value(properties, "LoadState");
  const std::string active = Value(properties, "ActiveState");
  const std::string sub = Value(properties, "SubState");
  const std::string freezer = Value(properties, "FreezerState");
  const std::string result = Value(properties, "Result");
  const std::string unit = Value(properties, "Id");
  // Without both LoadState and ActiveState no state can be derived, so this is a no-status error
  // rather than a stopped service.
  if (load.empty() || active.empty()) {
    return ErrorStatus(kNoStatusText, "systemctl show answered no LoadState or ActiveState", unit);
  }
  if (load == "not-found") {
    return ErrorStatus(kServiceNotFoundText, "systemd has no unit " + (unit.empty() ? "of that name" : unit));
  }

  ServiceStatus status;
  status.unit = unit;
  // An active-like state is Running unless the freezer reports otherwise, so a frozen unit reads
  // as Paused.
  if (active == "active" || active == "reloading" || active == "refreshing") {
    status.state = ServiceState::kRunning;
    if (freezer == "frozen") status.state = ServiceState::kPaused;
    if (freezer == "freezing") status.state = ServiceState::kPausePending;
    if (freezer == "thawing") status.state = ServiceState::kContinuePending;
  } else if (active == "inactive" || active == "failed" || active == "maintenance") {
    status.state = ServiceState::kStopped;
  } else if (active == "activating") {
    status.state = ServiceState::kStartPending;
  } else if (active == "deactivating") {
    status.state = ServiceState::kStopPending;
  } else {
    // An ActiveState not listed here gives kUnknown, whose text is empty.
    status.state = ServiceState::kUnknown;
  }
  status.text = std::string(ServiceStateText(status.state));

  // With ActiveState failed, SubState failed and Result exit-code, detail becomes "failed
  // (failed), result exit-code".
  status.detail = active + (sub.empty() ? "" : " (" + sub + ")");
  if (!result.empty() && result != "success") status.detail += ", result " + result;
  if (!freezer.empty() && freezer != "running") status.detail += ", " + freezer;
  // Any LoadState other than loaded is appended as well.
  if (load != "loaded") status.detail += ", unit " + load;
  return status;
}

struct SystemctlServiceManager::Query {
  ServiceStatus status;
  bool can_freeze = false;
};

SystemctlServiceManager::SystemctlServiceManager(SystemctlOptions options) : options_(std::move(options)) {}

ChildProcessResult SystemctlServiceManager::Systemctl(std::vector<std::string> args,
                                                      std::chrono::milliseconds limit) const {
  // --no-ask-password keeps systemctl from waiting on a password prompt during the time limit.
  // --user switches it to the user's own units.
  std::vector<std::string> argv = {options_.program, "--no-pager", "--no-ask-password"};
  if (options_.user_units) argv.emplace_back("--user");
  argv.insert(argv.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
  ChildProcessOptions child;
  child.timeout = limit;
  // LC_ALL=C keeps systemctl's messages in the untranslated wording that Classify and the
  // Failed-to trimming look for. SYSTEMD_COLORS=0 keeps colour codes out of the parsed output.
  child.env = {{"LC_ALL", "C"}, {"SYSTEMD_COLORS", "0"}};
  return RunChildProcess(argv, child);
}

SystemctlServiceManager::Query SystemctlServiceManager::QueryUnit(std::string_view service) {
  Query query;
  const std::optional<std::string> unit = ServiceUnitName(service);
  // An invalid name is answered as not found, and systemctl is not run.
  if (!unit) {
    query.status =
        ErrorStatus(kServiceNotFoundText,
                    "'" + std::string(service) +
                        "' is not a service name (letters, digits and \":_.@-\", up to 240 characters)");
    return query;
  }
  std::vector<std::string> candidates = {*unit};
  // A mixed-case name also gets its lowercase form as a second candidate, e.g. K27305.service and
  // then k27305.service.
  if (LowerAscii(*unit) != *unit) candidates.push_back(LowerAscii(*unit));

  for (const std::string& candidate : candidates) {
    const ChildProcessResult run = Systemctl(
        {"show", "--property=Id,LoadState,ActiveState,SubState,FreezerState,CanFreeze,Result", candidate},
        options_.query_timeout);
    // A failed run ends the query at once, so the lowercase candidate is tried only after the
    // first one answered not found.
    if (!run.Succeeded()) {
      const std::string reason = WhyRunFailed(run, options_.program, options_.query_timeout);
      // If systemctl could not be started at all, the result is no service manager; a time-out
      // gives no status. Otherwise the message decides, and access denied is also reported as no
      // service manager.
      if (!run.started) {
        query.status = ErrorStatus(kNoServiceManagerText, reason);
      } else if (run.timed_out) {
        query.status = ErrorStatus(kNoStatusText, reason);
      } else {
        switch (Classify(reason)) {
          case Refusal::kNoManager:
          case Refusal::kAccessDenied:
            query.status = ErrorStatus(kNoServiceManagerText, reason);
            break;
          case Refusal::kNotFound:
            query.status = ErrorStatus(kServiceNotFoundText, reason);
            break;
          default:
            query.status = ErrorStatus(kNoStatusText, reason);
        }
      }
      return query;
    }
    Properties properties = ParseSystemctlShow(run.out);
    // When show reports no Id, the candidate name is used as the unit.
    if (Value(properties, "Id").empty()) properties["Id"] = candidate;
    query.status = StatusFromUnitProperties(properties);
    query.can_freeze = Value(properties, "CanFreeze") == "yes";
    // Any status other than not found, including no status, is returned. Only not found moves on
    // to the next candidate.
    if (query.status.text != kServiceNotFoundText) return query;
  }
  // When both candidates came back not found, the reason names them both.
  if (candidates.size() > 1)
    query.status.reason = "systemd has no unit " + candidates[0] + " nor " + candidates[1];
  return query;
}

ServiceStatus SystemctlServiceManager::QueryStatus(std::string_view service) {
  return QueryUnit(service).status;
}

ServiceActionResult SystemctlServiceManager::Act(std::string_view service, std::string_view verb) {
  ServiceActionResult result;
  const Query before = QueryUnit(service);
  // freeze and thaw are the systemd verbs behind pause and continue; what holds the word used in
  // messages.
  const bool freezer_verb = verb == "freeze" || verb == "thaw";
  const std::string what = verb == "start"    ? "start"
                           : verb == "stop"   ? "stop"
                           : verb == "freeze" ? "pause"
                                              : "continue";
  // An error status before the request means no verb is run. Not found keeps its own outcome, and
  // any other error is a plain failure.
  if (before.status.IsError()) {
    result.status = before.status;
    if (before.status.text == kServiceNotFoundText) {
      result.outcome = ServiceActionOutcome::kNotFound;
      result.reason = "Service not found (" + std::string(service) + "): " + before.status.reason;
    } else {
      result.outcome = ServiceActionOutcome::kFailed;
      result.reason = "Cannot " + what + " " + std::string(service) + ": " + before.status.reason;
    }
    return result;
  }
  // The unit from the query is used, so when only the lowercase candidate exists the verb goes to
  // that unit.
  const std::string& unit = before.status.unit;
  // Without CanFreeze=yes, pause and continue are refused here without running systemctl.
  if (freezer_verb && !before.can_freeze) {
    result.outcome = ServiceActionOutcome::kNotSupported;
    result.reason = (what == "pause" ? "Pause" : "Continue") +
                    std::string(" is not supported: systemd cannot freeze ") + unit +
                    " (CanFreeze is not yes; the freezer needs cgroup v2 and systemd 246 or later)";
    result.status = before.status;
    return result;
  }

  std::vector<std::string> args;
  // --no-block makes start and stop return once the job is queued; freeze and thaw are run without
  // it.
  if (!freezer_verb) args.emplace_back("--no-block");
  args.emplace_back(verb);
  args.push_back(unit);
  const ChildProcessResult run = Systemctl(std::move(args), options_.action_timeout);
  if (run.Succeeded()) {
    result.outcome = ServiceActionOutcome::kDone;
  } else {
    std::string message = WhyRunFailed(run, options_.program, options_.action_timeout);
    // "Failed to stop k27305.service: Access denied" says the unit and the verb once more.
    const std::size_t colon = message.find(": ");
    // "Failed to stop k27305.service: Access denied" has the unit right before ": ", so everything
    // up to and including ": " is cut. That leaves "Access denied", which then gets a final
    // period.
    if (message.rfind("Failed to ", 0) == 0 && colon != std::string::npos && colon >= unit.size() &&
        message.compare(colon - unit.size(), unit.size(), unit) == 0) {
      message.erase(0, colon + 2);
    }
    if (!message.empty() && message.back() != '.') message += '.';
    const std::string refused = "systemctl refused to " + what + " " + unit + ": " + message;
    // Only a message from a systemctl that ran to its end is classified; a start failure or a
    // time-out falls to the default branch.
    switch (run.started && !run.timed_out ? Classify(message) : Refusal::kOther) {
      case Refusal::kAccessDenied:
        result.outcome = ServiceActionOutcome::kAccessDenied;
        result.reason = refused + " Starting, stopping, pausing and continuing a system service needs root " +
                        "rights: run 'sudo systemctl " + std::string(verb) + " " + unit +
                        "', or allow this user with a polkit rule for " + unit + ".";
        break;
      case Refusal::kNotFound:
        result.outcome = ServiceActionOutcome::kNotFound;
        result.reason = refused;
        break;
      case Refusal::kNotSupported:
        // A not-supported refusal of start or stop is reported as a plain failure.
        result.outcome = freezer_verb ? ServiceActionOutcome::kNotSupported : ServiceActionOutcome::kFailed;
        result.reason = refused;
        break;
      default:
        result.outcome = ServiceActionOutcome::kFailed;
        // A start failure or time-out gets the shorter Cannot wording instead of the systemctl
        // refusal wording.
        result.reason =
            run.started && !run.timed_out ? refused : "Cannot " + what + " " + unit + ": " + message;
    }
  }
  // The unit is queried again whatever the outcome, so the result shows the state after the
  // request.
  result.status = QueryUnit(service).status;
  return result;
}

ServiceActionResult SystemctlServiceManager::StartService(std::string_view service) {
  return Act(service, "start");
}
ServiceActionResult SystemctlServiceManager::StopService(std::string_view service) {
  return Act(service, "stop");
}
// Pause and continue are sent to systemd as the freezer verbs freeze and thaw.
ServiceActionResult SystemctlServiceManager::PauseService(std::string_view service) {
  return Act(service, "freeze");
}
ServiceActionResult SystemctlServiceManager::ContinueService(std::string_view service) {
  return Act(service, "thaw");
}

}  // namespace k27305
