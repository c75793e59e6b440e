/*
 * Converts between numbers and text independently of the locale. ParseDouble checks the strict
 * plain-decimal syntax itself and only then hands the text to from_chars. FormatShortest writes
 * fixed notation with to_chars, and PlainNumberText and IsNumeric are built on those two.
 * WholePartInRange turns a double into an integer clamped to a range.
 */
#include "util/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "util/text.h"

namespace k27305 {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

// Whether text (already trimmed, sign removed) is digits[.digits][exponent] with at least one mantissa digit.
bool IsPlainDecimal(std::string_view text) {
  std::size_t pos = SkipDigits(text, 0);
  // Digits on both sides of the point are counted, so "5." and ".5" pass while "." alone or ".e5"
  // is rejected.
  std::size_t mantissa_digits = pos;
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t after = SkipDigits(text, pos + 1);
    mantissa_digits += after - pos - 1;
    pos = after;
  }
  if (mantissa_digits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t after = SkipDigits(text, pos);
    // An exponent marker must be followed by at least one digit, so "1e" and "1e+" fail.
    if (after == pos) return false;
    pos = after;
  }
  return pos == text.size();
}

}  // namespace

std::string FormatShortest(double value) {
  // Zero is handled first, which also turns negative zero into "0" rather than "-0".
  if (value == 0) return "0";
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The longest fixed text of a finite double: the sign, 309 integer digits, or "0." and 1074 decimals.
  char buffer[1100];
  // With no precision given, to_chars writes the shortest digits that read back exactly; fixed
  // keeps it from switching to an exponent.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

std::string PlainNumberText(std::string_view text) {
  // Text with no exponent letter comes back exactly as written, trailing zeros included.
  if (text.find_first_of("eE") == std::string_view::npos) return std::string(text);
  const std::optional<double> number = ParseDouble(text);
  return number ? FormatShortest(*number) : std::string(text);
}

std::optional<double> ParseDouble(std::string_view text) {
  text = TrimmedView(text, kSpaceOrTab);
  bool negative = false;
  // The sign is taken off here and applied after conversion, because IsPlainDecimal expects
  // unsigned text and from_chars does not accept a leading "+".
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!IsPlainDecimal(text)) return std::nullopt;
  double value = 0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // from_chars reports an out-of-range result for magnitudes beyond a double, so text such as
  // "1e400" is rejected.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::int64_t WholePartInRange(double value, std::int64_t low, std::int64_t high) {
  if (std::isnan(value)) return low;
  const double whole = std::trunc(value);
  // Compared as doubles: the bounds round to the nearest double, which the checks below allow for.
  if (whole <= static_cast<double>(low)) return low;
  if (whole >= static_cast<double>(high)) return high;
  return static_cast<std::int64_t>(whole);
}

bool IsNumeric(std::string_view text) { return ParseDouble(text).has_value(); }

}  // namespace k27305
