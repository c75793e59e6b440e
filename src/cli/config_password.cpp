/*
 * Carries out "config set-password": SetPassword checks that the key exists and holds a secret,
 * then sends --database to the password file, the configuration password key to SetConfigPassword,
 * and any other secret key through ProtectSecret and Save. Each secret comes from ReadSecret, one
 * prompt at a time, so piped standard input must give its lines in the order the prompts are
 * asked. Save writes the configuration with a FixedConfigPassword and reports either the stored
 * item or why it could not be saved.
 */
#include "config_password.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "config/app_config.h"
#include "config/save_configuration.h"
#include "config/secrets.h"
#include "odbc/column_values.h"
#include "secret_input.h"
#include "target/database_password.h"
#include "util/process_flags.h"
#include "util/text.h"

namespace k27305::cli {
namespace {

constexpr char kDatabaseOption[] = "--database";

// The configuration password a protected save needs, or nothing when the configuration is not protected.
// `given` is false when the user was asked but gave nothing.
std::optional<std::string> AskConfigPasswordIfProtected(bool& given) {
  // Both "not protected" and "asked but nothing given" return nothing; `given` tells the two
  // apart.
  given = true;
  if (AppConfig().item("OPTIONS\\PASSWORD_PROTECT_CONFIG") != "YES") return std::nullopt;
  std::optional<std::string> password = ReadSecret("Configuration password: ");
  given = password.has_value();
  return password;
}

int Save(CommandContext& context, const char* name, std::optional<std::string> config_password,
         const std::string& what) {
  // A password is given only for a protected configuration, so its presence stands for protection.
  const bool protected_config = config_password.has_value();
  FixedConfigPassword prompt(std::move(config_password));
  if (!SaveConfiguration(AppConfig(), prompt)) {
    return Fail(context, name,
                protected_config ? "the configuration password is wrong; nothing was saved"
                                 : "cannot write " + AppConfig().path() + " (the log says why)");
  }
  context.out << what << " stored.\n";
  return kExitOk;
}

int SetDatabasePassword(CommandContext& context, const char* name) {
  const std::optional<std::string> password = ReadSecret("Corvane Tessary database password: ");
  if (!password) return Fail(context, name, "no password given on standard input");
  // The file is always written in the program folder under its fixed name.
  const std::string path =
      (std::filesystem::path(AppFlags().ProgramFolder) / kDatabasePasswordFileName).string();
  try {
    WriteDatabasePasswordFile(path, *password);
  } catch (const std::exception& error) {
    return Fail(context, name, error.what());
  }
  // After writing, this asks which password file is in use; when another file is found, a note
  // goes to `err`, but the call still succeeds.
  const std::optional<std::string> in_use = FindDatabasePasswordFile(AppFlags().ProgramFolder);
  if (in_use && *in_use != path) {
    context.err << "k27305 " << name << ": note: " << *in_use << " takes precedence over " << path << "\n";
  }
  context.out << "Database password stored in " << path << ".\n";
  return kExitOk;
}

int SetConfigPassword(CommandContext& context, const char* name) {
  const std::optional<std::string> current = ReadSecret("Current configuration password: ");
  // The new password is asked only when the current one was given.
  const std::optional<std::string> chosen = current ? ReadSecret("New configuration password: ") : std::nullopt;
  if (!chosen) return Fail(context, name, "expected the current and the new password on standard input");
  std::optional<std::string> confirmation = chosen;
  // At a terminal the new password is typed twice; from piped input the confirmation is the new
  // password itself, so two lines suffice.
  if (::isatty(STDIN_FILENO)) confirmation = ReadSecret("Repeat the new password: ");
  if (!confirmation) return Fail(context, name, "the new password was not repeated");
  // ChangeConfigPassword gives a refusal text, or nothing when the change was made.
  if (const std::optional<std::string> refused =
          ChangeConfigPassword(AppConfig(), *current, *chosen, *confirmation)) {
    return Fail(context, name, *refused);
  }
  // A protected save checks the password now in force: the new one.
  const bool protected_config = AppConfig().item("OPTIONS\\PASSWORD_PROTECT_CONFIG") == "YES";
  return Save(context, name, protected_config ? chosen : std::nullopt, "Configuration password");
}

}  // namespace

int SetPassword(CommandContext& context, const char* name) {
  // args[0] is "set-password", so two arguments mean one key or --database.
  if (context.args.size() != 2) {
    return UsageError(context, name, "'set-password' takes exactly one KEY (or --database)");
  }
  if (context.args[1] == kDatabaseOption) return SetDatabasePassword(context, name);
  // The key is looked up and compared in upper case; messages quote it as typed.
  const std::string key = UpperAscii(context.args[1]);
  QENConfiguration& config = AppConfig();
  if (!config.ItemExists(key)) return Fail(context, name, "unknown key '" + context.args[1] + "'");
  if (!IsSecretKey(key)) {
    return Fail(context, name, "'" + context.args[1] + "' does not hold a secret; use 'config set'");
  }
  if (key == kConfigPasswordKey) return SetConfigPassword(context, name);

  bool given = true;
  // The configuration password is read before the secret, so on piped input it must be the first
  // line.
  std::optional<std::string> config_password = AskConfigPasswordIfProtected(given);
  if (!given) return Fail(context, name, "no configuration password on standard input");
  const std::optional<std::string> secret = ReadSecret("Value of " + key + ": ");
  if (!secret) return Fail(context, name, "no value on standard input");
  // An empty value is stored as empty text, not in protected form.
  config.item(key, secret->empty() ? std::string() : ProtectSecret(*secret));
  return Save(context, name, std::move(config_password), key);
}

}  // namespace k27305::cli
