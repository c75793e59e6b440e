#include "config/program_key.h"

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

std::string EnvironmentKey() {
  const char* value = std::getenv(kCipherKeyEnvironmentVariable);
  return value != nullptr ? std::string(value) : std::string();
}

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
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) throw std::runtime_error("the cipher key file " + path + " has an empty first line");
  return line;
}

}  // namespace

std::string CipherKeyFilePath() {
  const ProcessFlags& flags = AppFlags();
  if (flags.ProgramFolder.empty()) return {};
  return flags.ProgramFolder + "/" + flags.ExeName + ".key";
}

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

CipherKey ProgramCipherKey(std::string_view purpose) { return DeriveCipherKey(CipherKeyText(), purpose); }

}  // namespace k27305
