#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/date_time.h"

namespace k27305 {

// A window of local date-times: from `start` to `end`.
struct DateTimeRange {
  DateTime start;
  DateTime end;
};

// The relative ranges a person can pick for an import, in the order they are offered: "LAST HOUR" to
// "LAST 180 DAYS", then "30 DAYS 3 DAYS AGO" to "180 DAYS 7 DAYS AGO", then "ALL".
const std::vector<std::string>& RelativeDateRangeNames();

// The range a relative entry stands for at `reference` (the current time when the entry is chosen). Names are
// compared upper-cased; "LAST QUARTER" and "QUARTER TO DATE" are accepted besides the offered "LAST QUATER"
// and "QUATER TO DATE". No range for a name that is none of them, so the caller keeps its dates.
std::optional<DateTimeRange> RelativeDateRange(std::string_view name, DateTime reference);

}  // namespace k27305
