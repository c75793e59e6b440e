/*
 * Keeps a server time together with the steady-clock instant it was read, and projects it forward
 * by the whole seconds elapsed since.
 */
#include "target/server_clock.h"

namespace k27305 {

void ServerClock::Read(DateTime server_now) {
  read_ = server_now;
  read_at_ = std::chrono::steady_clock::now();
  known_ = true;
}

DateTime ServerClock::Now() const {
  const auto elapsed = std::chrono::steady_clock::now() - read_at_;
  // duration_cast truncates, so 2.9 s elapsed adds 2 s.
  return read_.AddSeconds(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
}

}  // namespace k27305
