#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace k27305::testing {

inline const std::string kConfigFileName = "Corvane_Tessary_K27305_Interface.xml";

// A configuration file holding only the given "data" content.
inline std::string ConfigFileWith(const std::string& data_xml) {
  return "<?xml version=\"1.0\"?>\n<qenconfigurationxml><spec version=\"1\" encrypted=\"False\">settings"
         "</spec><data>" +
         data_xml + "</data></qenconfigurationxml>\n";
}

// The log files of a program folder (the folder also holds the run records, runs.jsonl).
inline std::vector<std::string> LogFiles(const std::string& program_folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(program_folder + "/log", error)) {
    if (entry.path().extension() == ".log") files.push_back(entry.path().string());
  }
  return files;
}

// The messages of a log file, without the time stamps, one per line.
inline std::vector<std::string> LogMessages(const std::string& log_file) {
  std::vector<std::string> messages;
  const std::string text = ReadWholeFile(log_file);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    messages.push_back(line.size() >= 11 && line.compare(8, 3, " : ") == 0 ? line.substr(11) : line);
    start = end + 2;
  }
  return messages;
}

// A program folder for a run of a real executable: K27305_HOME points there, no display, the built-in key.
inline ProgramRun InFolder(const TempFolder& folder, const std::string& binary,
                           std::vector<std::string> args) {
  ProgramRun run;
  run.path = BuiltBinary(binary);
  run.args = std::move(args);
  run.env = {{"K27305_HOME", folder.Path()},
             {"K27305_CIPHER_KEY", std::nullopt},
             {"DISPLAY", std::nullopt},
             {"WAYLAND_DISPLAY", std::nullopt}};
  return run;
}

inline const std::string kWindowBinary = "src/ui/Corvane_Tessary_K27305_Interface";
inline const std::string kCliBinary = "src/cli/k27305";

}  // namespace k27305::testing
