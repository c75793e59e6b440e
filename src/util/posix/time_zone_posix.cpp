#include <ctime>

#include "util/time_utils.h"

namespace k27305 {

std::int64_t TimeZoneOffsetAtInstant(std::int64_t unix_seconds) {
  // localtime_r need not re-read TZ; tzset does, cheaply when nothing changed.
  tzset();
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

std::int64_t CurrentUnixSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace k27305
