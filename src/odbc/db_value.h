#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "util/date_time.h"

namespace k27305 {

using DbBytes = std::vector<unsigned char>;

// One value read from or sent to the database; std::monostate is the database NULL.
using DbValue = std::variant<std::monostate, std::string, std::int64_t, double, DateTime, DbBytes>;

inline bool IsNull(const DbValue& value) { return std::holds_alternative<std::monostate>(value); }

// Conversions for reading a value as the type the caller needs. NULL gives no value; a value that cannot be
// read as the type throws std::invalid_argument naming `what` (the column or parameter) and the value.
std::optional<std::string> DbValueText(const DbValue& value, std::string_view what);
std::optional<double> DbValueDouble(const DbValue& value, std::string_view what);
// Doubles must be whole numbers.
std::optional<std::int64_t> DbValueInt64(const DbValue& value, std::string_view what);
// Text must be "yyyy-mm-dd[ hh:mm[:ss]]" (fractions of a second are dropped).
std::optional<DateTime> DbValueDateTime(const DbValue& value, std::string_view what);
std::optional<DbBytes> DbValueBytes(const DbValue& value, std::string_view what);

}  // namespace k27305
