// Lists the ODBC drivers the connection settings can name (CORVANETESSARY_CONNECTION_PROVIDER).
#include <ostream>

#include "command_registry.h"
#include "odbc/odbc_drivers.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "odbc-drivers";

constexpr char kUsage[] =
    "Usage: k27305 odbc-drivers [--verbose]\n"
    "\n"
    "Lists the ODBC drivers registered with unixODBC (odbcinst.ini of ODBCSYSINI, or the system's), one "
    "name\n"
    "a line: any of them can stand in CORVANETESSARY\\CORVANETESSARY_CONNECTION_PROVIDER. --verbose adds "
    "each\n"
    "driver's settings, indented.\n";

// Any argument other than --verbose is a usage error; --verbose may be repeated.
int Run(CommandContext& context) {
  bool verbose = false;
  for (const std::string& arg : context.args) {
    if (arg != "--verbose") return UsageError(context, kName, "unknown argument '" + arg + "'");
    verbose = true;
  }
  const OdbcDriverList list = ListOdbcDrivers();
  // A listing error fails the command before any driver is printed.
  if (!list.error.empty()) return Fail(context, kName, "cannot list the ODBC drivers: " + list.error);
  for (const OdbcDriver& driver : list.drivers) {
    context.out << driver.name << "\n";
    if (verbose) {
      // Each attribute is printed indented four spaces under its driver's name.
      for (const std::string& attribute : driver.attributes) context.out << "    " << attribute << "\n";
    }
  }
  return kExitOk;
}

// needs_start is false, so main skips program start and the command works without a readable
// configuration.
const CommandRegistration kRegistration{CliCommand{
    .name = kName,
    .summary = "list the installed ODBC drivers",
    .usage = kUsage,
    .needs_start = false,
    .run = Run,
}};

}  // namespace
}  // namespace k27305::cli
