#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

// The shortest text that reads back as the same double, with "." as the decimal separator
// (scientific notation only where it is shorter, as in "1e+20"); negative zero gives "0".
std::string FormatShortest(double value);

// Reads a plain decimal number: optional blanks (spaces, tabs) around it, an optional sign, digits with an
// optional "." (at least one digit), and an optional exponent ("e" or "E", optional sign, digits).
// No thousands separators, currency signs, hexadecimal, "inf" or "nan"; values beyond the double range
// are rejected. Independent of the locale.
std::optional<double> ParseDouble(std::string_view text);

// Whether ParseDouble accepts the text.
bool IsNumeric(std::string_view text);

}  // namespace k27305
