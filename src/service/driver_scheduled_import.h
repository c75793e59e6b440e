#pragma once

#include "service/scheduled_import.h"
#include "util/clock.h"
#include "util/stop_request.h"

namespace k27305 {

class ServiceRunReporter;

// The scheduled import through the import driver, asking nobody.
class DriverScheduledImport final : public ScheduledImport {
 public:
  explicit DriverScheduledImport(const Clock& clock = DefaultClock(), const StopRequest& stop = AppStop())
      : clock_(clock), stop_(stop) {}

  void ImportAllLinked(bool csv_input, bool test_mode) override;

  // Hears of every run after its record was written; nullptr (the default) for none. Not owned.
  void Reporter(ServiceRunReporter* reporter) { reporter_ = reporter; }

 private:
  const Clock& clock_;
  const StopRequest& stop_;
  ServiceRunReporter* reporter_ = nullptr;
};

}  // namespace k27305
