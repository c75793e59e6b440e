#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string_view>

#include "import/import_progress.h"
#include "service/service_heartbeat.h"
#include "service/systemd_notify.h"

namespace k27305 {

// Feeds systemd's watchdog from the schedule loop and from an import's progress, so that a long run that
// keeps walking records is left alone while a run stuck in one call is restarted once the watchdog interval
// passes without progress. Feeds at most every half interval; the status line names the facility being
// imported.
class ServiceWatchdog final : public ServiceHeartbeat, public ImportProgressSink {
 public:
  using MonotonicNow = std::function<std::chrono::steady_clock::time_point()>;

  // The notifier must outlive the watchdog. `now` is the time source of the half-interval rule.
  explicit ServiceWatchdog(const SystemdNotifier& notifier,
                           MonotonicNow now = &std::chrono::steady_clock::now);

  // Sends "WATCHDOG=1" when systemd watches and half the interval has passed since the last one.
  void Beat() override;
  // Half the watchdog interval (at least 1 ms); a minute when systemd does not watch.
  std::chrono::milliseconds BeatInterval() const override;

  void FacilityStarted(int number, int count, std::string_view facility) override;
  void RecordsWalked(int walked, int read) override;

 private:
  const SystemdNotifier& notifier_;
  MonotonicNow now_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point last_feed_{};
  bool fed_ = false;
};

}  // namespace k27305
