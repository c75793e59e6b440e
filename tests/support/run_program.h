#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace k27305::testing {

class TempFolder;

struct ProgramRun {
  std::string path;
  std::vector<std::string> args;
  // Changes to this process's environment for the child: a value sets the variable, nothing removes it.
  std::map<std::string, std::optional<std::string>> env;
  std::string stdin_text;
};

struct ProgramResult {
  int exit_code = -1;  // 128 + signal number when the program was killed
  std::string out;
  std::string err;
};

// Runs the program to its end and collects its exit code and output.
ProgramResult RunProgram(const ProgramRun& run);

// Starts the program with standard input from `io`'s file "stdin" (written from run.stdin_text) and standard
// output and error into its files "stdout" and "stderr". Throws std::runtime_error when it cannot start.
pid_t StartProgram(const ProgramRun& run, const TempFolder& io);
// What a program that ended with the wait status `status` left: its exit code and the output in `io`.
ProgramResult EndedProgram(int status, const TempFolder& io);

// The path of an executable of this build, e.g. BuiltBinary("src/cli/k27305").
std::string BuiltBinary(const std::string& relative_path);

}  // namespace k27305::testing
