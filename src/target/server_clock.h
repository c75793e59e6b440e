#pragma once

#include <chrono>

#include "util/date_time.h"

namespace k27305 {

// The database server's clock, read once and carried forward with the local monotonic clock, so that later
// uses need no round trip to the server.
class ServerClock {
 public:
  // The server's time as just read.
  void Read(DateTime server_now);
  void Forget() { known_ = false; }
  bool Known() const { return known_; }
  // The server's time now, to the second (rounded down); meaningful only while Known().
  DateTime Now() const;

 private:
  bool known_ = false;
  DateTime read_;
  std::chrono::steady_clock::time_point read_at_;
};

}  // namespace k27305
