#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

// Decimal places meaning "as entered": the value keeps the decimals it came with.
inline constexpr int kDecimalsAsEntered = 9999;
// The most decimal places a fixed count may ask for: a double carries no more than 15 significant digits.
inline constexpr int kMaxDecimalPlaces = 15;

// Whether a variable may carry this count: 0 to kMaxDecimalPlaces, or kDecimalsAsEntered.
bool DecimalPlacesInRange(double places);

// Decimal places written as text (a file's column): a whole number in range; nothing for any other text.
std::optional<int> ReadDecimalPlaces(std::string_view text);

// "a whole number from 0 to 15 or 9999", for messages about a count out of range.
std::string DecimalPlacesRangeText();

}  // namespace k27305
