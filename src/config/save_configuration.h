#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

class QENConfiguration;

inline constexpr char kInvalidPasswordMessage[] = "Provided Current Password is invalid";
inline constexpr char kInvalidPasswordTitle[] = "Invalid Password";
inline constexpr char kChangePasswordTitle[] = "Unable to change password";

// Asks for the configuration password before a protected save: the window shows its dialog, the command
// line passes the password it was given.
class ConfigPasswordPrompt {
 public:
  virtual ~ConfigPasswordPrompt() = default;
  // The typed password, or nothing when the user cancels. Asked again after a wrong entry, so a prompt
  // that cannot ask a person must give up (nothing) on its second call.
  virtual std::optional<std::string> AskConfigPassword() = 0;
};

// A prompt that answers once with a password known beforehand, then gives up.
class FixedConfigPassword final : public ConfigPasswordPrompt {
 public:
  explicit FixedConfigPassword(std::optional<std::string> password) : password_(std::move(password)) {}
  std::optional<std::string> AskConfigPassword() override;

 private:
  std::optional<std::string> password_;
};

// Asks for the configuration password until the right one is typed ("Provided Current Password is invalid"
// after a wrong one); false when the user gives up.
bool ConfirmConfigPassword(const QENConfiguration& config, ConfigPasswordPrompt& prompt);

// Saves the configuration when something changed: takes the encryption switch from
// "OPTIONS\ENCRYPT_PROTECT_CONFIG", asks for the configuration password when
// "OPTIONS\PASSWORD_PROTECT_CONFIG" is "YES" (a wrong entry shows "Provided Current Password is invalid"
// and asks again), writes the file and reports "Configuration saved to " + path. False when the user
// cancels or the file could not be written.
bool SaveConfiguration(QENConfiguration& config, ConfigPasswordPrompt& prompt);
// The same for AppConfig().
bool SaveConfiguration(ConfigPasswordPrompt& prompt);

// Changes the configuration password in the tree (as a hash; it reaches the file with the next save).
// Nothing on success, else the message to show under the title "Unable to change password".
std::optional<std::string> ChangeConfigPassword(QENConfiguration& config, std::string_view current,
                                                std::string_view new_password, std::string_view confirmation);

}  // namespace k27305
