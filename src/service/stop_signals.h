#pragma once

#include <thread>

#include "util/stop_request.h"

namespace k27305 {

// Turns SIGTERM and SIGINT into a stop request. Create it before any other thread starts, so that every thread
// inherits the blocked signals and only the watcher receives them.
class StopSignalWatcher {
 public:
  explicit StopSignalWatcher(StopRequest& stop = AppStop());
  ~StopSignalWatcher();
  StopSignalWatcher(const StopSignalWatcher&) = delete;
  StopSignalWatcher& operator=(const StopSignalWatcher&) = delete;

 private:
  StopRequest& stop_;
  std::thread watcher_;
};

}  // namespace k27305
