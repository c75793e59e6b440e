#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace k27305 {

// A request to stop that long waits can observe: the service's stop signal sets it, retry waits and the
// schedule loop wait on it so that they end at once instead of sleeping out their time.
class StopRequest {
 public:
  void Request();
  bool Requested() const;
  // Waits up to `timeout`; true when a stop was requested (before or during the wait).
  bool WaitFor(std::chrono::milliseconds timeout) const;
  // Clears a past request (a new run in the same process, or a test).
  void Reset();

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool requested_ = false;
};

// The process-wide stop request.
StopRequest& AppStop();

}  // namespace k27305
