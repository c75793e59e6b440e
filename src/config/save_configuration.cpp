/*
 * Saves the configuration only when something changed, after asking for the configuration password
 * when the settings require it, and changes that password. ConfirmConfigPassword repeats the
 * prompt until the typed password matches the stored hash or the prompt gives nothing;
 * FixedConfigPassword answers once with its password and then gives nothing.
 */
#include "config/save_configuration.h"

#include <algorithm>
#include <exception>
#include <string>

#include "config/app_config.h"
#include "config/qen_configuration.h"
#include "config/secrets.h"
#include "log/log_activity.h"
#include "log/qen_msg_box_handler.h"
#include "util/text.h"

namespace k27305 {
namespace {

constexpr size_t kMinPasswordCharacters = 5;

// Characters, not bytes: UTF-8 continuation bytes do not count.
size_t CharacterCount(std::string_view text) {
  // Counts every byte not of the form 10xxxxxx: "héllo" is six bytes and five characters.
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

bool ConfirmConfigPassword(const QENConfiguration& config, ConfigPasswordPrompt& prompt) {
  const std::string stored = config.item(kConfigPasswordKey);
  while (true) {
    const std::optional<std::string> typed = prompt.AskConfigPassword();
    if (!typed) return false;
    if (VerifyConfigPassword(stored, *typed)) return true;
    // A wrong password is reported and asked for again; only an empty answer from the prompt ends
    // the loop, with false.
    AppMsgBox().QenMsgBox(kInvalidPasswordMessage, kMbOk | kMbIconExclamation,
                          std::string(kInvalidPasswordTitle));
  }
}

std::optional<std::string> FixedConfigPassword::AskConfigPassword() {
  // Moving out of the optional leaves it holding a moved-from string, so reset makes the next call
  // give nothing and thus ends ConfirmConfigPassword's loop.
  std::optional<std::string> password = std::move(password_);
  password_.reset();
  return password;
}

bool SaveConfiguration(QENConfiguration& config, ConfigPasswordPrompt& prompt) {
  try {
    // Nothing changed means nothing to write, and that counts as success.
    if (!config.ChangeWasMade()) return true;
    // The option is compared upper-cased, so "yes" also turns enciphering on.
    config.EncryptData(UpperAscii(config.item("OPTIONS\\ENCRYPT_PROTECT_CONFIG")) == "YES");
    // The password is confirmed before anything is written; declining leaves the file untouched
    // and the changes pending.
    if (config.item("OPTIONS\\PASSWORD_PROTECT_CONFIG") == "YES" && !ConfirmConfigPassword(config, prompt)) {
      return false;
    }
    if (!config.SaveConfig()) return false;
    LogActivity("Configuration saved to " + config.path(), 0);
    return true;
  } catch (const std::exception& error) {
    // An undefined key makes item throw, which ends here with false.
    LogActivity(std::string("SaveConfiguration() failed: ") + error.what(), 0);
    return false;
  }
}

bool SaveConfiguration(ConfigPasswordPrompt& prompt) { return SaveConfiguration(AppConfig(), prompt); }

std::optional<std::string> ChangeConfigPassword(QENConfiguration& config, std::string_view current,
                                                std::string_view new_password,
                                                std::string_view confirmation) {
  // Checked in order: the current password, then the match, then the length; the message of the
  // first failure is returned.
  if (!VerifyConfigPassword(config.item(kConfigPasswordKey), current))
    return std::string(kInvalidPasswordMessage);
  if (new_password != confirmation) return std::string("New passwords do not match.");
  if (CharacterCount(new_password) < kMinPasswordCharacters) {
    return std::string("Password must be at least 5 characters long.");
  }
  // Only the in-memory value changes and ChangeWasMade is set; a later save is needed for it to
  // reach the file.
  config.item(kConfigPasswordKey, HashConfigPassword(new_password));
  return std::nullopt;
}

}  // namespace k27305
