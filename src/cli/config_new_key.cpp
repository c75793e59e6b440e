/*
 * Carries out "config new-key": when the configuration is protected, it first checks the
 * configuration password typed or read from standard input. It then hands the configuration and
 * the program folder to ChangeProgramKey and prints one line for each step the change reports,
 * labelled by StepText. Any std::exception from the change becomes a Fail with its message.
 */
#include "config_new_key.h"

#include <optional>
#include <ostream>
#include <string>

#include "config/app_config.h"
#include "config/secrets.h"
#include "secret_input.h"
#include "start/program_key_change.h"
#include "util/process_flags.h"

namespace k27305::cli {
namespace {

std::string_view StepText(KeyChangeStep step) {
  switch (step) {
    case KeyChangeStep::kPreviousKeyKept:
      return "Previous key kept in ";
    case KeyChangeStep::kNewKeyWritten:
      return "New key written to ";
    case KeyChangeStep::kConfigurationRewritten:
      return "Configuration enciphered again: ";
    case KeyChangeStep::kPasswordFileRewritten:
      return "Database password enciphered again: ";
    case KeyChangeStep::kFinished:
      return "Previous key removed: ";
  }
  // Reached only by a value outside the listed steps; the step's text is then printed without a
  // label.
  return "";
}

}  // namespace

int NewKey(CommandContext& context, const char* name) {
  if (context.args.size() != 1) return UsageError(context, name, "'new-key' takes no arguments");
  QENConfiguration& config = AppConfig();
  // The configuration file is written again, so a protected configuration asks for its password first.
  if (config.item("OPTIONS\\PASSWORD_PROTECT_CONFIG") == "YES") {
    const std::optional<std::string> typed = ReadSecret("Configuration password: ");
    if (!typed) return Fail(context, name, "no configuration password on standard input");
    // Checked before the key change starts, so a wrong password leaves the key and the stored
    // passwords untouched.
    if (!VerifyConfigPassword(config.item(kConfigPasswordKey), *typed)) {
      return Fail(context, name, "the configuration password is wrong; nothing was changed");
    }
  }
  try {
    ChangeProgramKey(config, AppFlags().ProgramFolder,
                     [&context](KeyChangeStep step, const std::string& what) {
                       // Each step is printed as it is reported, so a change that stops shows how
                       // far it got.
                       context.out << StepText(step) << what << "\n";
                     });
  } catch (const std::exception& error) {
    return Fail(context, name, error.what());
  }
  context.out << "The program key was changed. Keep a copy of the key file in a safe place: without it the "
                 "stored passwords cannot be read.\n";
  return kExitOk;
}

}  // namespace k27305::cli
