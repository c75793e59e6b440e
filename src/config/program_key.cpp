/*
 * Finds the program key text in order of precedence (the environment variable, then the key file
 * beside the program, then the built-in text) and derives per-purpose AES keys from it. During an
 * unfinished key change a second file, the key file path plus ".previous", holds the key in force
 * before it. ProgramCipherKeysToOpen offers that key after the current one, so data sealed under
 * either still opens, while ProgramCipherKey gives the current key alone.
 */
#include "config/program_key.h"

#include <openssl/rand.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "util/process_flags.h"

namespace k27305 {
namespace {

// Ten characters, as every installation had before the key became a setting.
constexpr std::string_view kBuiltInCipherKey = "kQ27305cfg";
constexpr std::size_t kNewKeyBytes = 32;

// An unset variable and an empty one both give the empty text, which callers treat as not set.
std::string EnvironmentKey() {
  const char* value = std::getenv(kCipherKeyEnvironmentVariable);
  return value != nullptr ? std::string(value) : std::string();
}

// An empty path (program folder unknown) or a file system error counts as no file.
bool KeyFileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

std::string ReadKeyFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  if (!file || !std::getline(file, line)) {
    throw std::runtime_error("cannot read the cipher key file " + path);
  }
  // Only the first line is the key; a trailing carriage return from a CRLF file is dropped and
  // later lines are ignored.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) throw std::runtime_error("the cipher key file " + path + " has an empty first line");
  return line;
}

}  // namespace

std::string CipherKeyFilePath() {
  const ProcessFlags& flags = AppFlags();
  if (flags.ProgramFolder.empty()) return {};
  // Example: folder "/srv/app" and executable "app" give "/srv/app/app.key".
  return flags.ProgramFolder + "/" + flags.ExeName + ".key";
}

std::string PreviousCipherKeyFilePath() {
  const std::string path = CipherKeyFilePath();
  return path.empty() ? std::string() : path + ".previous";
}

bool KeyChangeUnfinished() { return KeyFileExists(PreviousCipherKeyFilePath()); }

// Checks the same sources in the same order as CipherKeyText, without reading the key file.
CipherKeySource CurrentCipherKeySource() {
  if (!EnvironmentKey().empty()) return CipherKeySource::kEnvironment;
  if (KeyFileExists(CipherKeyFilePath())) return CipherKeySource::kKeyFile;
  return CipherKeySource::kBuiltIn;
}

std::string CipherKeyText() {
  std::string key = EnvironmentKey();
  if (!key.empty()) return key;
  const std::string path = CipherKeyFilePath();
  if (KeyFileExists(path)) return ReadKeyFile(path);
  return std::string(kBuiltInCipherKey);
}

std::string PreviousCipherKeyText() {
  const std::string path = PreviousCipherKeyFilePath();
  return KeyFileExists(path) ? ReadKeyFile(path) : std::string();
}

CipherKey ProgramCipherKey(std::string_view purpose) { return DeriveCipherKey(CipherKeyText(), purpose); }

std::vector<CipherKey> ProgramCipherKeysToOpen(std::string_view purpose) {
  const std::string current = CipherKeyText();
  std::vector<CipherKey> keys = {DeriveCipherKey(current, purpose)};
  // The environment variable overrides every file, the previous key of a change included.
  if (CurrentCipherKeySource() == CipherKeySource::kEnvironment) return keys;
  // A previous key equal to the current one is not derived twice, and an empty text means no
  // change is under way.
  if (const std::string previous = PreviousCipherKeyText(); !previous.empty() && previous != current) {
    keys.push_back(DeriveCipherKey(previous, purpose));
  }
  return keys;
}

std::string NewCipherKeyText() {
  std::string bytes(kNewKeyBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random bytes for a new program key");
  }
  // 32 bytes give 44 base64 characters, the last one a padding "=".
  return Base64Encode(bytes);
}

}  // namespace k27305
