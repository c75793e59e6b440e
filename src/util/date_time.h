#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

// The program's one date type: a local wall-clock date-time at second precision, counted from
// 30 December 1899 00:00:00. The value at that instant (day zero) means "not set".
class DateTime {
 public:
  constexpr DateTime() = default;

  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // Fractional day count since 30 December 1899; the fraction is rounded to the nearest second.
  static DateTime FromOaDate(double days);
  static constexpr DateTime FromSerialSeconds(std::int64_t seconds) { return DateTime(seconds); }
  // Parses "yyyy-mm-dd[ T]hh:mm[:ss]" and "yyyy-mm-dd" with a year from kFirstYear to kLastYear; nothing else.
  static std::optional<DateTime> ParseIso(std::string_view text);

  constexpr bool IsSet() const { return seconds_ != 0; }
  constexpr std::int64_t SerialSeconds() const { return seconds_; }
  double ToOaDate() const;

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  // 1 = Sunday ... 7 = Saturday.
  int Weekday() const;
  int SecondsOfDay() const;

  DateTime DateOnly() const;
  constexpr DateTime AddSeconds(std::int64_t seconds) const { return DateTime(seconds_ + seconds); }
  constexpr DateTime AddMinutes(std::int64_t minutes) const { return AddSeconds(minutes * 60); }
  constexpr DateTime AddHours(std::int64_t hours) const { return AddSeconds(hours * 3600); }
  constexpr DateTime AddDays(std::int64_t days) const { return AddSeconds(days * 86400); }
  // Calendar months; the day is clipped to the target month's length.
  DateTime AddMonths(int months) const;

  // Formats with the date patterns of the program (VB-style and .NET-style tokens):
  // yyyy yy, mmmm mmm mm m (month, or minutes right after an hour token or before a seconds token),
  // MM M (month), dd d, hh HH h H (hour, 24-hour), nn n (minutes), ss s, AM/PM and AMPM (12-hour clock).
  // Any other character is copied.
  std::string Format(std::string_view pattern) const;

  constexpr auto operator<=>(const DateTime&) const = default;

 private:
  constexpr explicit DateTime(std::int64_t seconds) : seconds_(seconds) {}
  std::int64_t seconds_ = 0;
};

constexpr std::int64_t kSecondsPerDay = 86400;

// The years a date from outside may carry: what both database types can store.
constexpr int kFirstYear = 1753;
constexpr int kLastYear = 9999;

// Difference a - b in seconds.
constexpr std::int64_t SecondsBetween(DateTime a, DateTime b) { return a.SerialSeconds() - b.SerialSeconds(); }

// Days since 1899-12-30 for a proleptic Gregorian civil date, and back.
std::int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

}  // namespace k27305
