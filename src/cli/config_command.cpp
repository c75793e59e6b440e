/*
 * Carries out the "config" command: Run picks the sub-command from the first argument and hands
 * set-password and new-key to their own files. Every sub-command works on the one configuration
 * object AppConfig returns. Get and dump pass values through ShownSettingValue so that secret
 * values appear masked, while set refuses secret keys and saves through SaveConfiguration, taking
 * the configuration password from the first line of standard input when the configuration is
 * protected. The static registration sets needs_start, so the program's start-up runs before any
 * sub-command.
 */
#include <iostream>
#include <optional>
#include <string>

#include "command_registry.h"
#include "config/app_config.h"
#include "config/program_key.h"
#include "config/save_configuration.h"
#include "config/secrets.h"
#include "config/shown_setting.h"
#include "config_new_key.h"
#include "config_password.h"
#include "util/numbered_error.h"
#include "util/text.h"

namespace k27305::cli {
namespace {

constexpr char kName[] = "config";
constexpr char kPasswordStdin[] = "--password-stdin";

constexpr char kUsage[] =
    "Usage:\n"
    "  k27305 config get KEY\n"
    "  k27305 config set KEY VALUE [--password-stdin]\n"
    "  k27305 config dump\n"
    "  k27305 config set-password KEY\n"
    "  k27305 config set-password --database\n"
    "  k27305 config new-key\n"
    "\n"
    "Reads and changes the configuration file of the program folder. Keys are backslash paths such as\n"
    "OPTIONS\\LOG_VERBOSITY (any case). Secret values (passwords, client secrets) are shown masked and\n"
    "cannot be set as plain text here; so are the password of an address (user:password@host) and the\n"
    "PWD= or Password= value of a connection text.\n"
    "\n"
    "When the configuration is password-protected, 'set' needs --password-stdin and the configuration\n"
    "password as the first line of standard input.\n"
    "\n"
    "'set-password' stores a secret setting (a key ending in PASSWORD, PWD or SECRET, e.g.\n"
    "K27305\\NIMBRA_PWD) in its protected form. The secret is typed at the terminal without echo, or read\n"
    "as a line of standard input; a password-protected configuration first takes the configuration\n"
    "password the same way. For OPTIONS\\PASSWORD_PROTECT_CONFIG_PASSWORD give the current password, then\n"
    "the new one. '--database' writes the Corvane Tessary database password to the password file\n"
    "hnsp.axv of the program folder.\n"
    "\n"
    "'new-key' gives this installation a new random program key (the key file beside the program,\n"
    "owner-only) and enciphers the stored passwords and the protected configuration again under it.\n"
    "A change that stops half-way loses nothing: what is stored opens with the old key until the change\n"
    "is finished, and running 'new-key' again finishes it. A key given by the environment variable\n"
    "K27305_CIPHER_KEY is changed there, not by 'new-key'.\n";

std::string Shown(std::string_view key, const std::string& value) { return ShownSettingValue(key, value); }

int Get(CommandContext& context) {
  // args[0] is "get", so two arguments mean exactly one key.
  if (context.args.size() != 2) return UsageError(context, kName, "'get' takes exactly one KEY");
  const std::string& key = context.args[1];
  try {
    // The value is looked up with the key as typed and masked by its upper-case form; any
    // NumberedError from the lookup is reported as an unknown key.
    context.out << Shown(UpperAscii(key), AppConfig().item(key)) << "\n";
  } catch (const NumberedError&) {
    return Fail(context, kName, "unknown key '" + key + "'");
  }
  return kExitOk;
}

// Gives nothing at the end of input; a trailing CR is cut so that a line ending in CR LF gives the
// same password.
std::optional<std::string> ReadPasswordLine() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int Set(CommandContext& context) {
  std::vector<std::string> positional;
  bool password_from_stdin = false;
  // The flag may stand anywhere after "set"; the other arguments keep their order, so the first is
  // the key and the second the value.
  for (std::size_t i = 1; i < context.args.size(); ++i) {
    if (context.args[i] == kPasswordStdin) {
      password_from_stdin = true;
    } else {
      positional.push_back(context.args[i]);
    }
  }
  if (positional.size() != 2) return UsageError(context, kName, "'set' takes a KEY and a VALUE");
  const std::string& key = positional[0];
  QENConfiguration& config = AppConfig();
  // Existence is checked with the upper-case key, while the value below is stored under the key as
  // typed.
  if (!config.ItemExists(UpperAscii(key))) return Fail(context, kName, "unknown key '" + key + "'");
  // Refused before standard input is read, so no password line is used up by a refused call.
  if (IsSecretKey(key)) {
    return Fail(context, kName, "'" + key + "' holds a secret and cannot be set as plain text; use 'config set-password " + key + "'");
  }

  // Only the exact text "YES" counts as protected.
  const bool protected_config = config.item("OPTIONS\\PASSWORD_PROTECT_CONFIG") == "YES";
  std::optional<std::string> password;
  if (protected_config) {
    if (!password_from_stdin) {
      // Without the flag, standard input is never read.
      return Fail(context, kName, "the configuration is password-protected; pass --password-stdin");
    }
    password = ReadPasswordLine();
    if (!password) return Fail(context, kName, "no configuration password on standard input");
  }

  // The value changes in memory first; only a successful SaveConfiguration writes it to the file.
  config.item(key, positional[1]);
  FixedConfigPassword prompt(std::move(password));
  // The prompt holds no password when the configuration is not protected; a failed save of a
  // protected configuration is reported as a wrong password.
  if (!SaveConfiguration(config, prompt)) {
    return Fail(context, kName,
                protected_config ? "the configuration password is wrong; nothing was saved"
                                 : "cannot write " + config.path() + " (the log says why)");
  }
  return kExitOk;
}

int Dump(CommandContext& context) {
  if (context.args.size() != 1) return UsageError(context, kName, "'dump' takes no arguments");
  const QENConfiguration& config = AppConfig();
  // Both warnings come before the listing.
  if (CurrentCipherKeySource() == CipherKeySource::kBuiltIn) context.out << kBuiltInKeyWarning << "\n";
  if (KeyChangeUnfinished()) context.out << kUnfinishedKeyChangeWarning << "\n";
  for (const std::string& key : config.Keys()) {
    context.out << key << " : " << Shown(key, config.item(key)) << "\n";
  }
  return kExitOk;
}

int Run(CommandContext& context) {
  // args[0] is the sub-command; the sub-command functions check the argument count themselves.
  if (context.args.empty()) {
    return UsageError(context, kName, "missing sub-command (get, set, dump, set-password or new-key)");
  }
  const std::string& sub_command = context.args.front();
  if (sub_command == "get") return Get(context);
  if (sub_command == "set") return Set(context);
  if (sub_command == "dump") return Dump(context);
  if (sub_command == "set-password") return SetPassword(context, kName);
  if (sub_command == "new-key") return NewKey(context, kName);
  return UsageError(context, kName, "unknown sub-command '" + sub_command + "'");
}

// Constructed during static initialisation, which adds "config" to the registry before the command
// line is read.
const CommandRegistration kRegistration{CliCommand{
    .name = kName,
    .summary = "read, change or list the configuration settings",
    .usage = kUsage,
    .needs_start = true,
    .run = Run,
}};

}  // namespace
}  // namespace k27305::cli
