#pragma once

#include <string>
#include <string_view>

#include "config/content_cipher.h"

namespace k27305 {

// The program key protects the enciphered configuration data and every stored secret. It is a setting:
//   1. the environment variable K27305_CIPHER_KEY, when set and not empty;
//   2. else the first line of the key file beside the program (program folder + "/" + executable name +
//      ".key"), when that file exists;
//   3. else a built-in default text.
// A site keeps its configuration private by putting a long random line into the key file (owner-only
// permissions), e.g. `openssl rand -base64 32 > Corvane_Tessary_K27305_Interface.key`.
inline constexpr char kCipherKeyEnvironmentVariable[] = "K27305_CIPHER_KEY";

// Purposes of the keys derived from the program key.
inline constexpr std::string_view kConfigDataKeyPurpose = "k27305 configuration data";
inline constexpr std::string_view kStoredSecretKeyPurpose = "k27305 stored secret";

// Program folder + "/" + executable name + ".key"; empty when the program folder is not known.
std::string CipherKeyFilePath();

// Where the key text comes from, for diagnostics (never the key itself).
enum class CipherKeySource { kEnvironment, kKeyFile, kBuiltIn };
CipherKeySource CurrentCipherKeySource();

// The key text. Throws std::runtime_error naming the file when the key file exists but cannot be read or
// its first line is empty.
std::string CipherKeyText();

// The AES-256 key for one purpose, derived from CipherKeyText(). Throws as CipherKeyText().
CipherKey ProgramCipherKey(std::string_view purpose);

}  // namespace k27305
