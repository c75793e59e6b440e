/*
 * Implements StopRequest as a mutex-guarded flag with a condition variable, plus the single
 * process-wide instance.
 */
#include "util/stop_request.h"

namespace k27305 {

void StopRequest::Request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  // The flag is set under the lock so no waiter can miss it; notifying after the lock is released
  // keeps woken waiters from blocking straight away on the mutex.
  changed_.notify_all();
}

bool StopRequest::Requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

bool StopRequest::WaitFor(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The predicate form survives spurious wake-ups and returns true at once when a stop was
  // requested before the wait began.
  return changed_.wait_for(lock, timeout, [this] { return requested_; });
}

// No notify is needed, since waiters only wake for a true flag.
void StopRequest::Reset() {
  std::lock_guard lock(mutex_);
  requested_ = false;
}

StopRequest& AppStop() {
  static StopRequest stop;
  return stop;
}

}  // namespace k27305
