#include "util/round_to_decimals.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace k27305 {
namespace {

// The digits of a magnitude and where its decimal point sits: value = 0.digits x 10^point.
struct DecimalDigits {
  std::string digits;
  std::int64_t point = 0;
};

// Splits the scientific text "d.ddde+XX" of a positive value.
DecimalDigits FromScientific(std::string_view text) {
  DecimalDigits out;
  std::size_t pos = 0;
  for (; pos < text.size() && text[pos] != 'e'; ++pos) {
    if (text[pos] != '.') out.digits += text[pos];
  }
  int exponent = 0;
  std::string_view exp_text = text.substr(pos + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  out.point = exponent + 1;
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  return out;
}

DecimalDigits Shortest(double magnitude) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  return FromScientific(std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
}

// The decimal value that a 15-significant-digit decimal type would take from the double.
DecimalDigits FifteenDigits(double magnitude) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
  return FromScientific(std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
}

std::int64_t DecimalPlaces(const DecimalDigits& d) {
  return static_cast<std::int64_t>(d.digits.size()) - d.point;
}

// Keeps `keep` leading digits, rounding the magnitude half up.
void RoundDigits(DecimalDigits& d, std::size_t keep) {
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (!up) return;
  std::size_t i = keep;
  while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
  if (i == 0) {
    d.digits.insert(d.digits.begin(), '1');
    ++d.point;
  } else {
    ++d.digits[i - 1];
  }
}

// Nothing when the rounded magnitude lies beyond the double range.
std::optional<double> ToDouble(const DecimalDigits& d, bool negative) {
  if (d.digits.empty()) return 0.0;
  const std::string text = "0." + d.digits + "e" + std::to_string(d.point);
  double value = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

double RoundToDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  if (value == 0) return 0.0;
  const bool negative = value < 0;
  const double magnitude = std::fabs(value);
  if (DecimalPlaces(Shortest(magnitude)) <= decimals) return value;

  DecimalDigits d = FifteenDigits(magnitude);
  const std::int64_t keep = d.point + decimals;
  if (keep < 0) return 0.0;
  if (keep < static_cast<std::int64_t>(d.digits.size())) RoundDigits(d, static_cast<std::size_t>(keep));
  const std::optional<double> result = ToDouble(d, negative);
  if (!result) return value;
  return *result == 0 ? 0.0 : *result;
}

}  // namespace k27305
