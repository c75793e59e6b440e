/*
 * Finds the program folder and builds the configuration, log and marker paths inside it. The
 * folder is K27305_HOME when it is set and not empty, else the executable's folder, else ".".
 * Exactly one "/" is put between the folder and each name.
 */
#include "start/program_paths.h"

#include <cstdlib>
#include <filesystem>

#include "start/program_identity.h"

namespace k27305 {
namespace {

// Strips trailing "/" while more than one character remains, so "/opt/k//" becomes "/opt/k" and
// "/" stays "/".
std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string InFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  return path + std::string(name);
}

}  // namespace

std::string ResolveProgramFolder() {
  const char* home = std::getenv(kProgramHomeVariable);
  if (home != nullptr && *home != '\0') return WithoutTrailingSlash(home);
  const std::string executable = ExecutablePath();
  // When the executable path is unknown, the folder is relative to the current working directory.
  if (executable.empty()) return ".";
  return WithoutTrailingSlash(std::filesystem::path(executable).parent_path().string());
}

std::string ConfigurationFilePath(std::string_view program_folder) {
  return InFolder(program_folder, std::string(kProgramExeName) + ".xml");
}

std::string LogFolderPath(std::string_view program_folder) { return InFolder(program_folder, "log"); }

std::string MarkerFilePath(std::string_view program_folder) {
  return InFolder(program_folder, std::string(kProgramExeName) + ".log_handle");
}

}  // namespace k27305
