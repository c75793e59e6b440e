/*
 * Checks and reads a decimal-places count: a whole number from 0 to kMaxDecimalPlaces, or the
 * kDecimalsAsEntered marker. Also builds the range text used in messages about it.
 */
#include "util/decimal_places.h"

#include <cmath>

#include "util/number_text.h"

namespace k27305 {

bool DecimalPlacesInRange(double places) {
  // The marker is tested first because 9999 lies far above the fixed-count range and would fail
  // the check below.
  if (places == kDecimalsAsEntered) return true;
  return places >= 0 && places <= kMaxDecimalPlaces && std::floor(places) == places;
}

std::optional<int> ReadDecimalPlaces(std::string_view text) {
  const std::optional<double> places = ParseDouble(text);
  if (!places || !DecimalPlacesInRange(*places)) return std::nullopt;
  return static_cast<int>(*places);
}

std::string DecimalPlacesRangeText() {
  return "a whole number from 0 to " + std::to_string(kMaxDecimalPlaces) + " or " +
         std::to_string(kDecimalsAsEntered);
}

}  // namespace k27305
