#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace k27305 {

// The shortest plain decimal text that reads back as the same double, with "." as the decimal separator and
// never an exponent (5e-05 gives "0.00005", 1.5e21 gives "1500000000000000000000"); negative zero gives "0".
// Infinities and NaN, which no value may carry, give "inf", "-inf" and "nan".
std::string FormatShortest(double value);

// A text that ParseDouble reads as a number written with an exponent ("5E-05", "1.2e3") in its plain form;
// every other text unchanged, so that "1.50" keeps the decimals it was entered with.
std::string PlainNumberText(std::string_view text);

// Reads a plain decimal number: optional blanks (spaces, tabs) around it, an optional sign, digits with an
// optional "." (at least one digit), and an optional exponent ("e" or "E", optional sign, digits).
// No thousands separators, currency signs, hexadecimal, "inf" or "nan"; values beyond the double range
// are rejected. Independent of the locale.
std::optional<double> ParseDouble(std::string_view text);

// The whole part of a number (toward zero) held within [low, high]: how a number from outside becomes an
// integer, without the undefined behaviour of converting a double that the integer cannot hold. NaN gives
// `low`.
std::int64_t WholePartInRange(double value, std::int64_t low, std::int64_t high);

// Whether ParseDouble accepts the text.
bool IsNumeric(std::string_view text);

}  // namespace k27305
