#pragma once

#include <optional>
#include <string_view>

#include "util/date_time.h"

namespace k27305 {

// Reads a platform time stamp "yyyy-mm-ddThh:mm:ss" (a blank in place of the "T" is accepted), with optional
// fractional seconds (cut off) and an optional zone: "Z", "+hh:mm" or "-hh:mm". A time without zone is UTC.
// Returns the UTC date-time; none when the text is not such a time stamp.
std::optional<DateTime> ReadPlatformUtc(std::string_view text);

// The local date-time of a platform time stamp; the unset date when the text is not a time stamp.
DateTime PlatformTimeToLocal(std::string_view text);

}  // namespace k27305
