#pragma once

#include <chrono>

namespace k27305 {

// Something that must hear from the schedule loop regularly to know the service is alive (systemd's
// watchdog). The loop beats at every tick and, while it waits for the next tick, at least every
// BeatInterval().
class ServiceHeartbeat {
 public:
  virtual ~ServiceHeartbeat() = default;
  virtual void Beat() = 0;
  virtual std::chrono::milliseconds BeatInterval() const = 0;
};

}  // namespace k27305
