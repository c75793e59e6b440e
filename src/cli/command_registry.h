#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace k27305::cli {

// Exit codes of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

struct CommandContext {
  std::vector<std::string> args;  // the arguments after the command name
  std::ostream& out;
  std::ostream& err;
};

struct CliCommand {
  std::string name;
  std::string summary;  // one line for the overview
  std::string usage;    // the command's own --help text
  // Whether the program's start-up (log, configuration) runs before the command.
  bool needs_start = true;
  std::function<int(CommandContext&)> run;
};

// Adds a command to the command line; one static instance per command file:
//   const CommandRegistration kRegistration{CliCommand{...}};
class CommandRegistration {
 public:
  explicit CommandRegistration(CliCommand command);
};

// Every registered command, sorted by name.
std::vector<const CliCommand*> RegisteredCommands();
const CliCommand* FindCommand(const std::string& name);

// Prints "k27305 <command>: <reason>" to `err` and returns kExitFailed.
int Fail(CommandContext& context, const std::string& command, const std::string& reason);
// Prints the reason and the usage hint to `err` and returns kExitUsage.
int UsageError(CommandContext& context, const std::string& command, const std::string& reason);

}  // namespace k27305::cli
