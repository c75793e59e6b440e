#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/content_cipher.h"

namespace k27305 {

// The program key protects the enciphered configuration data and every stored secret. It is a setting:
//   1. the environment variable K27305_CIPHER_KEY, when set and not empty;
//   2. else the first line of the key file beside the program (program folder + "/" + executable name +
//      ".key"), when that file exists;
//   3. else a built-in default text, which every copy of the program holds: a warning at every start says so.
// 'k27305 config new-key' writes a random key file (owner-only) and enciphers everything stored again.
inline constexpr char kCipherKeyEnvironmentVariable[] = "K27305_CIPHER_KEY";

// Purposes of the keys derived from the program key.
inline constexpr std::string_view kConfigDataKeyPurpose = "k27305 configuration data";
inline constexpr std::string_view kStoredSecretKeyPurpose = "k27305 stored secret";

// Said at every start (level 0) and by 'k27305 config dump' while the built-in key is in force.
inline constexpr std::string_view kBuiltInKeyWarning =
    "WARNING : No program key is set (no key file and no K27305_CIPHER_KEY): the stored passwords and the "
    "enciphered configuration are protected only by the built-in key, which every copy of this program "
    "holds. Run 'k27305 config new-key' to give this installation a key of its own.";
// Said at every start (level 0) while a key change has not been finished.
inline constexpr std::string_view kUnfinishedKeyChangeWarning =
    "WARNING : A change of the program key was not finished; what is stored still opens with the "
    "previous key. Run 'k27305 config new-key' again to finish it.";

// Program folder + "/" + executable name + ".key"; empty when the program folder is not known.
std::string CipherKeyFilePath();
// The key file of an unfinished key change: the key that was in force before it (key file path +
// ".previous"). It exists only while stored data is being enciphered again under the new key.
std::string PreviousCipherKeyFilePath();

// Whether a key change has not been finished (the previous key file exists).
bool KeyChangeUnfinished();

// Where the key text comes from, for diagnostics (never the key itself).
enum class CipherKeySource { kEnvironment, kKeyFile, kBuiltIn };
CipherKeySource CurrentCipherKeySource();

// The key text. Throws std::runtime_error naming the file when the key file exists but cannot be read or
// its first line is empty.
std::string CipherKeyText();
// The key text of an unfinished key change; empty when there is none. Throws as CipherKeyText().
std::string PreviousCipherKeyText();

// The AES-256 key for one purpose, derived from CipherKeyText(). Throws as CipherKeyText().
CipherKey ProgramCipherKey(std::string_view purpose);
// The keys that may open data stored for one purpose: the program key, then, during an unfinished key
// change, the key before it. Throws as CipherKeyText().
std::vector<CipherKey> ProgramCipherKeysToOpen(std::string_view purpose);

// A new random key text: 32 random bytes in base64. Throws std::runtime_error without randomness.
std::string NewCipherKeyText();

}  // namespace k27305
