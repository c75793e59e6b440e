#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k27305 {

// The password file of the database users: its first line holds the password in the stored form of
// config/secrets.h.
inline constexpr std::string_view kDatabasePasswordFileName = "hnsp.axv";

// The setting that gives the password when there is no password file, and its shipped value. The setting
// may hold the password in stored form (config/secrets.h) or, as shipped, plainly.
inline constexpr std::string_view kDefaultDatabasePasswordKey =
    "CORVANETESSARY\\CORVANETESSARY_CONNECTION_DEFAULT_PASSWORD";
inline constexpr std::string_view kDefaultDatabasePasswordValue = "qenpw";

// The password file to use: the one in the parent folder of the program folder, else the one in the
// program folder; none when neither exists.
std::optional<std::string> FindDatabasePasswordFile(std::string_view program_folder);

// Every password file that exists, the one in use first: the parent folder's, then the program folder's.
std::vector<std::string> DatabasePasswordFiles(std::string_view program_folder);

// The password held by the file; empty for an empty file. Throws std::runtime_error naming the file when it
// cannot be read or its first line is not a stored password of this installation.
std::string ReadDatabasePasswordFile(const std::string& path);

// Writes the password in stored form, owner-only from the first byte, replacing the file in one step (a new
// file renamed over the old one). Throws std::runtime_error naming the file; the old file stays then.
void WriteDatabasePasswordFile(const std::string& path, std::string_view password);

// The database password of this installation: from the password file when there is one (a file that cannot
// be read gives an empty password and a log line naming it), else from the default password setting.
std::string DatabasePassword();

}  // namespace k27305
