/*
 * Feeds systemd's watchdog through the notifier, limited by the injected clock, and beats at each
 * import progress callback.
 */
#include "service/service_watchdog.h"

#include <algorithm>
#include <string>

namespace k27305 {

ServiceWatchdog::ServiceWatchdog(const SystemdNotifier& notifier, MonotonicNow now)
    : notifier_(notifier), now_(std::move(now)) {}

void ServiceWatchdog::Beat() {
  const auto interval = notifier_.WatchdogInterval();
  if (!interval) return;
  const auto now = now_();
  {
    std::lock_guard lock(mutex_);
    // With a 30 s interval, a beat less than 15 s after the last feed returns here. The first beat
    // always feeds.
    if (fed_ && now - last_feed_ < *interval / 2) return;
    fed_ = true;
    last_feed_ = now;
  }
  // The feed is sent after the lock is released.
  notifier_.FeedWatchdog();
}

std::chrono::milliseconds ServiceWatchdog::BeatInterval() const {
  const auto interval = notifier_.WatchdogInterval();
  if (!interval) return std::chrono::minutes(1);
  return std::max(std::chrono::milliseconds(1),
                  std::chrono::duration_cast<std::chrono::milliseconds>(*interval / 2));
}

void ServiceWatchdog::FacilityStarted(int number, int count, std::string_view facility) {
  Beat();
  notifier_.Status("Importing " + std::string(facility) + " (facility " + std::to_string(number) + " of " +
                   std::to_string(count) + ")");
}

void ServiceWatchdog::RecordsWalked(int, int) { Beat(); }

}  // namespace k27305
