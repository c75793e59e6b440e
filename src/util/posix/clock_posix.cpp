#include <ctime>

#include "util/clock.h"

namespace k27305 {

DateTime SystemClock::Now() const {
  const std::time_t now = std::time(nullptr);
  tzset();  // localtime_r need not notice a changed TZ by itself
  std::tm local{};
  localtime_r(&now, &local);
  return DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                             local.tm_sec);
}

const Clock& DefaultClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace k27305
