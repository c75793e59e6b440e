/*
 * Finds, reads and writes the installation's database password. DatabasePasswordFiles looks for
 * the password file beside the program folder's parent and in the program folder, and
 * FindDatabasePasswordFile picks the first one found. ReadDatabasePasswordFile reveals the file's
 * first line through the secrets module, and WriteDatabasePasswordFile stores the protected form.
 * DatabasePassword uses a found file first, else the default password setting, and turns any
 * failure into a log line and an empty password.
 */
#include "target/database_password.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "config/app_config.h"
#include "config/atomic_file.h"
#include "config/secrets.h"
#include "log/log_activity.h"
#include "util/process_flags.h"

namespace k27305 {
namespace {

// The error_code overload makes a missing or unreachable path answer false instead of throwing,
// and an empty path is refused before any file system call.
bool IsFile(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The setting holds the stored form once an administrator has changed it; as shipped it is plain.
std::string DefaultPasswordSetting() {
  // RevealSecret succeeds only on the stored form. A value that still looks protected but cannot
  // be revealed is an error, so it is never passed on as if it were the plain password.
  const std::string value = AppConfig().item(kDefaultDatabasePasswordKey);
  if (auto revealed = RevealSecret(value)) return *revealed;
  if (IsProtectedSecret(value)) {
    throw std::runtime_error("the setting " + std::string(kDefaultDatabasePasswordKey) +
                             " holds a stored password that cannot be read with this installation's key");
  }
  return value;
}

}  // namespace

std::vector<std::string> DatabasePasswordFiles(std::string_view program_folder) {
  std::vector<std::string> files;
  std::filesystem::path folder(program_folder);
  if (folder.empty()) return files;
  // A trailing separator leaves an empty filename, so parent_path would give the folder itself;
  // stripping it first makes the next parent_path the real parent.
  if (!folder.has_filename()) folder = folder.parent_path();  // "/opt/k27305/" -> "/opt/k27305"
  const std::filesystem::path parent = folder.parent_path();
  if (parent != folder) {
    const auto candidate = parent / kDatabasePasswordFileName;
    if (IsFile(candidate)) files.push_back(candidate.string());
  }
  const auto candidate = folder / kDatabasePasswordFileName;
  if (IsFile(candidate)) files.push_back(candidate.string());
  return files;
}

std::optional<std::string> FindDatabasePasswordFile(std::string_view program_folder) {
  const std::vector<std::string> files = DatabasePasswordFiles(program_folder);
  if (files.empty()) return std::nullopt;
  // The parent folder's file comes first in the list, so it wins when both exist.
  return files.front();
}

std::string ReadDatabasePasswordFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open the database password file '" + path + "'");
  std::string line;
  std::getline(file, line);
  // Only bad() counts as failure: getline on an empty file sets failbit and eofbit, and that case
  // leaves line empty and returns an empty password below.
  if (file.bad()) throw std::runtime_error("cannot read the database password file '" + path + "'");
  // The writer ends the line with "\r\n" and getline strips only the '\n', so the '\r' must go
  // before revealing.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return {};
  if (auto password = RevealSecret(line)) return *password;
  throw std::runtime_error("the database password file '" + path +
                           "' does not hold a password stored by this installation (set it again)");
}

void WriteDatabasePasswordFile(const std::string& path, std::string_view password) {
  try {
    // The CRLF ending is the one ReadDatabasePasswordFile expects and removes.
    WriteFileAtomically(path, ProtectSecret(password) + "\r\n");
  } catch (const std::exception& error) {
    // The library's message is wrapped so that the error names the file.
    throw std::runtime_error("cannot write the database password file '" + path + "': " + error.what());
  }
}

std::string DatabasePassword() {
  try {
    if (const auto path = FindDatabasePasswordFile(AppFlags().ProgramFolder))
      return ReadDatabasePasswordFile(*path);
    return DefaultPasswordSetting();
  } catch (const std::exception& error) {
    LogActivity(std::string("Unable to read the Corvane Tessary database password: ") + error.what(), 0);
    return {};
  }
}

}  // namespace k27305
