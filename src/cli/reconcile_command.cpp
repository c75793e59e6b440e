// Shows, for a window, that what the cloud holds is in Corvane Tessary: read-only.
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "config/app_config.h"
#include "import/reconcile_run.h"
#include "stream_activity_sink.h"
#include "util/process_flags.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "reconcile";

// Exit code when the comparison ran and found slots missing or different.
constexpr int kExitDifferences = 3;

constexpr char kUsage[] =
    "Usage: k27305 reconcile --from DATE --to DATE [--facility FACILITY] [--csv FILE] [--verbose]\n"
    "\n"
    "Reads the Nimbra measurements of the window exactly as an import would (same requests, matching,\n"
    "value and comment rules, unit conversion; the last of several records for a slot wins) and compares\n"
    "what the import would leave in each variable's slot with what Corvane Tessary holds: equal, missing\n"
    "in the database, different value, different comment, or held back by a rule (the facility's lock\n"
    "date, the approval level of the stored value, OPTIONS\\DONT_OVERWRITE_TESSARY). Records before a\n"
    "facility's lock date are read too and reported as held back.\n"
    "\n"
    "It writes nothing to Corvane Tessary: no value, comment, logbook entry or last-run date, and every\n"
    "database connection is opened read-only (ODBC access mode read-only; on PostgreSQL the session's\n"
    "transactions are read-only as well).\n"
    "\n"
    "  --from DATE          start of the window, \"yyyy-mm-dd[ hh:mm[:ss]]\" local time\n"
    "  --to DATE            end of the window\n"
    "  --facility FACILITY  only this facility\n"
    "  --csv FILE           also write every slot that is not equal to FILE (CSV with a header line)\n"
    "  --verbose            show the activity lines of the read on standard error\n"
    "\n"
    "Prints one summary line per facility and a total. Exit code 0 when nothing is missing or different\n"
    "(held back by a rule is fine), 3 when slots are missing or different, 1 when the comparison could\n"
    "not run or a facility could not be compared, 2 for wrong arguments.\n";

// An empty facility means every facility; an empty csv means no file is written.
struct Options {
  std::optional<DateTime> from;
  std::optional<DateTime> to;
  std::string facility;
  std::string csv;
  bool verbose = false;
};

// Unlike import, both dates are required and a reversed window is rejected here, so both mistakes
// give the usage exit code 2. A repeated option replaces its earlier value.
std::optional<Options> Parse(const std::vector<std::string>& args, std::string& error) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--verbose") {
      options.verbose = true;
      continue;
    }
    // Only the four value options get past this point; --verbose was handled above with continue.
    if (arg != "--from" && arg != "--to" && arg != "--facility" && arg != "--csv") {
      error = "unknown argument '" + arg + "'";
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (arg == "--facility") {
      options.facility = value;
    } else if (arg == "--csv") {
      options.csv = value;
    } else {
      const std::optional<DateTime> date = DateTime::ParseIso(value);
      if (!date) {
        error = arg + " '" + value + "' is not a date \"yyyy-mm-dd[ hh:mm[:ss]]\"";
        return std::nullopt;
      }
      (arg == "--from" ? options.from : options.to) = date;
    }
  }
  if (!options.from || !options.to) {
    error = "--from and --to are both needed";
    return std::nullopt;
  }
  if (*options.to < *options.from) {
    error = "the window ends before it starts";
    return std::nullopt;
  }
  return options;
}

int Run(CommandContext& context) {
  std::string error;
  const std::optional<Options> options = Parse(context.args, error);
  if (!options) return UsageError(context, kName, error);
  // Refused before the CSV file is opened, so no existing file is truncated in this mode.
  if (AppFlags().CsvInputMode) {
    return Fail(context, kName,
                "the variables come from the CSV variable file (CSV\\CSV_INPUT is YES): there is "
                "no Corvane Tessary database to compare with");
  }
  std::optional<std::ofstream> csv;
  if (!options->csv.empty()) {
    // Opening with trunc empties an existing file at once, before the comparison. An unwritable
    // path fails before any data is read.
    csv.emplace(options->csv, std::ios::binary | std::ios::trunc);
    if (!*csv) return Fail(context, kName, "cannot write the CSV file " + options->csv);
  }
  std::optional<StreamActivitySink> sink;
  // Without --verbose no StreamActivitySink exists during the read.
  if (options->verbose) sink.emplace(context.err);

  const ReconcileReport report = Reconcile({*options->from, *options->to, options->facility});
  // When the comparison could not run, nothing is printed to standard output and the reason goes
  // through Fail.
  if (!report.Ran()) return Fail(context, kName, report.failure);
  context.out << "Reconciliation of " << options->from->Format("mm/dd/yyyy HH:nn:ss") << " to "
              << options->to->Format("mm/dd/yyyy HH:nn:ss") << " (read-only)\n";
  for (const FacilityReconciliation& facility : report.facilities) {
    context.out << ReconcileSummaryLine(facility) << "\n";
  }
  context.out << ReconcileSummaryLine(ReconcileTotals(report)) << "\n";
  // Only slots that are not equal are written. The stream is checked after close so that a failed
  // final flush is reported too.
  if (csv) {
    WriteReconcileCsv(*csv, report.not_equal);
    csv->close();
    if (!*csv) return Fail(context, kName, "cannot write the CSV file " + options->csv);
  }
  // A failed facility takes precedence over differences: 5 missing slots plus 1 facility that
  // could not be compared exit through Fail, not with 3.
  if (report.Problems() > 0) {
    return Fail(context, kName, std::to_string(report.Problems()) + " facility(s) could not be compared");
  }
  // Slots held back by a rule do not count toward MissingOrDifferent, so they leave the exit code
  // at 0.
  return report.MissingOrDifferent() > 0 ? kExitDifferences : kExitOk;
}

const CommandRegistration kRegistration{CliCommand{
    .name = kName,
    .summary =
        "compare a window of the cloud with Corvane Tessary, read-only (missing, different, held back)",
    .usage = kUsage,
    .needs_start = true,
    .run = Run,
}};

}  // namespace
}  // namespace k27305::cli
