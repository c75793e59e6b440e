#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace k27305::testing {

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

// The path of an executable of this build, e.g. BuiltBinary("src/cli/k27305").
std::string BuiltBinary(const std::string& relative_path);

}  // namespace k27305::testing
