// The health of the unattended feed for a person or a monitoring system: exit code 0 OK, 1 WARNING,
// 2 CRITICAL, as monitoring plugins answer.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "config/app_config.h"
#include "service/health_check.h"
#include "service/health_facts.h"
#include "service/systemctl_service_manager.h"
#include "source/json_escape.h"
#include "stream_activity_sink.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "status";

constexpr char kUsage[] =
    "Usage: k27305 status [--json] [--name SERVICE] [--user]\n"
    "\n"
    "Says whether the unattended imports are healthy: per facility linked to the collector its last\n"
    "successful run (from log/runs.jsonl), the last-run date stored in Corvane Tessary and how far it lags\n"
    "behind now, its last error and when; the schedule with the next run; and the state of the service\n"
    "(OPTIONS\\INSTANCE_SERVICE_NAME, or --name; --user for the calling user's units).\n"
    "\n"
    "  --json   one JSON object for machines instead of the text\n"
    "\n"
    "Exit code, as monitoring plugins answer: 0 OK; 1 WARNING; 2 CRITICAL. The thresholds are settings:\n"
    "  OPTIONS\\MONITORING\\WARNING_PERIODS   (2)  no successful import of a facility for this many\n"
    "  OPTIONS\\MONITORING\\CRITICAL_PERIODS  (3)  schedule periods (a day, an hour or N minutes)\n"
    "  OPTIONS\\MONITORING\\FAILED_RUN        (CRITICAL)  a facility whose last run failed, or WARNING\n"
    "  OPTIONS\\MONITORING\\SERVICE_EXPECTED  (YES)  the service must be running: stopped is CRITICAL,\n"
    "                                              an unknown state WARNING; NO leaves it out\n"
    "A facility never imported, a database that cannot be read or an unusable setting is a WARNING.\n"
    "Run it in the service's program folder (K27305_HOME=/var/lib/k27305), as the service's user.\n";

// The parsed flags; an empty name means the INSTANCE_SERVICE_NAME setting is used.
struct Options {
  bool json = false;
  std::string name;
  bool user_units = false;
};

// A --name with no following argument falls to the last branch, which tells it apart from an
// unknown argument. On failure error holds the message and nothing is returned.
std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--json") {
      options.json = true;
    } else if (args[i] == "--user") {
      options.user_units = true;
    } else if (args[i] == "--name" && i + 1 < args.size()) {
      options.name = args[++i];
    } else {
      error = args[i] == "--name" ? "--name needs a value" : "unknown argument '" + args[i] + "'";
      return std::nullopt;
    }
  }
  return options;
}

// An absent time prints as "never".
std::string TimeText(const std::optional<DateTime>& time) {
  return time ? time->Format("mm/dd/yyyy HH:nn:ss") : std::string("never");
}

// With name K27305, unit k27305.service and text Stopped it gives "K27305 (k27305.service):
// Stopped"; an empty text reads "unknown state".
std::string ServiceText(const HealthFacts& facts) {
  const ServiceStatus& status = facts.service;
  std::string text = facts.service_name;
  if (!status.unit.empty()) text += " (" + status.unit + ")";
  text += ": " + (status.text.empty() ? std::string("unknown state") : status.text);
  if (!status.detail.empty()) text += " [systemd: " + status.detail + "]";
  return text;
}

// The first line carries the overall state and the first reason, as "K27305 <state> - <first
// reason>". Further reasons follow as "also:" lines, then the service, the schedule and one line
// per facility.
void PrintText(std::ostream& out, const HealthFacts& facts, const HealthReport& report, bool service_expected) {
  out << "K27305 " << HealthStateName(report.state);
  if (!report.reasons.empty()) out << " - " << report.reasons.front();
  out << "\n";
  // Starts at 1 because the first reason is already on the header line.
  for (std::size_t i = 1; i < report.reasons.size(); ++i) out << "  also: " << report.reasons[i] << "\n";
  out << "Service " << ServiceText(facts)
      << (service_expected ? "" : " (not judged: OPTIONS\\MONITORING\\SERVICE_EXPECTED is NO)") << "\n";
  out << "Schedule: " << facts.schedule << "; next run " << TimeText(facts.next_run) << "\n";
  for (const FacilityHealth& facility : report.facilities) {
    const FacilityFacts& f = facility.facts;
    out << f.facility << ": " << HealthStateName(facility.state) << "; last successful run "
        << TimeText(f.last_success) << "; stored last run " << TimeText(f.stored_last_run);
    // The lag appears only when the evaluation computed one.
    if (facility.lag_seconds) out << " (lag " << DurationText(*facility.lag_seconds) << ")";
    // The error text is shown only together with its time; without a time the line says none.
    out << "; last error " << (f.last_error_time ? TimeText(f.last_error_time) + " " + f.last_error : "none")
        << "\n";
  }
}

// Times go out as quoted strings in the pattern yyyy-mm-ddThh:nn:ss, and absent ones as JSON null.
std::string JsonTime(const std::optional<DateTime>& time) {
  return time ? JsonQuote(time->Format("yyyy-mm-ddThh:nn:ss")) : "null";
}

// Writes the object by hand on one line, passing every text through JsonQuote. exit_code is the
// same number Run returns, so a reader of the JSON and a reader of the exit status see the same
// verdict.
void PrintJson(std::ostream& out, const HealthFacts& facts, const HealthReport& report) {
  out << "{\"state\":" << JsonQuote(HealthStateName(report.state))
      << ",\"exit_code\":" << static_cast<int>(report.state) << ",\"reasons\":[";
  // A comma goes before every element but the first.
  for (std::size_t i = 0; i < report.reasons.size(); ++i)
    out << (i ? "," : "") << JsonQuote(report.reasons[i]);
  out << "],\"now\":" << JsonTime(facts.now) << ",\"service\":{\"name\":" << JsonQuote(facts.service_name)
      << ",\"unit\":" << JsonQuote(facts.service.unit) << ",\"state\":" << JsonQuote(facts.service.text)
      << ",\"detail\":" << JsonQuote(facts.service.detail)
      << "},\"schedule\":{\"description\":" << JsonQuote(facts.schedule)
      << ",\"period_seconds\":" << facts.schedule_period_seconds
      << ",\"next_run\":" << JsonTime(facts.next_run) << "},\"facilities\":[";
  for (std::size_t i = 0; i < report.facilities.size(); ++i) {
    const FacilityHealth& facility = report.facilities[i];
    const FacilityFacts& f = facility.facts;
    // Each facility object mirrors its text line. lag_seconds is a bare number or null, never a
    // string.
    out << (i ? "," : "") << "{\"facility\":" << JsonQuote(f.facility)
        << ",\"state\":" << JsonQuote(HealthStateName(facility.state))
        << ",\"reason\":" << JsonQuote(facility.reason) << ",\"last_success\":" << JsonTime(f.last_success)
        << ",\"stored_last_run\":" << JsonTime(f.stored_last_run)
        << ",\"lag_seconds\":" << (facility.lag_seconds ? std::to_string(*facility.lag_seconds) : "null")
        << ",\"last_error_time\":" << JsonTime(f.last_error_time)
        << ",\"last_error\":" << JsonQuote(f.last_error) << "}";
  }
  out << "]}\n";
}

int Run(CommandContext& context) {
  std::string error;
  const std::optional<Options> options = Parse(context.args, error);
  // A bad argument ends in a usage error before any facts are gathered.
  if (!options) return UsageError(context, kName, error);
  // Connection messages belong on standard error, so that --json stays one object.
  StreamActivitySink sink(context.err);
  SystemctlOptions systemctl;
  systemctl.user_units = options->user_units;
  SystemctlServiceManager manager(systemctl);
  const std::string name =
      options->name.empty() ? AppConfig().item("OPTIONS\\INSTANCE_SERVICE_NAME") : options->name;
  // Facts are gathered first. The thresholds are then read with facts.problems passed along, and
  // only after that does EvaluateHealth judge the facts against them.
  HealthFacts facts = GatherHealthFacts(manager, name);
  const HealthThresholds thresholds = ReadHealthThresholds(AppConfig(), facts.problems);
  const HealthReport report = EvaluateHealth(facts, thresholds);
  if (options->json) {
    PrintJson(context.out, facts, report);
  } else {
    // Only the text notes that the service is not judged; the JSON leaves service_expected out.
    PrintText(context.out, facts, report, thresholds.service_expected);
  }
  // The state's numeric value is the exit code, which the usage gives as 0 OK, 1 WARNING, 2
  // CRITICAL.
  return static_cast<int>(report.state);
}

// Registered at static initialisation under the name status.
const CommandRegistration kRegistration{CliCommand{
    .name = kName,
    .summary = "health of the unattended imports for monitoring (exit 0 OK, 1 WARNING, 2 CRITICAL)",
    .usage = kUsage,
    .needs_start = true,
    .run = Run,
}};

}  // namespace
}  // namespace k27305::cli
