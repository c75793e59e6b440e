/*
 * Keeps the commands of the command line in one map ordered by name, filled as static
 * CommandRegistration objects are constructed and read by RegisteredCommands and FindCommand. Fail
 * and UsageError write the two error forms of the command line and return its exit codes.
 */
#include "command_registry.h"

#include <algorithm>
#include <map>
#include <ostream>

namespace k27305::cli {
namespace {

std::map<std::string, CliCommand>& Registry() {
  // A function-local static is built on first use, so it exists before any registration object in
  // another file adds to it.
  static std::map<std::string, CliCommand> commands;
  return commands;
}

}  // namespace

CommandRegistration::CommandRegistration(CliCommand command) {
  std::string name = command.name;
  // A later registration under the same name replaces the earlier one.
  Registry().insert_or_assign(std::move(name), std::move(command));
}

std::vector<const CliCommand*> RegisteredCommands() {
  std::vector<const CliCommand*> commands;
  // The pointers stay valid because map elements do not move when others are inserted.
  for (const auto& [name, command] : Registry()) commands.push_back(&command);
  return commands;
}

const CliCommand* FindCommand(const std::string& name) {
  const auto found = Registry().find(name);
  return found == Registry().end() ? nullptr : &found->second;
}

namespace {

// Reasons may quote multi-line errors (a database driver's message); the reason stays one line.
std::string OneLine(const std::string& text) {
  // Runs of CR, LF and tab become one blank, leading ones are dropped and trailing blanks are cut:
  // "a\r\n\tb " gives "a b".
  std::string line;
  bool in_break = false;
  for (const char c : text) {
    const bool is_break = c == '\r' || c == '\n' || c == '\t';
    if (is_break) {
      if (!in_break && !line.empty()) line += ' ';
    } else {
      line += c;
    }
    in_break = is_break;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

int Fail(CommandContext& context, const std::string& command, const std::string& reason) {
  context.err << "k27305 " << command << ": " << OneLine(reason) << "\n";
  return kExitFailed;
}

int UsageError(CommandContext& context, const std::string& command, const std::string& reason) {
  context.err << "k27305 " << command << ": " << reason << " (see 'k27305 " << command << " --help')\n";
  return kExitUsage;
}

}  // namespace k27305::cli
