#include "support/background_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace k27305::testing {
namespace {

constexpr std::chrono::milliseconds kPollInterval{50};

std::vector<std::string> ChildEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (changes.find(text.substr(0, text.find('='))) == changes.end()) entries.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

BackgroundProgram::BackgroundProgram(const ProgramRun& run)
    : io_(std::make_unique<TempFolder>("k27305-background")) {
  WriteWholeFile(io_->File("stdin"), run.stdin_text);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, io_->File("stdin").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, io_->File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, io_->File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> argv_texts{run.path};
  argv_texts.insert(argv_texts.end(), run.args.begin(), run.args.end());
  std::vector<std::string> env_texts = ChildEnvironment(run.env);
  std::vector<char*> argv = Pointers(argv_texts);
  std::vector<char*> envp = Pointers(env_texts);
  const int spawn_error = posix_spawn(&pid_, run.path.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) throw std::runtime_error("cannot start " + run.path + ": " + std::strerror(spawn_error));
}

BackgroundProgram::~BackgroundProgram() {
  if (!ended_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
}

void BackgroundProgram::Signal(int signal_number) const {
  if (!ended_) ::kill(pid_, signal_number);
}

bool BackgroundProgram::Reap(bool block) {
  if (ended_) return true;
  while (true) {
    const pid_t done = ::waitpid(pid_, &status_, block ? 0 : WNOHANG);
    if (done == pid_) {
      ended_ = true;
      return true;
    }
    if (done == 0) return false;
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
}

bool BackgroundProgram::Running() { return !Reap(false); }

bool BackgroundProgram::WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    if (!Running()) return condition();
    std::this_thread::sleep_for(kPollInterval);
  }
  return false;
}

ProgramResult BackgroundProgram::Wait(std::chrono::seconds limit) {
  if (!WaitUntil([this] { return !Running(); }, limit)) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
  ProgramResult result;
  result.exit_code = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  result.out = ReadWholeFile(io_->File("stdout"));
  result.err = ReadWholeFile(io_->File("stderr"));
  return result;
}

}  // namespace k27305::testing
