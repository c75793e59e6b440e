/*
 * Runs a program as a child process and follows it by pid until waitpid reaps it. `ended_` marks a
 * reaped child, so later signals and waits are skipped. Running polls without blocking, and
 * WaitUntil polls every 50 ms. When the limit is reached, the destructor and Wait fall back to
 * SIGKILL followed by a blocking reap.
 */
#include "support/background_program.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

namespace k27305::testing {
namespace {

constexpr std::chrono::milliseconds kPollInterval{50};

}  // namespace

BackgroundProgram::BackgroundProgram(const ProgramRun& run)
    : io_(std::make_unique<TempFolder>("k27305-background")), pid_(StartProgram(run, *io_)) {}

BackgroundProgram::~BackgroundProgram() {
  if (!ended_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    // A blocking reap after the kill leaves no zombie behind.
    Reap(true);
  }
}

void BackgroundProgram::Signal(int signal_number) const {
  if (!ended_) ::kill(pid_, signal_number);
}

bool BackgroundProgram::Reap(bool block) {
  if (ended_) return true;
  while (true) {
    // With WNOHANG, waitpid returns 0 while the child still runs. A call interrupted by a signal
    // sets EINTR and is retried.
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
    // The program may have made the condition true as it exited, so the condition gets one last
    // check.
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
  // `status_` holds the code that waitpid stored.
  return EndedProgram(status_, *io_);
}

}  // namespace k27305::testing
