#pragma once
// UTC time stamps as seconds since 1970 and their text forms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbra_sim {

using UtcSeconds = std::int64_t;

// "yyyy-mm-ddThh:mm:ssZ".
std::string FormatUtc(UtcSeconds t);
// "yyyy-mm-ddThh:mm:ss.fffZ" with the given milliseconds.
std::string FormatUtcMillis(UtcSeconds t, int millis);
// The local wall-clock time of t at a fixed offset, followed by the offset, e.g. "...T07:15:00-05:00".
std::string FormatWithOffset(UtcSeconds t, int offset_minutes);
// "yyyy-mm-dd hh:mm:ss" of t shifted by offset_minutes.
std::string FormatPlain(UtcSeconds t, int offset_minutes = 0);

// Accepts "yyyy-mm-dd", "yyyy-mm-ddThh:mm[:ss[.fff]]" with "Z", an offset "+hh:mm"/"-hh:mm" or nothing
// (read as UTC); nullopt when the text is not such a time stamp.
std::optional<UtcSeconds> ParseUtc(std::string_view text);

UtcSeconds FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace nimbra_sim
