#pragma once

#include "service/scheduled_import.h"
#include "util/clock.h"
#include "util/stop_request.h"

namespace k27305 {

// The scheduled import through the import driver, asking nobody.
class DriverScheduledImport final : public ScheduledImport {
 public:
  explicit DriverScheduledImport(const Clock& clock = DefaultClock(), const StopRequest& stop = AppStop())
      : clock_(clock), stop_(stop) {}

  void ImportAllLinked(bool csv_input, bool test_mode) override;

 private:
  const Clock& clock_;
  const StopRequest& stop_;
};

}  // namespace k27305
