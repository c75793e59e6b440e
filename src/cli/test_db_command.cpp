/*
 * Checks the database side from the command line. It builds the connection settings, opens the
 * root schema, and reads the configured collector's record and its lu_version. It prints what it
 * found and fails when the collector is missing, unreadable or disabled. While it runs, activity
 * lines go to standard output through the sink.
 */
#include <ostream>
#include <string>

#include "command_registry.h"
#include "config/app_config.h"
#include "import/import_driver.h"
#include "odbc/column_values.h"
#include "odbc/odbc_connection.h"
#include "odbc/odbc_statement.h"
#include "stream_activity_sink.h"
#include "target/common_var_gatherer.h"
#include "target/connection_manager.h"
#include "target/tessary_connection.h"
#include "util/text.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "test-db";

constexpr char kUsage[] =
    "Usage: k27305 test-db\n"
    "\n"
    "Connects to the Corvane Tessary root schema with the configured connection settings and reads the\n"
    "collector of this interface (CORVANETESSARY\\G2_SERVER_INTERFACE_ID). Exit code 0 when the\n"
    "collector exists and is enabled; otherwise non-zero with the reason.\n";

// Reads the collector row's lu_version through a bound parameter. No row gives an empty string,
// shown later as "not set". Any std::exception it throws is caught by Run.
std::string CollectorVersion(OdbcConnection& root, std::int32_t interface_id) {
  OdbcStatement query(root, "select lu_version from g2_server where interface_id=?", false);
  query.AddParameter(DbType::kInteger);
  query.SetValue(0, std::int64_t{interface_id});
  OdbcRecordset rows = query.ExecuteQuery();
  return rows.Eof() ? std::string() : Trimmed(ColumnText(rows.Value(std::size_t{0}), "lu_version"));
}

int Run(CommandContext& context) {
  if (!context.args.empty()) return UsageError(context, kName, "takes no arguments");
  // The sink lives for all of Run, so activity lines written during the connection steps reach
  // standard output.
  StreamActivitySink sink(context.out);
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
  context.out << "Connection: " << manager.TemplateCnnString() << "\n";

  const std::int32_t interface_id = ConfiguredInterfaceId();
  CommonVarGatherer gatherer;
  // The name, enabled flag and change details printed below come from the gatherer after this
  // call. The message shows the setting's raw text rather than the parsed id.
  if (!gatherer.ReadAboutCollector(interface_id, root)) {
    return Fail(context, kName,
                "collector (id=" + AppConfig().item("CORVANETESSARY\\G2_SERVER_INTERFACE_ID") +
                    ") does not exist or cannot be read");
  }
  std::string version;
  try {
    version = CollectorVersion(root, interface_id);
  } catch (const std::exception& error) {
    return Fail(context, kName, std::string("cannot read the collector's version: ") + error.what());
  }
  // The connection is closed once both reads are done; the checks below use only values already
  // read.
  root.Close();
  context.out << "Collector " << interface_id << " '" << gatherer.CollectorName() << "': "
              << (gatherer.CollectorEnabled() ? "enabled" : "DISABLED") << ", version "
              << (version.empty() ? "not set" : version) << "\n";
  // A disabled collector is still printed above, then fails with a message naming who changed it
  // and when.
  if (!gatherer.CollectorEnabled()) {
    return Fail(context, kName,
                "collector '" + gatherer.CollectorName() + "' is disabled (by '" +
                    gatherer.CollectorChangedAuditUSer() + "' on '" +
                    DefaultDateTimeText(gatherer.CollectorChangedTimeStamp()) + "')");
  }
  CheckVersion(version);
  return kExitOk;
}

const CommandRegistration kRegistration{CliCommand{
    .name = kName,
    .summary = "connect to Corvane Tessary and read this interface's collector",
    .usage = kUsage,
    .needs_start = true,
    .run = Run,
}};

}  // namespace
}  // namespace k27305::cli
