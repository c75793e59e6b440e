#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "config/app_config.h"
#include "import/common_last_run.h"
#include "import/import_driver.h"
#include "stream_activity_sink.h"
#include "target/column_values.h"
#include "target/connection_manager.h"
#include "target/odbc_connection.h"
#include "target/odbc_statement.h"
#include "target/tessary_connection.h"
#include "util/text.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "last-run";

constexpr char kUsage[] =
    "Usage: k27305 last-run\n"
    "\n"
    "Lists every Corvane Tessary facility with the last-run date stored for this interface's collector\n"
    "(where unattended imports continue) and its lock date (before which nothing is written). A facility\n"
    "without a stored date starts at OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN.\n";

struct Bookkeeping {
  std::vector<std::string> facilities;
  std::map<std::string, DateTime> last_runs;
};

Bookkeeping ReadBookkeeping(OdbcConnection& root, std::int32_t interface_id) {
  Bookkeeping read;
  for (OdbcRecordset rows = root.Query("Select upper(filename) from Facility order by upper(filename)");
       !rows.Eof(); rows.MoveNext()) {
    const std::string facility = Trimmed(ColumnText(rows.Value(std::size_t{0}), "filename"));
    if (!facility.empty()) read.facilities.push_back(facility);
  }
  OdbcStatement query(root, "Select Filename,lastrun from g2_server_run where interface_id = ?", false);
  query.AddParameter(DbType::kInteger);
  query.SetValue(0, std::int64_t{interface_id});
  for (OdbcRecordset rows = query.ExecuteQuery(); !rows.Eof(); rows.MoveNext()) {
    read.last_runs[TrimmedUpper(ColumnText(rows.Value("Filename"), "Filename"))] =
        ColumnDate(rows.Value("lastrun"));
  }
  return read;
}

int Run(CommandContext& context) {
  if (!context.args.empty()) return UsageError(context, kName, "takes no arguments");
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
  Bookkeeping read;
  try {
    read = ReadBookkeeping(root, ConfiguredInterfaceId());
  } catch (const std::exception& error) {
    return Fail(context, kName, std::string("cannot read the last-run dates: ") + error.what());
  }
  root.Close();

  bool all_read = true;
  for (const std::string& facility : read.facilities) {
    const auto stored = read.last_runs.find(facility);
    const std::string last_run = stored != read.last_runs.end() && stored->second.IsSet()
                                     ? LastRunDateText(stored->second)
                                     : "none (DEFAULT_LAST_RUN " +
                                           AppConfig().item("OPTIONS\\AUTOMATED_IMPORT\\DEFAULT_LAST_RUN") + ")";
    CommonLastRun lock_reader;
    std::string lock_date = "unreadable";
    if (lock_reader.ReadCorvaneTessaryFacilLockDates(facility)) {
      const DateTime lock = lock_reader.LockDate(facility);
      lock_date = lock.IsSet() ? LastRunDateText(lock) : "none";
    } else {
      all_read = false;
    }
    context.out << facility << "  last run " << last_run << "  lock date " << lock_date << "\n";
  }
  if (!all_read) return Fail(context, kName, "some lock dates could not be read (the log says why)");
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
