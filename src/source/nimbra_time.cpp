/*
 * Parses platform time stamps by fixed character positions, checks each field and the calendar
 * date, and adds the zone offset to reach UTC. PlatformTimeToLocal builds on that, converting
 * through UtcToLocal.
 */
#include "source/nimbra_time.h"

#include "util/time_utils.h"

namespace k27305 {
namespace {

// Reads exactly `width` digits at `pos`.
std::optional<int> Digits(std::string_view text, std::size_t pos, std::size_t width) {
  // No sign is accepted, so a value read here is never negative.
  if (pos + width > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool ValidDate(int year, int month, int day, int hour, int minute, int second) {
  // Hours, minutes and seconds need no lower bound, as Digits cannot give a negative value; a leap
  // second 60 is refused.
  if (year < 1900 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
  // February allows 29 here; the leap rule below narrows it, so 1900 has no February 29 and 2000
  // has one.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (day > kDays[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day <= 28 || leap;
}

// Minutes to add to a time written with `zone` to reach UTC; none for an unreadable zone.
std::optional<int> ZoneToUtcMinutes(std::string_view zone) {
  // An empty zone counts as UTC.
  if (zone.empty() || zone == "Z" || zone == "z") return 0;
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
  const auto hours = Digits(zone, 1, 2);
  const auto minutes = Digits(zone, 4, 2);
  if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  const int offset = *hours * 60 + *minutes;
  // The sign is turned round: "+02:00" gives -120, so 10:00+02:00 becomes 08:00 UTC.
  return zone[0] == '-' ? offset : -offset;
}

}  // namespace

std::optional<DateTime> ReadPlatformUtc(std::string_view text) {
  // yyyy-mm-ddThh:mm:ss is 19 characters.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto year = Digits(text, 0, 4);
  const auto month = Digits(text, 5, 2);
  const auto day = Digits(text, 8, 2);
  const auto hour = Digits(text, 11, 2);
  const auto minute = Digits(text, 14, 2);
  const auto second = Digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (!ValidDate(*year, *month, *day, *hour, *minute, *second)) return std::nullopt;

  // The fractional digits are skipped and their value dropped; a "." without digits makes the text
  // unreadable.
  std::size_t pos = 19;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    const std::size_t fraction_start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos == fraction_start) return std::nullopt;
  }
  // Whatever follows the seconds or fraction must be a whole zone, so "12:30:00.5+01:00" is read
  // but trailing text of any other form gives none.
  const auto to_utc = ZoneToUtcMinutes(text.substr(pos));
  if (!to_utc) return std::nullopt;
  return DateTime::FromParts(*year, *month, *day, *hour, *minute, *second).AddMinutes(*to_utc);
}

DateTime PlatformTimeToLocal(std::string_view text) {
  const auto utc = ReadPlatformUtc(text);
  // The default DateTime marks an unreadable time stamp.
  return utc ? UtcToLocal(*utc) : DateTime();
}

}  // namespace k27305
