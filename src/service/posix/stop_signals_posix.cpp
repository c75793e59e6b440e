/*
 * Turns SIGTERM and SIGINT into a stop request through a thread that waits for them, and ends that
 * thread with SIGUSR2.
 */
#include <pthread.h>
#include <signal.h>

#include <string>

#include "log/log_activity.h"
#include "service/stop_signals.h"

namespace k27305 {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGUSR2);  // used only to end the watcher itself
  return set;
}

}  // namespace

StopSignalWatcher::StopSignalWatcher(StopRequest& stop) : stop_(stop) {
  const sigset_t set = StopSignals();
  // Blocked before the thread starts, so the thread inherits the mask and sigwait, not a handler,
  // takes the signals.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  watcher_ = std::thread([this, set] {
    int signal_number = 0;
    while (sigwait(&set, &signal_number) == 0) {
      if (signal_number == SIGUSR2) return;
      LogActivity("Stop requested by signal " + std::to_string(signal_number) +
                      "; finishing the current write before ending.",
                  0);
      stop_.Request();
    }
  });
}

StopSignalWatcher::~StopSignalWatcher() {
  // Wakes sigwait with SIGUSR2 so the loop returns before the join.
  pthread_kill(watcher_.native_handle(), SIGUSR2);
  watcher_.join();
}

}  // namespace k27305
