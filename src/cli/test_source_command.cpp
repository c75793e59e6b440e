/*
 * Runs the source connection test as a command that takes no arguments. It builds a CustomSource
 * and prints the report TestConnection fills, or fails with that report. An exception while
 * building or testing is reported as unreadable source settings.
 */
#include <exception>
#include <ostream>
#include <string>

#include "command_registry.h"
#include "source/custom_source.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "test-source";

constexpr char kUsage[] =
    "Usage: k27305 test-source\n"
    "\n"
    "Signs in to the Nimbra cloud with the configured account and reads the parameter translations.\n"
    "Exit code 0 when both succeed; otherwise 1 with the reason.\n";

int Run(CommandContext& context) {
  if (!context.args.empty()) return UsageError(context, kName, "takes no arguments");
  std::string report;
  try {
    // Constructed inside the try, so an error while reading its settings becomes a Fail instead of
    // escaping.
    CustomSource source;
    if (!source.TestConnection(report)) return Fail(context, kName, report);
  } catch (const std::exception& error) {
    return Fail(context, kName, std::string("the source settings cannot be read: ") + error.what());
  }
  context.out << report << "\n";
  return kExitOk;
}

const CommandRegistration kRegistration{CliCommand{
    .name = kName,
    .summary = "sign in to the Nimbra cloud and read the translations",
    .usage = kUsage,
    .needs_start = true,
    .run = Run,
}};

}  // namespace
}  // namespace k27305::cli
