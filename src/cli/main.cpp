/*
 * Entry point of the command-line front end. It sends the first argument to the matching
 * registered command and handles help at both the program and the command level. It runs program
 * start only for commands that ask for it, and any exception that escapes becomes a message and a
 * failure exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "config/app_config.h"
#include "start/program_start.h"

namespace k27305::cli {
namespace {

void PrintOverview(std::ostream& out) {
  out << "Usage: k27305 <command> [arguments]\n"
         "\n"
         "The headless front end of the K27305 interface. It works in the program folder (the folder of the\n"
         "executable, or K27305_HOME when set) and writes its log there under log/ with the postfix "
         "\"_cli\".\n"
         "\n"
         "Commands:\n";
  for (const CliCommand* command : RegisteredCommands()) {
    out << "  " << command->name
        << std::string(command->name.size() < 12 ? 12 - command->name.size() : 1, ' ') << command->summary
        << "\n";
  }
  out << "\nRun 'k27305 <command> --help' for the command's arguments.\n";
}

bool IsHelp(const std::string& arg) { return arg == "--help" || arg == "-h" || arg == "help"; }

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // A bare invocation prints the overview to standard error with the usage exit code. An explicit
  // help request prints it to standard output and exits with success.
  if (args.empty()) {
    PrintOverview(std::cerr);
    return kExitUsage;
  }
  if (IsHelp(args.front())) {
    PrintOverview(std::cout);
    return kExitOk;
  }
  const CliCommand* command = FindCommand(args.front());
  if (command == nullptr) {
    std::cerr << "k27305: unknown command '" << args.front() << "' (see 'k27305 --help')\n";
    return kExitUsage;
  }
  CommandContext context{std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr};
  // Only the first argument after the command is checked for help. "import --test --help" reaches
  // the command itself, whose own parser then rejects --help as an unknown argument.
  if (!context.args.empty() && IsHelp(context.args.front())) {
    std::cout << command->usage;
    return kExitOk;
  }
  // Start runs after every help check, so help works even when the configuration cannot be read.
  if (command->needs_start) {
    StartRequest request;
    request.mode = RunMode::kCommandLine;
    // The joined line starts at argv[0], so it includes the program name.
    request.command_line = JoinArguments(argc, argv);
    if (!StartProgram(request)) {
      return Fail(context, command->name,
                  "cannot read the configuration at " + AppConfig().path() + " (the log says why)");
    }
  }
  return command->run(context);
}

}  // namespace
}  // namespace k27305::cli

int main(int argc, char** argv) {
  // Any exception from parsing, start or the command itself ends here and exits with kExitFailed
  // rather than terminating the process.
  try {
    return k27305::cli::Run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "k27305: " << error.what() << "\n";
    return k27305::cli::kExitFailed;
  }
}
