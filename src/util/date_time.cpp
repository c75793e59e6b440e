/*
 * Converts between calendar dates and DateTime, a count of seconds from day zero, 1899-12-30. Day
 * numbers are computed with era-based civil-date arithmetic and shifted by a fixed offset. All
 * date fields are recovered through FloorDiv so that times before day zero still land on the right
 * day. Format splits a VB-style pattern into tokens and expands each one from the civil fields of
 * the value.
 */
#include "util/date_time.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "util/text.h"

namespace k27305 {
namespace {

// Day number of 1899-12-30 in the days-from-1970 scheme.
constexpr std::int64_t kEpochOffsetDays = -25569;

// Counts in years that start in March, so that a leap day falls at the end of its year. Eras of
// 400 years have 146097 days, and 719468 moves the count from 0000-03-01 to 1970-01-01.
std::int64_t DaysFrom1970(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Rounds toward negative infinity: FloorDiv(-1, 86400) is -1, where plain division gives 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",
                                                     "May",     "June",     "July",      "August",
                                                     "September", "October", "November", "December"};

int DaysInMonth(int year, int month) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 1900 has no 29 February, 2000 has one. `month` must be 1 to 12.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A view into the pattern (or a fixed text), so that formatting allocates no token.
struct Token {
  std::string_view text;  // the pattern token or a literal character
  bool literal = false;
};

bool StartsWithCi(std::string_view s, std::size_t pos, std::string_view what) {
  // Callers pass a `pos` below the size, so the subtraction does not wrap.
  return s.size() - pos >= what.size() && EqualsNoCase(s.substr(pos, what.size()), what);
}

std::vector<Token> Tokenize(std::string_view pattern) {
  std::vector<Token> tokens;
  tokens.reserve(pattern.size());
  std::size_t i = 0;
  while (i < pattern.size()) {
    // AMPM is tried before AM/PM, and both are matched in any case before a lone 'a' could become
    // a literal.
    if (StartsWithCi(pattern, i, "AMPM")) {
      tokens.push_back({"AMPM", false});
      i += 4;
      continue;
    }
    if (StartsWithCi(pattern, i, "AM/PM")) {
      tokens.push_back({"AM/PM", false});
      i += 5;
      continue;
    }
    const char c = pattern[i];
    if (std::string_view("yYmMdDhHnNsS").find(c) != std::string_view::npos) {
      std::size_t j = i;
      while (j < pattern.size() && pattern[j] == c) ++j;
      tokens.push_back({pattern.substr(i, j - i), false});
      i = j;
      continue;
    }
    tokens.push_back({pattern.substr(i, 1), true});
    ++i;
  }
  return tokens;
}

char Kind(const Token& t) { return t.literal ? '\0' : t.text[0]; }

std::string Pad2(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string Pad4(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", v);
  return buf;
}

}  // namespace

std::int64_t DaysFromCivil(int year, int month, int day) {
  // The offset is the 1970 day number of 1899-12-30, so 1970-01-01 becomes day 25569.
  return DaysFrom1970(year, month, day) - kEpochOffsetDays;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  // Undoes DaysFromCivil: day 25569 maps to z = 719468, which yields 1970-01-01.
  const std::int64_t z = days + kEpochOffsetDays + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
  // The fields are not checked here. An hour of 25, for example, simply runs into the next day.
  return DateTime(DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second);
}

DateTime DateTime::FromOaDate(double days) {
  // Negative OA dates count the fraction away from day zero; those dates are not used here.
  return DateTime(static_cast<std::int64_t>(std::llround(days * kSecondsPerDay)));
}

double DateTime::ToOaDate() const { return static_cast<double>(seconds_) / kSecondsPerDay; }

std::optional<DateTime> DateTime::ParseIso(std::string_view text) {
  // Digits only, in fixed places, so that no sign or blank slips into a field.
  const auto number = [&text](std::size_t pos, std::size_t width) -> int {
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
      if (i >= text.size() || text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const auto at = [&text](std::size_t pos, char c) { return pos < text.size() && text[pos] == c; };
  // The length must be 10, 16 or 19 characters: "2024-03-05", "2024-03-05T14:07" or "2024-03-05
  // 14:07:09".
  if (text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
  const int y = number(0, 4), mo = number(5, 2), d = number(8, 2);
  if (y < 0 || mo < 0 || d < 0 || !at(4, '-') || !at(7, '-')) return std::nullopt;
  int h = 0, mi = 0, s = 0;
  if (text.size() > 10) {
    if (!at(10, ' ') && !at(10, 'T')) return std::nullopt;
    h = number(11, 2);
    mi = number(14, 2);
    if (h < 0 || mi < 0 || !at(13, ':')) return std::nullopt;
    if (text.size() == 19) {
      s = number(17, 2);
      if (s < 0 || !at(16, ':')) return std::nullopt;
    }
  }
  if (y < kFirstYear || y > kLastYear) return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return FromParts(y, mo, d, h, mi, s);
}

int DateTime::Year() const {
  int y, m, d;
  CivilFromDays(FloorDiv(seconds_, kSecondsPerDay), y, m, d);
  return y;
}
int DateTime::Month() const {
  int y, m, d;
  CivilFromDays(FloorDiv(seconds_, kSecondsPerDay), y, m, d);
  return m;
}
int DateTime::Day() const {
  int y, m, d;
  CivilFromDays(FloorDiv(seconds_, kSecondsPerDay), y, m, d);
  return d;
}
int DateTime::SecondsOfDay() const {
  // For seconds_ = -1 this gives 86399, the last second of the previous day.
  return static_cast<int>(seconds_ - FloorDiv(seconds_, kSecondsPerDay) * kSecondsPerDay);
}
int DateTime::Hour() const { return SecondsOfDay() / 3600; }
int DateTime::Minute() const { return SecondsOfDay() / 60 % 60; }
int DateTime::Second() const { return SecondsOfDay() % 60; }
int DateTime::Weekday() const {
  // Day zero (1899-12-30) was a Saturday.
  const std::int64_t days = FloorDiv(seconds_, kSecondsPerDay);
  // The result runs from Sunday = 1 to Saturday = 7. Day zero gives (0+6)%7+1 = 7.
  return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

DateTime DateTime::DateOnly() const { return DateTime(FloorDiv(seconds_, kSecondsPerDay) * kSecondsPerDay); }

DateTime DateTime::AddMonths(int months) const {
  int y, m, d;
  CivilFromDays(FloorDiv(seconds_, kSecondsPerDay), y, m, d);
  // 2024-01-31 plus 1 month gives a total that lands on February 2024, and the day is capped to
  // 29. The time of day is kept.
  const int total = y * 12 + (m - 1) + months;
  const int ny = FloorDiv(total, 12);
  const int nm = total - ny * 12 + 1;
  const int nd = std::min(d, DaysInMonth(ny, nm));
  return FromParts(ny, nm, nd).AddSeconds(SecondsOfDay());
}

std::string DateTime::Format(std::string_view pattern) const {
  int y, mo, d;
  CivilFromDays(FloorDiv(seconds_, kSecondsPerDay), y, mo, d);
  const int h = Hour(), mi = Minute(), s = Second();
  const auto tokens = Tokenize(pattern);
  bool twelve_hour = false;
  // An AMPM token anywhere in the pattern switches every hour token to the 12-hour clock.
  for (const auto& t : tokens) twelve_hour |= (!t.literal && (t.text == "AMPM" || t.text == "AM/PM"));

  std::string out;
  out.reserve(pattern.size() + 8);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.literal) {
      out += t.text;
      continue;
    }
    const std::size_t n = t.text.size();
    switch (t.text[0]) {
      case 'y':
      case 'Y':
        // Three or more y give four digits and fewer give two, so 2024 with "yy" gives "24".
        out += n >= 3 ? Pad4(y) : Pad2(y % 100);
        break;
      case 'M':
        out += n >= 2 ? Pad2(mo) : std::to_string(mo);
        break;
      case 'm': {
        // A minute when it follows an hour token or precedes a seconds token, as in the VB rules.
        bool minute = false;
        // Only the nearest non-literal token on each side counts. "hh:mm" gives a minute, and
        // "mm/dd" gives a month.
        for (std::size_t k = i; k-- > 0;) {
          if (tokens[k].literal) continue;
          const char kind = Kind(tokens[k]);
          minute = kind == 'h' || kind == 'H';
          break;
        }
        for (std::size_t k = i + 1; !minute && k < tokens.size(); ++k) {
          if (tokens[k].literal) continue;
          const char kind = Kind(tokens[k]);
          minute = kind == 's' || kind == 'S';
          break;
        }
        // Three or four m always give a month name, even next to an hour.
        if (n >= 4) out += kMonthNames[mo - 1];
        else if (n == 3) out += std::string(kMonthNames[mo - 1]).substr(0, 3);
        else if (minute) out += n == 2 ? Pad2(mi) : std::to_string(mi);
        else out += n == 2 ? Pad2(mo) : std::to_string(mo);
        break;
      }
      case 'd':
      case 'D':
        out += n >= 2 ? Pad2(d) : std::to_string(d);
        break;
      case 'h':
      case 'H': {
        int hour = h;
        // Both 0 and 12 show as 12.
        if (twelve_hour) hour = h % 12 == 0 ? 12 : h % 12;
        out += n >= 2 ? Pad2(hour) : std::to_string(hour);
        break;
      }
      case 'n':
      case 'N':
        out += n >= 2 ? Pad2(mi) : std::to_string(mi);
        break;
      case 's':
      case 'S':
        out += n >= 2 ? Pad2(s) : std::to_string(s);
        break;
      case 'A':
      case 'a':
        // Only AMPM tokens reach this case, since any other 'a' or 'A' is a literal.
        out += h < 12 ? "AM" : "PM";
        break;
      default:
        out += t.text;
    }
  }
  return out;
}

}  // namespace k27305
