#pragma once

#include "util/date_time.h"

namespace k27305 {

// Source of the current local time. Schedules, log rollover, retention and date ranges take one,
// so that tests can set the time instead of sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() const = 0;
};

// The machine's local wall clock (through the system's time-zone database).
class SystemClock final : public Clock {
 public:
  DateTime Now() const override;
};

// The process-wide system clock.
const Clock& DefaultClock();

// A clock that tests move by hand.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(DateTime now) : now_(now) {}
  DateTime Now() const override { return now_; }
  void Set(DateTime now) { now_ = now; }
  void Advance(std::int64_t seconds) { now_ = now_.AddSeconds(seconds); }

 private:
  DateTime now_;
};

}  // namespace k27305
