/*
 * Lists, for the configured interface, each facility's stored last-run date and lock date. It
 * validates the connection settings, opens the root connection, reads every row at once, closes
 * the connection and only then prints. Rows whose dates could not be read are still listed as
 * "unreadable"; they turn the exit code into a failure only after the whole list has been printed.
 */
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "config/app_config.h"
#include "import/common_last_run.h"
#include "import/facility_last_runs.h"
#include "import/import_driver.h"
#include "odbc/odbc_connection.h"
#include "stream_activity_sink.h"
#include "target/connection_manager.h"
#include "target/tessary_connection.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "last-run";

constexpr char kUsage[] =
    "Usage: k27305 last-run\n"
    "\n"
    "Lists every Corvane Tessary facility with the last-run date stored for this interface's collector\n"
    "(where unattended imports continue) and its lock date (before which nothing is written). A facility\n"
    "without a stored date starts at OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN.\n";

// A date of the bookkeeping as listed: the date, `not_set` when none is stored, "unreadable" when it could
// not be read.
std::string DateText(const std::optional<DateTime>& date, const std::string& not_set) {
  // Three cases: nullopt means the read failed ("unreadable"), a date that is not set means
  // nothing is stored (`not_set`), and anything else is formatted.
  if (!date) return "unreadable";
  return date->IsSet() ? LastRunDateText(*date) : not_set;
}

int Run(CommandContext& context) {
  if (!context.args.empty()) return UsageError(context, kName, "takes no arguments");
  // Kept alive for the whole command and writing to standard error, so anything it prints stays
  // apart from the listing on standard output.
  StreamActivitySink sink(context.err);
  ConnectionManager manager;
  if (!InitConnectionManager(manager)) {
    return Fail(context, kName, "the Corvane Tessary connection settings are not valid (the log says which)");
  }
  OdbcConnection root;
  manager.ConfigCnn4QENROOT(root);
  std::string error_text;
  if (!OpenTessaryConnection(root, error_text)) {
    return Fail(context, kName, "cannot connect to Corvane Tessary: " + error_text);
  }
  std::vector<FacilityLastRun> facilities;
  // An exception from the read becomes an ordinary failure exit carrying the exception's text.
  try {
    facilities = ReadFacilityLastRuns(root, ConfiguredInterfaceId());
  } catch (const std::exception& error) {
    return Fail(context, kName, std::string("cannot read the last-run dates: ") + error.what());
  }
  // Closed before printing, so the connection is not held while output is written.
  root.Close();

  // The configured default is shown verbatim for facilities without a stored last-run date,
  // whatever its format.
  const std::string no_last_run =
      "none (DEFAULT_LAST_RUN " + AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN") + ")";
  bool all_read = true;
  for (const FacilityLastRun& row : facilities) {
    // Once any row lacks either date, all_read stays false, but the loop goes on so every facility
    // is still listed.
    all_read = all_read && row.last_run && row.lock_date;
    context.out << row.facility << "  last run " << DateText(row.last_run, no_last_run) << "  lock date "
                << DateText(row.lock_date, "none") << "\n";
  }
  if (!all_read) return Fail(context, kName, "some dates could not be read (the log says why)");
  return kExitOk;
}

const CommandRegistration kRegistration{CliCommand{
    .name = kName,
    .summary = "list each facility's stored last-run date and lock date",
    .usage = kUsage,
    .needs_start = true,
    .run = Run,
}};

}  // namespace
}  // namespace k27305::cli
