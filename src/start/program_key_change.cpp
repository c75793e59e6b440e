/*
 * Changes the program's cipher key in steps ordered to survive a stop at any point. First every
 * protected setting and every database password file is read in the clear. Then the current key is
 * kept in the previous key file and a new key is written. Next the settings and password files are
 * enciphered again, and last the previous key file is removed. A change found unfinished is
 * finished first with the same plain secrets. Each failure throws std::runtime_error with a
 * message telling the operator what to do.
 */
#include "start/program_key_change.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "config/atomic_file.h"
#include "config/program_key.h"
#include "config/qen_configuration.h"
#include "config/secrets.h"
#include "target/database_password.h"

namespace k27305 {
namespace {

// Appended to errors raised after the new key is in place, where a rerun finishes the change.
constexpr std::string_view kRunAgain =
    " Everything stored still opens with the previous key; run 'k27305 config new-key' again to finish.";

// What is stored under the program key, read in the clear.
struct StoredSecrets {
  std::vector<std::pair<std::string, std::string>> settings;        // key, plain value
  std::vector<std::pair<std::string, std::string>> password_files;  // path, plain password
};

// Collects only values that IsSecretKey accepts and that are in protected form, and skips the
// configuration password key. A protected value that does not open throws here, before any file is
// written.
StoredSecrets ReadStoredSecrets(const QENConfiguration& config, const std::string& program_folder) {
  StoredSecrets stored;
  for (const std::string& key : config.Keys()) {
    const std::string value = config.item(key);
    if (key == kConfigPasswordKey || !IsSecretKey(key) || !IsProtectedSecret(value)) continue;
    std::optional<std::string> plain = RevealSecret(value);
    if (!plain) {
      throw std::runtime_error("the setting " + key +
                               " holds a secret that does not open with the current key; set it again "
                               "('k27305 config set-password " +
                               key + "') before changing the key");
    }
    stored.settings.emplace_back(key, std::move(*plain));
  }
  for (const std::string& path : DatabasePasswordFiles(program_folder)) {
    // Every password file must be readable. One unreadable file stops the change before anything
    // is written.
    std::string password = ReadDatabasePasswordFile(path);  // throws naming the file
    stored.password_files.emplace_back(path, std::move(password));
  }
  return stored;
}

// Writes everything stored under the key now in force.
void Reencipher(QENConfiguration& config, const StoredSecrets& stored, const KeyChangeProgress& progress) {
  // Each collected setting is protected again with the key now in force. Its new value is set
  // before the single save.
  for (const auto& [key, plain] : stored.settings) config.item(key, ProtectSecret(plain));
  // The configuration is saved before any password file, so the progress steps arrive in the order
  // of KeyChangeStep.
  if (!config.SaveConfig()) {
    throw std::runtime_error("cannot write the configuration file " + config.path() + " (the log says why)." +
                             std::string(kRunAgain));
  }
  progress(KeyChangeStep::kConfigurationRewritten, config.path());
  for (const auto& [path, password] : stored.password_files) {
    try {
      WriteDatabasePasswordFile(path, password);
    } catch (const std::exception& error) {
      // Keeps the writer's message and adds the hint to run the change again.
      throw std::runtime_error(error.what() + std::string(kRunAgain));
    }
    progress(KeyChangeStep::kPasswordFileRewritten, path);
  }
}

void WriteKeyFile(const std::string& path, const std::string& key_text) {
  try {
    // The key text is written with a trailing newline and replaces the file in one step.
    WriteFileAtomically(path, key_text + "\n");
  } catch (const std::exception& error) {
    throw std::runtime_error("cannot write the key file " + path + ": " + error.what());
  }
}

void ForgetPreviousKey(const KeyChangeProgress& progress) {
  const std::string path = PreviousCipherKeyFilePath();
  std::error_code error;
  // A file that does not exist is not an error for std::filesystem::remove, so only a real failure
  // to remove throws.
  std::filesystem::remove(path, error);
  if (error) {
    throw std::runtime_error("cannot remove the previous key file " + path + ": " + error.message());
  }
  progress(KeyChangeStep::kFinished, path);
}

}  // namespace

void ChangeProgramKey(QENConfiguration& config, const std::string& program_folder,
                      const KeyChangeProgress& progress_callback) {
  // An empty callback is replaced by one that does nothing, so the steps can report progress
  // without checking.
  const KeyChangeProgress progress =
      progress_callback ? progress_callback : [](KeyChangeStep, const std::string&) {};
  // These three checks run before anything is read or written.
  if (CurrentCipherKeySource() == CipherKeySource::kEnvironment) {
    throw std::runtime_error(
        std::string("the program key comes from the environment variable ") + kCipherKeyEnvironmentVariable +
        ", which overrides any key file; change it there, or remove it to use a key file");
  }
  if (config.FileUndecipherable()) {
    throw std::runtime_error("the configuration file " + config.path() +
                             " does not open with the current key, so its settings cannot be kept");
  }
  const std::string key_file = CipherKeyFilePath();
  if (key_file.empty()) throw std::runtime_error("the program folder is not known");

  // Read once, before any write. The same plain values serve both the finishing pass and the new
  // change.
  const StoredSecrets stored = ReadStoredSecrets(config, program_folder);
  if (KeyChangeUnfinished()) {
    // Data of the unfinished change is under either of two keys; one previous key file cannot hold three.
    Reencipher(config, stored, progress);
    ForgetPreviousKey(progress);
  }
  // Kept first: from here on whatever is stored opens with the old key until the change is finished.
  WriteKeyFile(PreviousCipherKeyFilePath(), CipherKeyText());
  progress(KeyChangeStep::kPreviousKeyKept, PreviousCipherKeyFilePath());
  // From here the configuration and the password files still hold the old key's cipher. They open
  // only because the previous key file exists.
  WriteKeyFile(key_file, NewCipherKeyText());
  progress(KeyChangeStep::kNewKeyWritten, key_file);
  Reencipher(config, stored, progress);
  // Removing the previous key file comes last. Until then a rerun detects the unfinished change.
  ForgetPreviousKey(progress);
}

}  // namespace k27305
