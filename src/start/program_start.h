#pragma once

#include <string>
#include <string_view>

#include "util/clock.h"

namespace k27305 {

// How this process runs. The command line is the headless front end: it behaves like the window for
// settings and imports, but nobody answers message boxes and it writes its own log files.
enum class RunMode { kInteractive, kService, kCommandLine };

// The whole argument string: the arguments after the program name joined with one blank.
std::string JoinArguments(int argc, const char* const* argv);
// Service mode exactly when the argument string, upper-cased, is "NTSERVICE".
RunMode ModeFromCommandLine(std::string_view command_line);

// Postfix of the log file names of a mode: "_interactive", "_ntservice" or "_cli".
std::string_view LogPostfixOf(RunMode mode);

struct StartRequest {
  RunMode mode = RunMode::kInteractive;
  std::string command_line;
  const Clock* clock = nullptr;  // the system clock when none
};

// Sets up the process-wide objects for a run: flags, log, banner, message boxes, the configuration tree
// read from the program folder, log level and retention, encryption, diagnostics and the CSV flags.
// False when the configuration file cannot be read; the message box has then been answered (or logged) and
// the program must end. Throws only on faults of the program itself.
bool StartProgram(const StartRequest& request);

}  // namespace k27305
