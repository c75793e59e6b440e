/*
 * Converts a DbValue variant to text, double, 64-bit integer, date or bytes. A NULL gives no
 * value, and a value of the wrong kind or unreadable text throws std::invalid_argument. The
 * message names the column from `what` and shows up to 80 characters of the value. Text is trimmed
 * before it is parsed as a number or date.
 */
#include "odbc/db_value.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "util/number_text.h"
#include "util/text.h"

namespace k27305 {
namespace {

[[noreturn]] void ThrowUnreadable(std::string_view what, std::string_view as, std::string_view shown) {
  std::string text = "the value of '";
  text += what;
  text += "' cannot be read as ";
  text += as;
  text += ": '";
  // substr clamps to the value's length, so shorter values are shown whole.
  text += shown.substr(0, 80);
  text += "'";
  throw std::invalid_argument(text);
}

// Drops a fraction of a second (".123") after a time so that ParseIso accepts the text.
std::string WithoutFraction(std::string_view text) {
  std::string copy(text);
  // The search starts at the last colon, so only a dot in the time part is cut: "hh:mm:ss.fff"
  // loses ".fff". Text without a colon is returned unchanged.
  const auto colon = copy.rfind(':');
  if (colon == std::string::npos) return copy;
  const auto dot = copy.find('.', colon);
  if (dot != std::string::npos) copy.erase(dot);
  return copy;
}

}  // namespace

std::optional<std::string> DbValueText(const DbValue& value, std::string_view what) {
  struct Visitor {
    std::string_view what;
    std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
    std::optional<std::string> operator()(const std::string& text) const { return text; }
    std::optional<std::string> operator()(std::int64_t number) const { return std::to_string(number); }
    std::optional<std::string> operator()(double number) const { return FormatShortest(number); }
    std::optional<std::string> operator()(const DateTime& date) const {
      // The year comes first here, unlike ColumnText's month-first form.
      return date.Format("yyyy-mm-dd hh:nn:ss");
    }
    std::optional<std::string> operator()(const DbBytes& bytes) const {
      // Each byte is copied into the string as it is.
      return std::string(bytes.begin(), bytes.end());
    }
  };
  return std::visit(Visitor{what}, value);
}

std::optional<double> DbValueDouble(const DbValue& value, std::string_view what) {
  if (IsNull(value)) return std::nullopt;
  if (const auto* number = std::get_if<double>(&value)) return *number;
  if (const auto* number = std::get_if<std::int64_t>(&value)) return static_cast<double>(*number);
  if (const auto* text = std::get_if<std::string>(&value)) {
    const std::string_view trimmed = TrimmedView(*text);
    double number = 0;
    const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
    // The whole trimmed text must parse, and empty text is refused. std::from_chars accepts no
    // leading '+', and an out-of-range number sets an error, so both throw below.
    if (result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size() && !trimmed.empty())
      return number;
    // The message shows the untrimmed text.
    ThrowUnreadable(what, "a number", *text);
  }
  // Dates and binary data are not converted to numbers.
  ThrowUnreadable(what, "a number", DbValueText(value, what).value_or(""));
}

std::optional<std::int64_t> DbValueInt64(const DbValue& value, std::string_view what) {
  if (IsNull(value)) return std::nullopt;
  if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
  // Text is first tried as a whole integer; otherwise it goes through DbValueDouble, which throws
  // for text that is not numeric.
  if (std::holds_alternative<std::string>(value) || std::holds_alternative<double>(value)) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      const std::string_view trimmed = TrimmedView(*text);
      std::int64_t number = 0;
      const auto result = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), number);
      if (result.ec == std::errc() && result.ptr == trimmed.data() + trimmed.size() && !trimmed.empty()) {
        return number;
      }
    }
    // Numeric columns may arrive as "12.0" or as a double.
    const double number = *DbValueDouble(value, what);
    // The 9.2e18 bound keeps the cast inside the int64 range, whose maximum is about 9.22e18.
    if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 9.2e18) {
      return static_cast<std::int64_t>(number);
    }
  }
  ThrowUnreadable(what, "a whole number", DbValueText(value, what).value_or(""));
}

std::optional<DateTime> DbValueDateTime(const DbValue& value, std::string_view what) {
  if (IsNull(value)) return std::nullopt;
  if (const auto* date = std::get_if<DateTime>(&value)) return *date;
  if (const auto* text = std::get_if<std::string>(&value)) {
    // Text that ParseIso cannot read falls through to the throw below.
    if (auto parsed = DateTime::ParseIso(WithoutFraction(TrimmedView(*text)))) return parsed;
  }
  ThrowUnreadable(what, "a date", DbValueText(value, what).value_or(""));
}

std::optional<DbBytes> DbValueBytes(const DbValue& value, std::string_view what) {
  if (IsNull(value)) return std::nullopt;
  if (const auto* bytes = std::get_if<DbBytes>(&value)) return *bytes;
  // Text is taken byte for byte as binary data.
  if (const auto* text = std::get_if<std::string>(&value)) return DbBytes(text->begin(), text->end());
  ThrowUnreadable(what, "binary data", DbValueText(value, what).value_or(""));
}

}  // namespace k27305
