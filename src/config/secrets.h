#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

// The key of the configuration password, which is stored as a salted hash, never in a readable form.
inline constexpr std::string_view kConfigPasswordKey = "OPTIONS\\PASSWORD_PROTECT_CONFIG_PASSWORD";

// Shown in place of a secret value wherever settings are listed.
inline constexpr std::string_view kSecretMask = "********";

// Stored form of a password or other secret: "K27305-AESGCM1:" + base64 of nonce, cipher text and tag,
// AES-256-GCM under the program key (config/program_key.h). Throws when no key or randomness is available.
std::string ProtectSecret(std::string_view plain);

// The plain secret, or nothing when the text is not a stored form, was altered, or was protected under
// another program key (during an unfinished key change the previous key opens it too).
std::optional<std::string> RevealSecret(std::string_view stored);

// Whether the text has the stored form (prefix and well-formed payload); says nothing about the key.
bool IsProtectedSecret(std::string_view text);

// The plain value of a secret setting: a protected value revealed, a plain value (typed into the file by
// hand, or a shipped default) as it is; none when a protected value cannot be opened with this key.
std::optional<std::string> SecretSettingValue(std::string_view value);

// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>" with a random salt.
std::string HashConfigPassword(std::string_view plain);

// Whether the candidate is the configuration password. `stored` is a hash from HashConfigPassword, or a
// plain password from an older file (compared exactly); a damaged hash never matches.
bool VerifyConfigPassword(std::string_view stored, std::string_view candidate);

// Whether the stored configuration password has the hash form (else it is a plain older value). A damaged
// hash still counts as one, so that it is never taken for a plain password.
bool IsConfigPasswordHash(std::string_view stored);

// Whether the key holds a secret: the last component of the key path ends with "PASSWORD", "PWD" or
// "SECRET" (any case), e.g. "OPTIONS\PASSWORD_PROTECT_CONFIG_PASSWORD", "K27305\NIMBRA_PWD",
// "CSV\CSV_EXP_PWD", a client secret.
bool IsSecretKey(std::string_view path);

}  // namespace k27305
