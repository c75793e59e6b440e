#pragma once

#include <string>
#include <string_view>

namespace k27305 {

// Names another folder to run the program in (a service instance, a test).
inline constexpr char kProgramHomeVariable[] = "K27305_HOME";

// Full path of the running executable; empty when the system cannot tell.
std::string ExecutablePath();

// The program folder: K27305_HOME when set and not empty, else the folder of the running executable.
// Never ends with "/" (except the root folder itself).
std::string ResolveProgramFolder();

// Files and folders of the program folder.
std::string ConfigurationFilePath(std::string_view program_folder);
std::string LogFolderPath(std::string_view program_folder);
std::string MarkerFilePath(std::string_view program_folder);

}  // namespace k27305
