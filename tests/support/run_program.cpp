/*
 * Runs an executable as a child with posix_spawn, its standard input, output and error redirected
 * to files in a temporary folder and its environment copied from this process with the run's
 * changes applied. RunProgram is StartProgram, a blocking wait and EndedProgram in a row; callers
 * that wait in another way call the two themselves with the same folder.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/temp_folder.h"

extern char** environ;

namespace k27305::testing {
namespace {

// Drops each inherited entry whose name is in `changes`, set or removed, then adds the set ones:
// {DISPLAY: nullopt, K27305_HOME: "/h"} removes DISPLAY and replaces any K27305_HOME with "/h".
std::vector<std::string> ChildEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (changes.find(name) == changes.end()) entries.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

// The pointers point into `texts`, which must outlive them unchanged; the closing null is what
// argv and envp need.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

pid_t StartProgram(const ProgramRun& run, const TempFolder& io) {
  WriteWholeFile(io.File("stdin"), run.stdin_text);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, io.File("stdin").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, io.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, io.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);

  std::vector<std::string> argv_texts{run.path};
  argv_texts.insert(argv_texts.end(), run.args.begin(), run.args.end());
  std::vector<std::string> env_texts = ChildEnvironment(run.env);
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);

  pid_t pid = 0;
  // posix_spawn does not search PATH and returns its error number instead of setting errno.
  const int spawn_error = posix_spawn(&pid, run.path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0)
    throw std::runtime_error("cannot start " + run.path + ": " + std::strerror(spawn_error));
  return pid;
}

ProgramResult EndedProgram(int status, const TempFolder& io) {
  ProgramResult result;
  // A killed program reports 128 plus the signal, e.g. 137 for SIGKILL (9).
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadWholeFile(io.File("stdout"));
  result.err = ReadWholeFile(io.File("stderr"));
  return result;
}

ProgramResult RunProgram(const ProgramRun& run) {
  TempFolder io("k27305-run");
  const pid_t pid = StartProgram(run, io);
  int status = 0;
  // A wait interrupted by a signal is retried.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed for " + run.path);
  }
  return EndedProgram(status, io);
}

std::string BuiltBinary(const std::string& relative_path) {
  return std::string(K27305_BINARY_DIR) + "/" + relative_path;
}

}  // namespace k27305::testing
