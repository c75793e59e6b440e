/*
 * Converts between UTC seconds since 1970 and proleptic Gregorian calendar fields, and between
 * those and fixed-width text. DaysFromCivil and ToCivil do the day arithmetic on 400-year eras
 * whose years start on March 1, so leap days fall at the end of each year. Format is the one
 * writer: each public formatter shifts t by any offset, then supplies a different tail. ParseUtc
 * reads fields with Digits, builds UTC seconds with FromCivil, then undoes any zone offset.
 */
#include "time_text.h"

#include <cstdio>

namespace nimbra_sim {
namespace {

std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  // Counting years from March 1 puts January and February into the previous year. Example:
  // 2024-03-09 gives era 5, yoe 24, doy 8, doe 8774 and day 19791.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in a 400-year era; 719468 moves the epoch from 0000-03-01 to
  // 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  int year;
  unsigned month, day, hour, minute, second;
};

Civil ToCivil(UtcSeconds t) {
  // Floors rather than truncates for negative t, so secs is always 0 to 86399: t = -1 gives day -1
  // and 86399 seconds, which is 1969-12-31 23:59:59.
  std::int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
  std::int64_t secs = t - days * 86400;
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const int y = static_cast<int>(yoe + era * 400) + (m <= 2);
  return {y, m, d, static_cast<unsigned>(secs / 3600), static_cast<unsigned>(secs / 60 % 60),
          static_cast<unsigned>(secs % 60)};
}

std::string Format(UtcSeconds t, const char* tail) {
  Civil c = ToCivil(t);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02u:%02u:%02u%s", c.year, c.month, c.day, c.hour,
                c.minute, c.second, tail);
  return buf;
}

// Reads exactly n decimal digits at pos. It returns false if they run past the end or hit a
// non-digit, and in that case out may hold a partial value.
bool Digits(std::string_view s, size_t pos, size_t n, int& out) {
  if (pos + n > s.size()) return false;
  out = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

UtcSeconds FromCivil(int year, int month, int day, int hour, int minute, int second) {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
         hour * 3600 + minute * 60 + second;
}

std::string FormatUtc(UtcSeconds t) { return Format(t, "Z"); }

std::string FormatUtcMillis(UtcSeconds t, int millis) {
  char tail[16];
  // Only the last three digits of millis are kept, so the fraction is always three characters
  // wide.
  std::snprintf(tail, sizeof tail, ".%03dZ", millis % 1000);
  return Format(t, tail);
}

std::string FormatWithOffset(UtcSeconds t, int offset_minutes) {
  char tail[16];
  int a = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  std::snprintf(tail, sizeof tail, "%c%02d:%02d", offset_minutes < 0 ? '-' : '+', a / 60, a % 60);
  // The wall-clock time is t moved by the offset, while the tail names the offset. For -300, a is
  // 300 and the tail is "-05:00".
  return Format(t + offset_minutes * 60, tail);
}

std::string FormatPlain(UtcSeconds t, int offset_minutes) {
  std::string s = Format(t + offset_minutes * 60, "");
  // Index 10 is the 'T' whenever the year prints as four digits.
  s[10] = ' ';
  return s;
}

std::optional<UtcSeconds> ParseUtc(std::string_view s) {
  int y, mo, d, h = 0, mi = 0, se = 0;
  if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d))
    return std::nullopt;
  // The day is checked against 31 only, not against the length of the month.
  if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
  size_t pos = 10;
  // Without this branch, a bare date is read as midnight UTC.
  if (pos < s.size()) {
    if (s[pos] != 'T' && s[pos] != ' ') return std::nullopt;
    if (!Digits(s, pos + 1, 2, h) || s.size() < pos + 6 || s[pos + 3] != ':' || !Digits(s, pos + 4, 2, mi))
      return std::nullopt;
    pos += 6;
    if (pos < s.size() && s[pos] == ':') {
      if (!Digits(s, pos + 1, 2, se)) return std::nullopt;
      pos += 3;
    }
    // The digits of a fraction are skipped; they never add to the result.
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    }
  }
  if (h > 23 || mi > 59 || se > 59) return std::nullopt;
  UtcSeconds t = FromCivil(y, mo, d, h, mi, se);
  std::string_view zone = s.substr(pos);
  if (zone.empty() || zone == "Z") return t;
  int oh, om;
  if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && Digits(zone, 1, 2, oh) && zone[3] == ':' &&
      Digits(zone, 4, 2, om)) {
    int offset = (oh * 60 + om) * 60;
    // A "+hh:mm" zone is ahead of UTC, so its offset is subtracted. "07:15-05:00" adds 18000
    // seconds and gives 12:15Z.
    return zone[0] == '+' ? t - offset : t + offset;
  }
  return std::nullopt;
}

}  // namespace nimbra_sim
