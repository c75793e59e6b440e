#pragma once

#include <optional>
#include <string>
#include <variant>

#include "util/date_time.h"

namespace k27305 {

// A value that may be null, text, a number or a date, as read from a source or a database column.
using Variant = std::variant<std::monostate, std::string, double, DateTime>;

inline bool IsNull(const Variant& value) { return std::holds_alternative<std::monostate>(value); }

// The value as text: null gives "", numbers their shortest round-trip text, dates "mm/dd/yyyy HH:nn:ss".
std::string VariantText(const Variant& value);

// The value as a number: numbers as they are, text when it is a plain decimal number, otherwise none.
std::optional<double> VariantNumber(const Variant& value);

}  // namespace k27305
