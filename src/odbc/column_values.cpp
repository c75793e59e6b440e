/*
 * Reads loosely typed column values as text, numbers, flags and dates, giving absent or unset
 * values where a value does not fit; only ColumnText throws, and only for binary data. Date text
 * is either ISO form, handed to DateTime::ParseIso after a fractional second is dropped, or
 * month/day/year form, parsed here with an optional 12-hour clock.
 */
#include "odbc/column_values.h"

#include <charconv>
#include <stdexcept>
#include <vector>

#include "util/number_text.h"
#include "util/text.h"

namespace k27305 {
namespace {

// A whole number of 1 to `max_digits` digits; -1 when the text is anything else.
int Digits(std::string_view text, std::size_t max_digits) {
  if (text.empty() || text.size() > max_digits) return -1;
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return -1;
  return value;
}

// The result always has at least one part: empty text gives one empty part, and "1//2" gives three
// parts.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Years outside what both database types store are refused here as they are in ParseIso.
bool ValidDate(int year, int month, int day) {
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1) return false;
  int y = 0, m = 0, d = 0;
  // The round trip through a day count rejects days past the month's end; 2/30 comes back as a
  // March date and fails the comparison.
  CivilFromDays(DaysFromCivil(year, month, day), y, m, d);
  return y == year && m == month && d == day;
}

// "m/d/yyyy[ h:mm[:ss]][ AM|PM]", also with "-" between the date's parts
std::optional<DateTime> ParseUsDate(std::string_view text) {
  const std::size_t blank = text.find(' ');
  const std::string_view date_part = text.substr(0, blank);
  const std::vector<std::string_view> date =
      Split(date_part, date_part.find('-') != std::string_view::npos ? '-' : '/');
  if (date.size() != 3) return std::nullopt;
  // Unreadable parts come back as -1, which ValidDate rejects.
  const int month = Digits(date[0], 2), day = Digits(date[1], 2), year = Digits(date[2], 4);
  // The year must be exactly four characters, so a two-digit year is refused.
  if (date[2].size() != 4 || !ValidDate(year, month, day)) return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  if (blank != std::string_view::npos) {
    std::string_view time = text.substr(blank + 1);
    std::string_view suffix;
    if (const std::size_t space = time.find(' '); space != std::string_view::npos) {
      suffix = time.substr(space + 1);
      time = time.substr(0, space);
      if (suffix != "AM" && suffix != "PM" && suffix != "am" && suffix != "pm") return std::nullopt;
    }
    const std::vector<std::string_view> parts = Split(time, ':');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    hour = Digits(parts[0], 2);
    // Minutes and seconds need exactly two digits, while the hour may have one or two.
    minute = parts[1].size() == 2 ? Digits(parts[1], 2) : -1;
    second = parts.size() == 3 ? (parts[2].size() == 2 ? Digits(parts[2], 2) : -1) : 0;
    if (hour < 0 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    if (!suffix.empty()) {
      if (hour < 1 || hour > 12) return std::nullopt;
      const bool pm = suffix == "PM" || suffix == "pm";
      // For example, 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes 13.
      hour = hour % 12 + (pm ? 12 : 0);
    } else if (hour > 23) {
      return std::nullopt;
    }
  }
  return DateTime::FromParts(year, month, day, hour, minute, second);
}

}  // namespace

std::string ColumnText(const DbValue& value, std::string_view what) {
  if (const auto* date = std::get_if<DateTime>(&value)) return date->Format("mm/dd/yyyy HH:nn:ss");
  if (std::holds_alternative<DbBytes>(value)) {
    throw std::invalid_argument("the value of '" + std::string(what) + "' is binary data, not text");
  }
  // A NULL gives no text from DbValueText and so gives "".
  return DbValueText(value, what).value_or("");
}

std::optional<double> ColumnNumber(const DbValue& value) {
  if (const auto* number = std::get_if<std::int64_t>(&value)) return static_cast<double>(*number);
  if (const auto* number = std::get_if<double>(&value)) return *number;
  if (const auto* text = std::get_if<std::string>(&value)) return ParseDouble(*text);
  return std::nullopt;
}

bool ColumnIsTrue(const DbValue& value) {
  const auto number = ColumnNumber(value);
  // Only exactly -1 counts; 1 or any other number is false.
  return number && *number == -1;
}

DateTime ColumnDate(const DbValue& value) {
  if (const auto* date = std::get_if<DateTime>(&value)) return *date;
  // Text that is not a readable date gives the unset date, the same as a NULL.
  if (const auto* text = std::get_if<std::string>(&value)) return ParseDateText(*text).value_or(DateTime());
  return DateTime();
}

std::optional<DateTime> ParseDateText(std::string_view text) {
  const std::string trimmed = Trimmed(text);
  std::string_view view = trimmed;
  // ISO form is recognised by a '-' at index 4 in text of at least 10 characters; everything else
  // is tried as month/day/year.
  if (view.size() >= 10 && view[4] == '-') {
    // A fraction of a second after the seconds is dropped.
    if (view.size() > 19 && view[19] == '.') {
      const std::string_view fraction = view.substr(20);
      if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
      view = view.substr(0, 19);
    }
    return DateTime::ParseIso(view);
  }
  return ParseUsDate(view);
}

}  // namespace k27305
