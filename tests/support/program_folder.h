#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/tessary_db.h"

namespace k27305::testing {

using Settings = std::vector<std::pair<std::string, std::string>>;

inline const std::string kCliBinary = "src/cli/k27305";
inline const std::string kServiceBinary = "src/ui/Corvane_Tessary_K27305_Interface";
inline const std::string kConfigFileName = "Corvane_Tessary_K27305_Interface.xml";

// A program folder for the real executables: the configuration file points at the stand-in (plus
// `settings`), and the database password is stored with 'k27305 config set-password --database'.
class ProgramFolder {
 public:
  explicit ProgramFolder(const TessaryDb& db, const Settings& settings = {});

  // Rewrites the configuration file with the connection settings and `settings`.
  void Configure(const Settings& settings);
  // A run of one of the executables in this folder (K27305_HOME), without a display.
  ProgramRun Run(const std::string& binary, std::vector<std::string> args, std::string stdin_text = "") const;
  const std::string& Path() const { return folder_.Path(); }
  // The log file names of the folder.
  std::vector<std::string> LogFiles() const;

 private:
  const TessaryDb& db_;
  TempFolder folder_{"k27305-program"};
};

// The lines of a text (without the line ends).
std::vector<std::string> Lines(const std::string& text);

}  // namespace k27305::testing
