#pragma once

#include <string>

namespace k27305 {

// Flags and values derived once at start-up and read everywhere.
struct ProcessFlags {
  bool IsNTService = false;
  bool CsvOutputMode = false;
  bool CsvInputMode = false;
  bool CommentWritingEnabled = true;
  std::string CsvOutPath;
  std::string CsvOutFileName;
  bool CsvOutOverwrite = false;
  bool CsvOutScadaStat = false;
  std::string CsvInPath;
  std::string CsvInFileName;
  bool CsvExport = false;
  std::string CsvExpUrl;
  std::string CsvExpUser;
  std::string CsvExpProxy;
  std::string CsvExpPlant;
  std::string CsvExpPlantId;
  std::string CsvExpPwd;  // plain text, in memory only
  std::string ProgramFolder;
  std::string ExeName = "Corvane_Tessary_K27305_Interface";
};

// The process-wide flags. Start-up fills them; tests may reset them.
ProcessFlags& AppFlags();

}  // namespace k27305
