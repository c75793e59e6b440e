// Watch and steer the installed service from a server without a desktop: the same core as the window's
// service-control and activity views.
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "config/app_config.h"
#include "log/app_log.h"
#include "service/log_tail.h"
#include "service/qen_nt_svc_watcher.h"
#include "service/systemctl_service_manager.h"
#include "util/number_text.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "service";

constexpr char kUsage[] =
    "Usage: k27305 service status   [--name SERVICE] [--user]\n"
    "       k27305 service start    [--name SERVICE] [--user]\n"
    "       k27305 service stop     [--name SERVICE] [--user]\n"
    "       k27305 service pause    [--name SERVICE] [--user]\n"
    "       k27305 service continue [--name SERVICE] [--user]\n"
    "       k27305 service log      [--bytes N] [--oldest-first] [--path]\n"
    "\n"
    "Watches and steers the installed service through systemd (systemctl). The service is\n"
    "OPTIONS\\INSTANCE_SERVICE_NAME (default K27305; the unit is k27305.service) unless --name gives "
    "another;\n"
    "--user looks at the calling user's units instead of the system's.\n"
    "\n"
    "  status    prints the state (Running, Stopped, Start Pending, Stop Pending, Paused, ...) and "
    "systemd's\n"
    "            own words for it; fails when systemd cannot be asked or does not know the service.\n"
    "  start     asks systemd to start the service and prints the state afterwards; stop likewise.\n"
    "            Starting and stopping a system service needs root rights or a polkit rule; a refusal ends\n"
    "            with the reason and the real state.\n"
    "  pause     freezes the service's processes (systemctl freeze), continue thaws them; where systemd\n"
    "            cannot freeze the unit, the command says it is not supported.\n"
    "  log       prints the end of the service's current log file (named by the marker file\n"
    "            Corvane_Tessary_K27305_Interface.log_handle of the program folder): the last N bytes\n"
    "            (OPTIONS\\REFRESH_LOGSIZE, default 4096), newest line first, a line cut by the start of "
    "the\n"
    "            tail left out. --oldest-first prints in file order; --path prints only the log file's "
    "path.\n"
    "            Run it in the service's program folder (K27305_HOME=/var/lib/k27305).\n"
    "\n"
    "Exit code 0 on success, otherwise non-zero with the reason on one line.\n";

// The parsed command line. bytes stays empty without --bytes, so Log falls back to the setting.
// Every flag is accepted with any action, but only log reads bytes, oldest_first and path_only,
// and only the systemd actions read name and user_units.
struct Options {
  std::string action;
  std::string name;
  bool user_units = false;
  std::optional<std::int64_t> bytes;
  bool oldest_first = false;
  bool path_only = false;
};

// Builds the one-line report: with name K27305, unit k27305.service, text Running and no detail it
// gives "Service K27305 (k27305.service): Running". An empty text reads "unknown state".
std::string StatusLine(const ServiceStatus& status, const std::string& name) {
  std::string line = "Service " + name;
  if (!status.unit.empty()) line += " (" + status.unit + ")";
  line += ": " + (status.text.empty() ? std::string("unknown state") : status.text);
  if (!status.detail.empty()) line += " [systemd: " + status.detail + "]";
  return line;
}

// Picks the message by comparing the status text with the two sentinel texts for an unknown
// service and an unreachable manager. Any other error gets the general message, and a non-empty
// reason follows after a colon.
std::string ErrorReason(const ServiceStatus& status, const std::string& name) {
  std::string reason;
  if (status.text == kServiceNotFoundText) {
    reason = "Service not found (" + name + ")";
  } else if (status.text == kNoServiceManagerText) {
    reason = "Unable to connect to service manager";
  } else {
    reason = "Unable to get the status of " + name;
  }
  if (!status.reason.empty()) reason += ": " + status.reason;
  return reason;
}

// The log file's path is whatever the marker file named by AppLog holds; without that file the
// command fails before any log is read.
int Log(CommandContext& context, const Options& options) {
  const std::string marker = AppLog().MarkerFilePath();
  const std::optional<std::string> log_file = ReadMarkerFile(marker);
  if (!log_file) {
    return Fail(
        context, kName,
        "no marker file naming the service's log at " + marker +
            " (the service has not written a log in this program folder; run with K27305_HOME set to the "
            "service's program folder)");
  }
  // --path is answered before the tail is read, so it prints the path even when the log itself
  // cannot be opened.
  if (options.path_only) {
    context.out << *log_file << "\n";
    return kExitOk;
  }
  // An explicit --bytes wins, 0 included; otherwise the REFRESH_LOGSIZE setting goes through
  // LogTailBytes.
  const std::int64_t bytes =
      options.bytes ? *options.bytes : LogTailBytes(AppConfig().item("OPTIONS\\REFRESH_LOGSIZE"));
  const std::optional<LogTail> tail = ReadLogTail(*log_file, bytes);
  if (!tail) return Fail(context, kName, "cannot read the service's log file " + *log_file);
  if (options.oldest_first) {
    // Walking lines backwards gives file order, so the tail holds them newest first, which is what
    // Text prints by default.
    for (auto line = tail->lines.rbegin(); line != tail->lines.rend(); ++line) context.out << *line << "\n";
  } else {
    context.out << tail->Text("\n");
  }
  return kExitOk;
}

int Run(CommandContext& context) {
  Options options;
  const std::vector<std::string>& args = context.args;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Both options take the next argument as their value and skip past it; a trailing option
    // without one is a usage error.
    if (arg == "--name" || arg == "--bytes") {
      if (i + 1 >= args.size()) return UsageError(context, kName, arg + " needs a value");
      const std::string& value = args[++i];
      if (arg == "--name") {
        options.name = value;
      } else {
        // The value must be a whole number from 0 to 1e9. "2.5" fails because 2.5 differs from its
        // cast 2, and "-1" fails the range test, which runs first so the cast to int64 stays in
        // range.
        const std::optional<double> number = ParseDouble(value);
        if (!number || *number < 0 || *number > 1e9 ||
            *number != static_cast<double>(static_cast<std::int64_t>(*number))) {
          return UsageError(context, kName, "--bytes '" + value + "' is not a whole number of bytes");
        }
        options.bytes = static_cast<std::int64_t>(*number);
      }
    } else if (arg == "--user") {
      options.user_units = true;
    } else if (arg == "--oldest-first") {
      options.oldest_first = true;
    } else if (arg == "--path") {
      options.path_only = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return UsageError(context, kName, "unknown argument '" + arg + "'");
    } else if (options.action.empty()) {
      options.action = arg;
    } else {
      return UsageError(context, kName, "unexpected argument '" + arg + "'");
    }
  }
  // The action is checked only after the loop, so options may come before or after it.
  static const std::vector<std::string> kActions = {"status", "start", "stop", "pause", "continue", "log"};
  if (options.action.empty())
    return UsageError(context, kName, "expected status, start, stop, pause, continue or log");
  if (std::find(kActions.begin(), kActions.end(), options.action) == kActions.end()) {
    return UsageError(context, kName, "unknown action '" + options.action + "'");
  }
  // log returns before any systemd object is made, so it needs no service manager and ignores
  // --name and --user.
  if (options.action == "log") return Log(context, options);

  const std::string name =
      options.name.empty() ? AppConfig().item("OPTIONS\\INSTANCE_SERVICE_NAME") : options.name;
  SystemctlOptions systemctl;
  systemctl.user_units = options.user_units;
  SystemctlServiceManager manager(systemctl);
  // Init and then InitServiceControl must run before LastStatus or any action is used. On failure
  // the returned error is joined with the last status's reason.
  QENntSvcWatcher watcher(manager);
  watcher.Init();
  std::string error;
  if (!watcher.InitServiceControl(name, error)) {
    std::string reason = error;
    if (!watcher.LastStatus().reason.empty()) reason += ": " + watcher.LastStatus().reason;
    return Fail(context, kName, reason);
  }
  if (options.action == "status") {
    // An error status, such as an unknown service, fails the command; otherwise the line uses the
    // name the watcher holds.
    if (watcher.LastStatus().IsError()) return Fail(context, kName, ErrorReason(watcher.LastStatus(), name));
    context.out << StatusLine(watcher.LastStatus(), watcher.NTserviceNAME()) << "\n";
    return kExitOk;
  }
  // The last branch takes continue, since the action was checked against kActions and log has
  // already returned.
  const ServiceActionResult result = options.action == "start"   ? watcher.StartNTservice()
                                     : options.action == "stop"  ? watcher.StopNTservice()
                                     : options.action == "pause" ? watcher.PauseNTservice()
                                                                 : watcher.ContinueNTservice();
  // A refused request ends with its reason. When the status afterwards is known and not an error,
  // the state is added, for example "... (the service is Running)".
  if (!result.Done()) {
    std::string reason = result.reason;
    if (!result.status.IsError() && !result.status.text.empty())
      reason += " (the service is " + result.status.text + ")";
    return Fail(context, kName, reason);
  }
  // Success names the unit when it is known, else the requested name. It then reports the state
  // after the request, or the error reason if that state could not be read.
  context.out << "Requested " << options.action << " of "
              << (result.status.unit.empty() ? name : result.status.unit) << ".\n"
              << (result.status.IsError() ? ErrorReason(result.status, name)
                                          : StatusLine(result.status, watcher.NTserviceNAME()))
              << "\n";
  return kExitOk;
}

const CommandRegistration kRegistration{CliCommand{
    .name = kName,
    .summary = "show, start, stop the installed service through systemd, or print its log's end",
    .usage = kUsage,
    .needs_start = true,
    .run = Run,
}};

}  // namespace
}  // namespace k27305::cli
