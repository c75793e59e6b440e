#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "config/program_key.h"
#include "log/qen_logger_txt.h"
#include "util/process_flags.h"

namespace k27305::testing {

// A fresh temporary program folder with its own log, the program key taken from the built-in default
// (no environment variable, no key file) while it lives.
class ConfigTestFolder {
 public:
  ConfigTestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "k27305-config-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    if (const char* key = std::getenv(kCipherKeyEnvironmentVariable)) saved_key_ = key;
    ::unsetenv(kCipherKeyEnvironmentVariable);
    saved_program_folder_ = AppFlags().ProgramFolder;
    AppFlags().ProgramFolder = folder_;
    log_.LogPath(folder_ + "/log");
    log_.BufferLength(1);
    log_.Verbosity(9);
    log_.Enabled(true);
  }
  ~ConfigTestFolder() {
    log_.closeLog();
    AppFlags().ProgramFolder = saved_program_folder_;
    if (saved_key_) {
      ::setenv(kCipherKeyEnvironmentVariable, saved_key_->c_str(), 1);
    } else {
      ::unsetenv(kCipherKeyEnvironmentVariable);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ConfigTestFolder(const ConfigTestFolder&) = delete;
  ConfigTestFolder& operator=(const ConfigTestFolder&) = delete;

  const std::string& Folder() const { return folder_; }
  std::string File(const std::string& name) const { return folder_ + "/" + name; }
  QENLoggerTXT& Log() { return log_; }
  // Everything logged so far.
  std::string LogText() const {
    return log_.CurrentFileName().empty() ? std::string() : ReadFile(log_.CurrentFileName());
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
  }
  static void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
  }
  static unsigned Permissions(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 0777;
  }

 private:
  std::string folder_;
  std::optional<std::string> saved_key_;
  std::string saved_program_folder_;
  QENLoggerTXT log_;
};

}  // namespace k27305::testing
