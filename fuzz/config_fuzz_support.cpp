#include "config_fuzz_support.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "config/qen_configuration.h"
#include "config/secrets.h"
#include "fuzz_input.h"
#include "start/configuration_keys.h"
#include "util/clock.h"
#include "util/process_flags.h"

namespace k27305::fuzzing {
namespace {

const std::string& ProgramFolder() {
  static const std::string folder = [] {
    // In memory where there is such a folder: every save flushes the file and its folder to the disk.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "k27305-config-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) PropertyFailed("no temporary folder");
    ::unsetenv("K27305_CIPHER_KEY");
    AppFlags().ProgramFolder = pattern;
    return pattern;
  }();
  return folder;
}

// A configuration with the program's whole tree, defined once (defining 1,700 keys would take most of each
// run) and put back to the defaults before every use, so that no value of an earlier input stays.
class Configuration {
 public:
  explicit Configuration(const std::string& path) {
    // Hashed once as well: a save hashes a plain configuration password with 600,000 rounds. A file that
    // holds a plain one still has it hashed.
    static const std::string hashed_default = HashConfigPassword("58203");
    config_.DefineTree(kConfigPasswordKey, hashed_default);
    DefineConfigurationTree(config_, DefaultClock());
    config_.path(path);
    for (const std::string& key : config_.Keys()) defaults_.emplace_back(key, config_.item(key));
  }

  QENConfiguration& Fresh() {
    for (const auto& [key, value] : defaults_) config_.item(key, value);
    config_.EncryptData(false);
    return config_;
  }

 private:
  QENConfiguration config_;
  std::vector<std::pair<std::string, std::string>> defaults_;
};

}  // namespace

void ReadConfigurationFile(const std::string& file_text) {
  static const std::string path = ProgramFolder() + "/Corvane_Tessary_K27305_Interface.xml";
  static Configuration first(path);
  static Configuration second(path);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file_text;
  QENConfiguration& config = first.Fresh();
  if (!config.ReadConfig() || config.FileUndecipherable()) return;
  for (const bool encrypt : {false, true}) {
    config.EncryptData(encrypt);
    // A save protects plain secrets, so the comparison is made after the first save.
    Check(config.SaveConfig(), "a configuration that was read cannot be saved");
    QENConfiguration& reread = second.Fresh();
    Check(reread.ReadConfig() && !reread.FileUndecipherable(), "a saved configuration cannot be read");
    for (const std::string& key : config.Keys()) {
      const std::string before = config.item(key);
      const std::string after = reread.item(key);
      if (before != after) {
        PropertyFailed(key + " was '" + before + "' and read back as '" + after + "' (" +
                       (encrypt ? "enciphered" : "plain") + ")");
      }
    }
  }
}

}  // namespace k27305::fuzzing
