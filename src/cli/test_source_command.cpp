#include "command_registry.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "test-source";

constexpr char kUsage[] =
    "Usage: k27305 test-source\n"
    "\n"
    "Signs in to the Nimbra cloud with the configured account and reads the parameter translations.\n"
    "Not available in this version.\n";

int Run(CommandContext& context) {
  if (!context.args.empty()) return UsageError(context, kName, "takes no arguments");
  return Fail(context, kName, "not available in this version");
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
